#!/usr/bin/env bash
# Gives a Wine prefix Chinese fonts, as a Chinese Windows has them, by the step the ZIP's README
# tells Wine users: win32/wine-fonts.reg imported. 宋体 (SimSun) and Microsoft YaHei stand for
# WenQuanYi Micro Hei (fonts-wqy-microhei), and the interface fonts fall back to it for
# characters they lack. Without this, Chinese (and, in a fresh prefix, every caption) shows as
# boxes.
# Usage: wine_cjk_fonts.sh WINE   (WINEPREFIX names the prefix)
set -euo pipefail
wine=$1
file=$(cd "$(dirname "$0")/../../win32" && pwd)/wine-fonts.reg
"$wine" regedit /S "Z:${file//\//\\}" >/dev/null 2>&1
