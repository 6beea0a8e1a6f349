#!/usr/bin/env bash
# Builds the Debian packages the Debian way (dpkg-buildpackage, from a copy of the sources) and
# checks them with lintian; builds the source archive from build/; installs the packages in a
# throwaway root (the machine's own root under an overlay, in a private mount namespace, when
# run as root; else unpacked into a scratch folder), and checks what a user and another program
# get from them: the converter, the library through find_package and through pkg-config, the
# Python module, the menu entry that starts the window with its icons, and the validators on
# the installed files; then purges them there and checks nothing is left. The machine's own
# packages are never touched. Also builds the library as another project's subproject.
# Usage: scripts/package-test.sh
#        scripts/package-test.sh --inside WORK DEB...   (run in the throwaway root)
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$source_dir/build
names="tesmadil tesmadil-convert libtesmadil1 libtesmadil-dev python3-tesmadil"

source "$source_dir/tests/support/checks.sh"
run_ok() {  # run_ok NAME COMMAND...: the command succeeds
    local name=$1
    shift
    if "$@" >"$work/last.log" 2>&1; then
        check "$name" ok ok
    else
        check "$name" ok "failed: $(tail -n 5 "$work/last.log" | tr '\n' ' ')"
    fi
}

# What a user and another program get from the packages installed under $root (empty: the
# system's own folders).
use_packages() {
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
    check "the scalable icon" "SVG Scalable Vector Graphics image" \
        "$(file -b "$share/icons/hicolor/scalable/apps/tesmadil.svg")"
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
}

if [[ ${1:-} == --inside ]]; then
    # In the throwaway root: install, use, purge, and look for anything left.
    work=$2
    shift 2
    root=
    run_ok "dpkg -i installs the packages" dpkg -i "$@"
    files=$(dpkg-query -L $names 2>/dev/null | while read -r path; do
        [[ -f $path || -L $path ]] && echo "$path"; done)
    check "dpkg lists the packages' files" yes "$([[ $files == *"/usr/bin/tesmadil-convert"* ]] && echo yes)"
    use_packages
    run_ok "dpkg -P purges the packages" dpkg -P $names
    check "no tesmadil package is left" "" \
        "$(dpkg-query -W -f='${Package} ${Status}\n' $names 2>/dev/null | grep -v not-installed)"
    check "nothing of them is left after the purge" "" \
        "$(for path in $files; do [[ -e $path || -L $path ]] && echo "$path"; done | head -n 5)"
    echo "inside: $passes passed, $failures failed"
    exit 0
fi

work=$build/package-test
rm -rf "$work"
mkdir -p "$work"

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

# A throwaway root: the machine's root under an overlay whose changes live in memory, mounted
# in a mount namespace of the test's own, so dpkg there changes nothing outside.
throwaway_root() {  # throwaway_root COMMAND...: runs the command chrooted in one
    unshare -m --propagation private bash -c '
        set -e
        scratch=$1
        shift
        mount -t tmpfs tesmadil-test "$scratch"
        mkdir "$scratch/upper" "$scratch/work" "$scratch/root"
        mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$scratch/root"
        for fs in proc sys dev; do mount --rbind "/$fs" "$scratch/root/$fs"; done
        exec chroot "$scratch/root" "$@"' throwaway "$work/throwaway" "$@"
}
mkdir -p "$work/throwaway"
machine_packages=$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort | md5sum)
if [[ $(id -u) -eq 0 ]] && throwaway_root true 2>/dev/null; then
    throwaway_root /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        bash "$source_dir/scripts/package-test.sh" --inside "$work" "${debs[@]}" >"$work/inside.log" 2>&1
    grep -E '^(ok|FAILED|note)' "$work/inside.log"
    inside=$(grep -c '^ok: ' "$work/inside.log")
    passes=$((passes + inside))
    failures=$((failures + $(grep -c '^FAILED' "$work/inside.log")))
    grep -q '^inside: ' "$work/inside.log" ||
        check "the throwaway root's checks ran to the end" yes "no: $(tail -n 3 "$work/inside.log" | tr '\n' ' ')"
else
    echo "note: no throwaway root here (not root, or no overlay); the packages are tested unpacked"
    root=$work/root
    for deb in "${debs[@]}"; do dpkg -x "$deb" "$root"; done
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    export PATH=$root/usr/bin:$PATH LD_LIBRARY_PATH=$root/usr/lib/$multiarch
    export PYTHONPATH=$root/usr/lib/python3/dist-packages
    # The pkg-config file names /usr, as a system's own package does: the unpacked root is the
    # system root it is read against.
    export PKG_CONFIG_PATH=$root/usr/lib/$multiarch/pkgconfig PKG_CONFIG_SYSROOT_DIR=$root
    export CMAKE_PREFIX_PATH=$root/usr
    use_packages
    export PATH=${PATH#"$root/usr/bin:"}
    unset LD_LIBRARY_PATH PYTHONPATH PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR CMAKE_PREFIX_PATH
fi
check "the machine's own packages are as they were" "$machine_packages" \
    "$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort | md5sum)"

cd "$work"
# Inside another project: no tests, no window, no GoogleTest asked for.
cmake -S "$source_dir/tests/package/subproject" -B subproject -G Ninja \
    -DTESMADIL_SOURCE_DIR="$source_dir" >subproject.log 2>&1 &&
    cmake --build subproject -j"$(nproc)" >>subproject.log 2>&1
check "the library as a subproject" "國家" "$(./subproject/consumer 2>&1)"
check "a subproject builds no tests or window" none \
    "$(ls subproject/tesmadil/ui subproject/tesmadil/tests 2>/dev/null | head -n1 || true)none"

echo "package: $passes passed, $failures failed"
((failures == 0))
