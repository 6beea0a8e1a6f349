#!/usr/bin/env bash
# Builds the Debian packages the Debian way (dpkg-buildpackage, from a copy of the sources) and
# checks them with lintian; builds the source archive from build/; installs the packages (on
# this machine when run as root and no tesmadil package is installed, else unpacked into a
# scratch folder), and checks what a user and another program get from them: the converter,
# the library through find_package and through pkg-config, the Python module, the menu entry
# that starts the window with its icon, and the validators on the installed files. Also builds
# the library as another project's subproject.
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$source_dir/build
work=$build/package-test
rm -rf "$work"
mkdir -p "$work"

passes=0 failures=0
check() {  # check NAME EXPECTED ACTUAL
    if [[ $2 == "$3" ]]; then
        passes=$((passes + 1))
        echo "ok: $1"
    else
        failures=$((failures + 1))
        echo "FAILED: $1: expected [$2], got [$3]"
    fi
}
run_ok() {  # run_ok NAME COMMAND...: the command succeeds
    local name=$1
    shift
    if "$@" >"$work/last.log" 2>&1; then
        check "$name" ok ok
    else
        check "$name" ok "failed: $(tail -n 5 "$work/last.log" | tr '\n' ' ')"
    fi
}

# The packages, built from the committed files as a maintainer would.
mkdir -p "$work/debian-build/tesmadil"
git -C "$source_dir" ls-files -z | (cd "$source_dir" && xargs -0 cp --parents -t "$work/debian-build/tesmadil")
(cd "$work/debian-build/tesmadil" && dpkg-buildpackage -b -us -uc >"$work/dpkg-buildpackage.log" 2>&1) ||
    { tail -n 30 "$work/dpkg-buildpackage.log"; echo "0 passed, 1 failed"; exit 1; }
debs=()
for name in tesmadil tesmadil-convert libtesmadil1 libtesmadil-dev python3-tesmadil; do
    debs+=("$(ls "$work"/debian-build/${name}_*_*.deb)")
done
package=${debs[0]}
check "five packages" 5 "$(ls "${debs[@]}" 2>/dev/null | wc -l)"
check "lintian: no errors or warnings" "" \
    "$(lintian --tag-display-limit 0 "${debs[@]}" 2>&1 | grep -E '^[EW]: ' | tr '\n' ' ')"

(cd "$build" && cpack --config CPackSourceConfig.cmake >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; echo "0 passed, 1 failed"; exit 1; }
archive=$build/tesmadil-$(dpkg-deb -f "$package" Version).tar.gz
check "the source archive" yes "$([[ -s $archive ]] && echo yes)"
# It unpacks into one folder that holds the project as it is, ready to configure.
check "the source archive's project at its top" yes \
    "$(tar tzf "$archive" | grep -x "tesmadil-$(dpkg-deb -f "$package" Version)/CMakeLists.txt" >/dev/null && echo yes)"
check "the licence in the package" yes \
    "$(dpkg-deb -c "$package" | grep ' ./usr/share/doc/tesmadil/copyright$' >/dev/null && echo yes)"

# Installed and purged again only where no tesmadil package was installed before: a package
# the user installed is never removed or replaced. Otherwise it is tested unpacked.
names="tesmadil tesmadil-convert libtesmadil1 libtesmadil-dev python3-tesmadil"
installed_before=$(dpkg-query -W -f='${Status}\n' $names 2>/dev/null | grep -c "install ok installed")
if [[ $(id -u) -eq 0 && $installed_before -eq 0 ]]; then
    root=
    trap "dpkg -P $names >/dev/null 2>&1" EXIT
    run_ok "dpkg -i installs the packages" dpkg -i "${debs[@]}"
else
    [[ $installed_before -ne 0 ]] &&
        echo "note: tesmadil packages are installed here; they are left alone, and these are tested unpacked"
    root=$work/root
    for deb in "${debs[@]}"; do dpkg -x "$deb" "$root"; done
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    export PATH=$root/usr/bin:$PATH LD_LIBRARY_PATH=$root/usr/lib/$multiarch
    export PYTHONPATH=$root/usr/lib/python3/dist-packages
    # The pkg-config file names /usr, as a system's own package does: the unpacked root is the
    # system root it is read against.
    export PKG_CONFIG_PATH=$root/usr/lib/$multiarch/pkgconfig PKG_CONFIG_SYSROOT_DIR=$root
    export CMAKE_PREFIX_PATH=$root/usr
