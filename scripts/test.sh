#!/usr/bin/env bash
# Builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# The real-input window test drives a virtual X server.
scripts/install-deps.sh xvfb xdotool xclip imagemagick
scripts/build.sh
ctest --preset default -j"$(nproc)"

# The Debian package, installed, as a user and other programs use it.
scripts/package-test.sh

# The converter, the engine and the library built for Windows and tested under Wine.
scripts/windows-test.sh

# The engine as WebAssembly: the npm package against the native converter, and the one-file
# page in headless chromium.
scripts/web-test.sh

# The core, the converter and their tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzz targets run for a fixed number of inputs.
cmake --preset fuzz
cmake --build --preset fuzz -j"$(nproc)"
ctest --preset fuzz -j"$(nproc)"
