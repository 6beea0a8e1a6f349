#!/usr/bin/env bash
# Builds the program and opens its window. Without a display it runs on a virtual screen for a
# few seconds and leaves a screenshot in build/tesmadil-window.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh

program=build/ui/tesmadil
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$program"
fi

scripts/install-deps.sh xvfb imagemagick
seconds=${TESMADIL_HEADLESS_SECONDS:-5}
echo "No display here: starting Tesmadil on a virtual screen for ${seconds} s."
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" & pid=$!
    sleep "$2"
    import -window root build/tesmadil-window.png || true
    kill "$pid"; wait "$pid" 2>/dev/null || true
' _ "$program" "$seconds"
echo "Screenshot of the window: build/tesmadil-window.png"
