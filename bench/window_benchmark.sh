#!/usr/bin/env bash
# The immediate pass over 1,000 characters and over 1 MiB in both windows, one after the other:
# the Qt window (build/, offscreen) and the Windows window under Wine on a virtual screen
# (build-windows/, made by scripts/windows-test.sh or cmake --preset windows-cross).
# Usage: bench/window_benchmark.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target tesmadil_window_benchmark >/dev/null
cmake --build build-windows --target tesmadil_win32_window_benchmark >/dev/null
echo "Qt window (offscreen):"
build/bench/tesmadil_window_benchmark --benchmark_filter='windowImmediatePass/(1000|582542)$'
work=$(mktemp -d)
trap 'stop_wine_display; rm -rf "$work"' EXIT
export WINEPREFIX=$PWD/build-windows/wine-prefix
bash tests/support/start_wine.sh wine
source tests/support/wine_display.sh
start_wine_display wine "$work"
wine build-windows/bin/tesmadil_win32_window_benchmark.exe
