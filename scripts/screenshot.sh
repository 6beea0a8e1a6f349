#!/usr/bin/env bash
# Takes the README's screenshot of the window again (docs/window.png), from the virtual-screen
# run of scripts/run.sh: run it after a change to the window, and commit the picture.
set -euo pipefail
cd "$(dirname "$0")/.."
env -u DISPLAY -u WAYLAND_DISPLAY TESMADIL_HEADLESS_SECONDS=${TESMADIL_HEADLESS_SECONDS:-4} \
    bash scripts/run.sh
# The window stands alone at the screen's corner: the rest of the screen is cut away.
convert build/tesmadil-window.png -trim +repage docs/window.png
echo "docs/window.png taken again"
