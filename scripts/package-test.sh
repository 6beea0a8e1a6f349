#!/usr/bin/env bash
# Builds the Debian source and binary packages the Debian way (dpkg-buildpackage, from a copy of
# the sources, with the project's tests run in the build) and checks them with lintian, each
# tag; builds them again with DEB_BUILD_OPTIONS=nostrip and checks the debug sections stay;
# builds the source archive from build/; installs the packages in a throwaway root (the
# machine's own root under an overlay, in a private mount namespace, when run as root; else
# unpacked into a scratch folder) with apt and without the recommended packages, and checks what
# a user and another program get from them: the converter, the library through find_package and
# through pkg-config, the Python module, the menu entry that starts the window with its icons,
# the window's labels drawn in the font it depends on, the validators on the installed files and
# the packages' own autopkgtests; then purges them there and checks nothing is left. The
# machine's own packages are never touched. Also builds the library as another project's
# subproject.
# Usage: scripts/package-test.sh
#        scripts/package-test.sh --inside WORK DSC DEB...   (run in the throwaway root)
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$source_dir/build
names="tesmadil tesmadil-convert libtesmadil2 libtesmadil-dev python3-tesmadil"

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
    launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' \
        "$share/metainfo/com.pellumo.Tesmadil.metainfo.xml")
    check "the metainfo names the installed desktop file after its id" \
        "com.pellumo.Tesmadil.desktop yes" \
        "$launchable $([[ -f $share/applications/$launchable ]] && echo yes)"
    run_ok "desktop-file-validate" desktop-file-validate "$share/applications/com.pellumo.Tesmadil.desktop"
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
    command=$(sed -n 's/^Exec=//p' "$share/applications/com.pellumo.Tesmadil.desktop")
    icon=$(sed -n 's/^Icon=//p' "$share/applications/com.pellumo.Tesmadil.desktop")
    check "the menu entry's icon is installed" yes "$([[ -f $share/icons/hicolor/64x64/apps/$icon.png ]] && echo yes)"
    if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
        shown=$(HOME=$work/home xvfb-run -a bash -c "$command & pid=\$!
            xdotool search --sync --name 'Tesmadil FOR' >/dev/null && echo shown
            kill \$pid" 2>/dev/null)
        check "the menu's command opens the window" shown "$shown"
    fi
}

