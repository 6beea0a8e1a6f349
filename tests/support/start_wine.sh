#!/usr/bin/env bash
# Gets Wine ready for the Windows tests: its prefix made once, and a server that stays up for
# a minute after the last program ends. A server that a test program starts itself would hold
# that test's output pipes open until it quits, and each test would wait for it.
# Usage: start_wine.sh WINE   (WINEPREFIX names the prefix)
set -euo pipefail
wine=$1
server=$(dirname "$(command -v "$wine")")/wineserver
[[ -x $server ]] || server=wineserver
mkdir -p "$WINEPREFIX"
"$server" -p60 </dev/null >/dev/null 2>&1 || true
"$wine" wineboot.exe --init </dev/null >/dev/null 2>&1