fi

cd "$work"
check "tesmadil-convert from PATH" "$root/usr/bin/tesmadil-convert" "$(command -v tesmadil-convert)"
check "the converter, GBK" "國家" "$(printf '国家' | iconv -t GBK | tesmadil-convert -e gbk | iconv -f GBK)"
check "the converter, GBK found" "國家的簡體中文" \
    "$(printf '国家的简体中文' | iconv -t GBK | tesmadil-convert | iconv -f GBK)"
check "the converter, UTF-8" "國家" "$(printf '国家' | tesmadil-convert -e utf-8)"

cmake -S "$source_dir/tests/package/consumer" -B consumer -G Ninja >consumer.log 2>&1 &&
    cmake --build consumer >>consumer.log 2>&1
check "a program built with find_package" "國家" "$(./consumer/consumer 2>&1)"

g++ -std=c++17 "$source_dir/tests/package/consumer/main.cpp" -o pkg-consumer \
    $(pkg-config --cflags --libs tesmadil) >pkg-config.log 2>&1
check "a program built with pkg-config" "國家" "$(./pkg-consumer 2>&1)"
[[ -z $root ]] && check "pkg-config gives no system folders" "-ltesmadil" "$(pkg-config --cflags --libs tesmadil | xargs)"

check "the Python module" "國家" \
    "$(/usr/bin/python3 -c 'import tesmadil; print(tesmadil.to_traditional("国家"))' 2>&1)"

share=$root/usr/share
run_ok "desktop-file-validate" desktop-file-validate "$share/applications/tesmadil.desktop"
run_ok "appstreamcli validate" appstreamcli validate --no-net \
    "$share/metainfo/com.pellumo.Tesmadil.metainfo.xml"
icons=0
for size in 16 22 24 32 48 64 128 256; do
    [[ $(file -b "$share/icons/hicolor/${size}x$size/apps/tesmadil.png") == *"$size x $size"* ]] &&
        icons=$((icons + 1))
done
check "the icon at eight sizes" 8 "$icons"
run_ok "the manual pages" bash -c "man -l '$share/man/man1/tesmadil.1.gz' >/dev/null &&
    man -l '$share/man/man1/tesmadil-convert.1.gz' | grep -- --encoding >/dev/null"
run_ok "bash completion under real readline" /usr/bin/python3 \
    "$source_dir/tests/package/completion_test.py" "$share/bash-completion/completions/tesmadil-convert"

# The menu's command, as the desktop runs it, opens the window.
command=$(sed -n 's/^Exec=//p' "$share/applications/tesmadil.desktop")
icon=$(sed -n 's/^Icon=//p' "$share/applications/tesmadil.desktop")
check "the menu entry's icon is installed" yes "$([[ -f $share/icons/hicolor/64x64/apps/$icon.png ]] && echo yes)"
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
    shown=$(HOME=$work/home xvfb-run -a bash -c "$command & pid=\$!
        xdotool search --sync --name 'Tesmadil FOR' >/dev/null && echo shown
        kill \$pid" 2>/dev/null)
    check "the menu's command opens the window" shown "$shown"
fi

# Inside another project: no tests, no window, no GoogleTest asked for.
cmake -S "$source_dir/tests/package/subproject" -B subproject -G Ninja \
    -DTESMADIL_SOURCE_DIR="$source_dir" >subproject.log 2>&1 &&
    cmake --build subproject -j"$(nproc)" >>subproject.log 2>&1
check "the library as a subproject" "國家" "$(./subproject/consumer 2>&1)"
check "a subproject builds no tests or window" none \
    "$(ls subproject/tesmadil/ui subproject/tesmadil/tests 2>/dev/null | head -n1 || true)none"

# Purged, nothing of them is left.
if [[ -z $root ]]; then
    trap - EXIT
    run_ok "dpkg -P purges the packages" dpkg -P $names
    left=$(for path in /usr/bin/tesmadil /usr/bin/tesmadil-convert /usr/include/tesmadil \
        /usr/lib/python3/dist-packages/tesmadil /usr/share/doc/tesmadil; do
        [[ -e $path ]] && echo "$path"; done; ls /usr/lib/*/libtesmadil* 2>/dev/null)
    check "nothing is left after the purge" "" "$left"
fi

echo "package: $passes passed, $failures failed"
((failures == 0))