# window_shot PROGRAM PICTURE: the window on a virtual screen, once it has drawn itself (two
# pictures in a row alike, within a minute of its showing; a busy machine may take minutes to
# show it).
window_shot() {
    HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        "$1" & pid=$!
        id=$(timeout 180 xdotool search --sync --name "Tesmadil FOR" | head -n1)
        previous=none
        for ((i = 0; i < 300 && ${#id} > 0; i++)); do
            import -window "$id" "$2.png" 2>/dev/null || continue
            now=$(convert "$2.png" rgb:- | md5sum)
            [[ $now == "$previous" ]] && break
            previous=$now
            sleep 0.2
        done
        kill "$pid"
        wait "$pid" 2>/dev/null
        [[ -n $id && -s $2.png ]] && mv "$2.png" "$2"' window_shot "$1" "$2" >/dev/null 2>&1
}
# pixels_differing A B: how many pixels of two pictures differ ("size" if their sizes do)
pixels_differing() {
    local count
    count=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [[ $count =~ ^[0-9]+$ ]] && echo "$count" || echo size
}
# A caret may blink in the window's boxes; glyphs against empty boxes change thousands of pixels.
caret_pixels=200
# The packages whose fonts cover Chinese, here.
chinese_font_packages() {
    fc-list :lang=zh file | sed 's/: *$//' | xargs -r -d '\n' dpkg -S 2>/dev/null | cut -d: -f1 | sort -u
}

if [[ ${1:-} == --inside ]]; then
    # In the throwaway root: install, use, purge, and look for anything left.
    work=$2
    dsc=$3
    shift 3
    root=
    debs=("$@")
    export DEBIAN_FRONTEND=noninteractive
    # The window as the font it depends on draws it: first here, without any Chinese font, for a
    # picture of what a missing font gives; then installed as apt installs it without the
    # recommended packages, which must bring a font that draws the labels as on the machine.
    fonts=$(chinese_font_packages)
    if [[ -s $work/window-reference.png && -n $fonts ]]; then
        dpkg -P --force-depends $fonts >/dev/null 2>&1
        check "no Chinese font is left before the packages come" "" "$(chinese_font_packages)"
        mkdir -p /tmp/unpacked
        dpkg -x "$(printf '%s\n' "${debs[@]}" | grep '/tesmadil_')" /tmp/unpacked
        dpkg -x "$(printf '%s\n' "${debs[@]}" | grep '/libtesmadil2_')" /tmp/unpacked
        (export LD_LIBRARY_PATH=$(echo /tmp/unpacked/usr/lib/*/tesmadil)
            window_shot /tmp/unpacked/usr/bin/tesmadil /tmp/window-no-font.png)
        differing=$(pixels_differing /tmp/window-no-font.png "$work/window-reference.png")
        check "without a Chinese font the window's labels are not drawn" yes \
            "$([[ $differing == size || $differing -gt $caret_pixels ]] && echo yes)"
    fi
    run_ok "apt installs the packages without the recommended ones" \
        apt-get install -y --no-install-recommends "${debs[@]}"
    check "the packages are installed" 5 "$(dpkg-query -W -f='${Status}\n' $names | grep -c 'install ok installed')"
    if [[ -s $work/window-reference.png ]]; then
        window_shot /usr/bin/tesmadil /tmp/window-installed.png
        check "the installed window's labels as with the font" yes \
            "$([[ $(pixels_differing /tmp/window-installed.png "$work/window-reference.png") =~ ^[0-9]+$ &&
                $(pixels_differing /tmp/window-installed.png "$work/window-reference.png") -le $caret_pixels ]] &&
                echo yes)"
    fi
    files=$(dpkg-query -L $names 2>/dev/null | while read -r path; do
        [[ -f $path || -L $path ]] && echo "$path"; done)
    check "dpkg lists the packages' files" yes "$([[ $files == *"/usr/bin/tesmadil-convert"* ]] && echo yes)"
    use_packages
    # The packages' own tests, as the archive runs them, on this root itself.
    autopkgtest --output-dir=/tmp/autopkgtest "$dsc" "${debs[@]}" -- null >/tmp/autopkgtest.log 2>&1
    check "autopkgtest passes" "converter PASS library PASS python PASS window PASS" \
        "$(sort /tmp/autopkgtest/summary 2>/dev/null | awk '{ printf "%s%s %s", (NR > 1 ? " " : ""), $1, $2 }')"
    sed 's/^/autopkgtest: /' /tmp/autopkgtest/summary 2>/dev/null
    [[ -s /tmp/autopkgtest/summary ]] || tail -n 20 /tmp/autopkgtest.log
    for failed in $(awk '$2 != "PASS" { print $1 }' /tmp/autopkgtest/summary 2>/dev/null); do
        tail -n 15 /tmp/autopkgtest/"$failed"-std* | sed "s/^/autopkgtest: $failed: /"
    done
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

# The packages, built from the committed files as a maintainer would: the source package and
# the binary ones, and again without stripping (and without the tests, run once already).
build_packages() {  # build_packages FOLDER [DEB_BUILD_OPTIONS]
    mkdir -p "$work/$1/tesmadil"
    git -C "$source_dir" ls-files -z | (cd "$source_dir" && xargs -0 cp --parents -t "$work/$1/tesmadil")
    (cd "$work/$1/tesmadil" &&
        DEB_BUILD_OPTIONS="parallel=6 ${2:-}" dpkg-buildpackage -us -uc >"$work/$1.log" 2>&1) ||
        { tail -n 30 "$work/$1.log"; echo "0 passed, 1 failed"; exit 1; }
}
build_packages debian-build
build_packages debian-nostrip "nostrip nocheck"
debs=()
for name in tesmadil tesmadil-convert libtesmadil2 libtesmadil-dev python3-tesmadil; do
    debs+=("$(ls "$work"/debian-build/${name}_*_*.deb)")
done
package=${debs[0]}
dsc=$(ls "$work"/debian-build/tesmadil_*.dsc)
check "five packages" 5 "$(ls "${debs[@]}" 2>/dev/null | wc -l)"
check "the source package" yes "$([[ -s $dsc ]] && echo yes)"
lint() {  # its tags, of any kind, on one line
    lintian -I -E --pedantic --display-experimental --tag-display-limit 0 "$@" 2>&1 |
        grep -E '^[A-Z]: ' | tr '\n' ' '
}
check "lintian on the binary packages: no tag" "" "$(lint "${debs[@]}")"
check "lintian on the source package: no tag" "" "$(lint "$dsc")"

log=$work/debian-build.log
check "the build runs the project's tests" yes \
    "$(grep -q '100% tests passed' "$log" && echo yes)"
check "the build log: no CMake warning" "" "$(grep -A3 'CMake Warning' "$log" | tr '\n' ' ')"
check "the build log: no serial link-time compilation" "" "$(grep 'serial compilation' "$log")"
check "the build strips nothing itself" "" "$(grep -E '^[^ ]*strip .*\.so' "$log" | head -n 2)"

# The Python module: one for each supported Python, linked to the shared library, stripped by
# dh_strip with its debug symbols kept in their package, or not stripped when asked.
mkdir -p "$work/python-deb" "$work/python-nostrip"
dpkg-deb -x "${debs[4]}" "$work/python-deb"
dpkg-deb -x "$(ls "$work"/debian-nostrip/python3-tesmadil_*_*.deb)" "$work/python-nostrip"
modules=("$work"/python-deb/usr/lib/python3/dist-packages/tesmadil/_tesmadil.cpython-*.so)
check "a Python module for each supported Python" "$(py3versions -s | wc -w)" "${#modules[@]}"
check "the Python module links to libtesmadil2" yes \
    "$(readelf -d "${modules[0]}" | grep -q 'NEEDED.*libtesmadil\.so\.2' && echo yes)"
check "python3-tesmadil depends on libtesmadil2" yes \
    "$(dpkg-deb -f "${debs[4]}" Depends | grep -q 'libtesmadil2 (' && echo yes)"
check "the Python module's debug symbols in python3-tesmadil-dbgsym" yes \
    "$(ls "$work"/debian-build/python3-tesmadil-dbgsym_*.*deb >/dev/null 2>&1 && echo yes)"
check "the stripped module has no debug sections" "" "$(readelf -S "${modules[0]}" | grep -o '\.debug_info')"
check "with nostrip the module keeps its debug sections" .debug_info \
    "$(readelf -S "$work"/python-nostrip/usr/lib/python3/dist-packages/tesmadil/_tesmadil.cpython-*.so |
        grep -o '\.debug_info' | head -n1)"
# One engine: the window, the converter, the library and the Python module load the engine's
# private libraries from libtesmadil2, and so need it at their own version.
mkdir -p "$work/engine"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$work/engine"; done
check "one engine: what the window, the converter, the library and the Python module load" \
    "libtesmadil-core libtesmadil-core libtesmadil-core libtesmadil-core" \
    "$(for program in usr/bin/tesmadil usr/bin/tesmadil-convert usr/lib/*/libtesmadil.so.2 \
            usr/lib/python3/dist-packages/tesmadil/_tesmadil.cpython-*.so; do
        readelf -d "$(ls "$work"/engine/$program | head -n1)" | grep -o 'NEEDED.*\[libtesmadil-core' |
            sed 's/.*\[//'; done | xargs)"
check "the converter and the window take the engine's conversion from it" "yes yes" \
    "$(for pair in tesmadil-convert:StreamDriver tesmadil:ReplacePair; do
        nm -D --undefined-only "$work/engine/usr/bin/${pair%%:*}" | grep "${pair#*:}" >/dev/null && echo yes
        done | xargs)"
version=$(dpkg-deb -f "$package" Version)
check "the programs need libtesmadil2 at their own version" "yes yes yes" \
    "$(for deb in "${debs[0]}" "${debs[1]}" "${debs[4]}"; do
        dpkg-deb -f "$deb" Depends | grep -q "libtesmadil2 (= $version)" && echo yes; done | xargs)"
# Where the library's names are listed for other packages' dependencies: for every
# architecture, the private ones left out.
check "one symbols file for every architecture" "libtesmadil2.symbols" \
    "$(cd "$source_dir/debian" && ls ./*symbols* | xargs -n1 basename | xargs)"
check "the symbols file lists only the public names" "" \
    "$(dpkg-deb --ctrl-tarfile "${debs[2]}" | tar xO ./symbols | grep -E 'Tables|State|\)::')"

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
        # The package database as it stands between two runs of the machine'"'"'s own dpkg, kept
        # apart: another install on the machine meanwhile must not show through the overlay.
        for ((i = 0; i < 300; i++)); do
            rm -rf "$scratch/dpkg"
            cp -a /var/lib/dpkg "$scratch/dpkg"
            [[ -z $(ls -A "$scratch/dpkg/updates") ]] && break
            sleep 1
        done
        mount --bind "$scratch/dpkg" "$scratch/root/var/lib/dpkg"
        exec chroot "$scratch/root" "$@"' throwaway "$work/throwaway" "$@"
}
mkdir -p "$work/throwaway"
machine_packages=$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort | md5sum)
if [[ $(id -u) -eq 0 ]] && throwaway_root true 2>/dev/null; then
    # The window as drawn here, where a font of its Depends is installed: what the installed
    # window must show.
    if [[ -n $(chinese_font_packages | grep -x -E 'fonts-wqy-microhei|fonts-noto-cjk|fonts-arphic-uming') ]]; then
        dpkg-deb -x "$package" "$work/window-unpacked"
        dpkg-deb -x "${debs[2]}" "$work/window-unpacked"
        (export LD_LIBRARY_PATH=$(echo "$work"/window-unpacked/usr/lib/*/tesmadil)
            window_shot "$work/window-unpacked/usr/bin/tesmadil" "$work/window-reference.png")
        check "the window's picture with its font" yes "$([[ -s $work/window-reference.png ]] && echo yes)"
    else
        echo "note: no font of the window's Depends here; its labels are not compared"
    fi
    throwaway_root /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        bash "$source_dir/scripts/package-test.sh" --inside "$work" "$dsc" "${debs[@]}" >"$work/inside.log" 2>&1
    grep -E '^(ok|FAILED|note|autopkgtest)' "$work/inside.log"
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
    export PATH=$root/usr/bin:$PATH LD_LIBRARY_PATH=$root/usr/lib/$multiarch:$root/usr/lib/$multiarch/tesmadil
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
