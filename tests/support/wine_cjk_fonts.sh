#!/usr/bin/env bash
# Gives a Wine prefix Chinese fonts, as a Chinese Windows has them: 宋体 (SimSun) and Microsoft
# YaHei stand for WenQuanYi Micro Hei (fonts-wqy-microhei), and the interface fonts fall back
# to it for characters they lack. Without this, Chinese shows as boxes.
# Usage: wine_cjk_fonts.sh WINE   (WINEPREFIX names the prefix)
set -euo pipefail
wine=$1
face="WenQuanYi Micro Hei"
for name in SimSun 宋体 NSimSun 新宋体 "Microsoft YaHei" 微软雅黑 SimHei 黑体; do
    "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /t REG_SZ /d "$face" /f >/dev/null 2>&1
done
for name in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI" "Microsoft Sans Serif" Arial; do
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v "$name" /t REG_MULTI_SZ /d "wqy-microhei.ttc,$face" /f >/dev/null 2>&1
done
