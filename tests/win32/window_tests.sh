#!/usr/bin/env bash
# Runs the window's test program (tesmadil_win32_window_tests.exe) under Wine on a virtual
# screen: its windows need a display, which the Wine server the other tests share has not.
# Usage: window_tests.sh WINE TESTS.EXE WORKDIR [TEST OPTIONS]   (WINEPREFIX names the prefix)
set -uo pipefail
wine=$1 tests=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/../support/wine_display.sh"
start_wine_display "$wine" "$work"
trap stop_wine_display EXIT
timeout 900 "$wine" "$tests" "${@:4}"
