#!/usr/bin/env bash
# Cross-builds the engine, the library and the converter for 64-bit Windows into
# build-windows/, runs their tests under Wine, and checks the ZIP archive's converter on its
# own. Needs the Linux build in build/ (scripts/build.sh): its converter is the reference.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64
cmake --preset windows-cross
cmake --build build-windows -j"$(nproc)"
ctest --test-dir build-windows --output-on-failure -j"$(nproc)"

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
