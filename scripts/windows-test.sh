#!/usr/bin/env bash
# Cross-builds the engine, the library, the converter and the window for 64-bit Windows into
# build-windows/, runs their tests under Wine, and checks the ZIP archive's programs on their
# own: the converter, and the window driven by real input on a virtual screen. Needs the Linux
# build in build/ (scripts/build.sh): its converter is the reference.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64 fonts-wqy-microhei xvfb xdotool xclip imagemagick
[[ -x build/cli/tesmadil-convert ]] || scripts/build.sh
cmake --preset windows-cross -DTESMADIL_REFERENCE_CONVERTER="$PWD/build/cli/tesmadil-convert"
cmake --build --preset windows-cross -j"$(nproc)"
ctest --preset windows-cross -j"$(nproc)"

# The archive as a user gets it: unpacked anywhere, its converter runs with nothing beside it.
(cd build-windows && cpack -G ZIP >/dev/null)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
python3 -m zipfile -e build-windows/tesmadil-*-windows-x64.zip "$unpacked"
converter=$(echo "$unpacked"/tesmadil-*-windows-x64/bin/tesmadil-convert.exe)
export WINEPREFIX=$PWD/build-windows/wine-prefix WINEDEBUG=-all
got=$(printf '\xb9\xfa\xbc\xd2' | wine "$converter" -e gbk | od -An -tx1 | tr -d ' \n')
if [[ $got != 87f8bcd2 ]]; then
    echo "The archive's converter gave '$got' for 国家 in GBK, not 國家 (87f8bcd2)" >&2
    exit 1
fi
echo "The archive's converter runs on its own: 国家 -> 國家"

# Only Windows' own DLLs beside the programs, and the text files with Windows' line ends.
top=$(echo "$unpacked"/tesmadil-*-windows-x64)
for program in "$top"/bin/*.exe; do
    others=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' |
        grep -viE '^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|shlwapi|ole32|windowscodecs|msvcrt|advapi32|ws2_32|bcrypt|libtesmadil)\.dll$' || true)
    [[ -z $others ]] || { echo "$(basename "$program") needs $others" >&2; exit 1; }
done
for text in README.txt LICENSE.txt; do
    [[ -f $top/$text ]] && [[ $(grep -c $'\r$' "$top/$text") -eq $(wc -l <"$top/$text") ]] ||
        { echo "$text is missing from the archive or has lines without CR LF" >&2; exit 1; }
done
echo "The archive holds README.txt and LICENSE.txt with CR LF, and programs that need only Windows' DLLs"

# The window made by its test program, at every scale; then the archive's window, by real input
# under Wine; its last screens stay in build-windows/.
bash tests/support/start_wine.sh wine
bash tests/win32/window_tests.sh wine build-windows/bin/tesmadil_win32_window_tests.exe build-windows/win32-window-tests
bash tests/win32/real_input_test.sh wine "$top/bin/tesmadil.exe" build/cli/tesmadil-convert \
    build-windows/win32-real-input
cp build-windows/win32-real-input/window.png build-windows/tesmadil-window-wine.png 2>/dev/null || true
cp build-windows/win32-real-input/window-150.png build-windows/tesmadil-window-wine-150.png 2>/dev/null || true
