#!/usr/bin/env bash
# Installs Debian packages, only those that are missing: what the build and the tests need,
# and any extra package named on the command line.
# Usage: scripts/install-deps.sh [PACKAGE]...
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    qt6-base-dev libjpeg62-turbo-dev librsvg2-bin
    python3-dev python3-all-dev pybind11-dev
    python3-distributed python3-venv python3-pip python3-setuptools python3-wheel python3-build python3-mypy
    dpkg-dev debhelper dh-python lintian desktop-file-utils appstream file man-db
    autopkgtest xvfb xauth xdotool imagemagick
    fonts-wqy-microhei fortunes-zh manpages-zh manpages-de manpages-fr manpages-ru uchardet libuchardet-dev zlib1g-dev locales libc-l10n
    opencc libopencc1.1 python3-jieba
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing packages: ${missing[*]}; run this as root or install them with apt-get." >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    # A fresh machine often runs its own updates at first: apt waits for them to let go of its
    # lock instead of failing at once.
    wait=(-o DPkg::Lock::Timeout=1800)
    if command -v fuser >/dev/null && fuser /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock >/dev/null 2>&1; then
        echo "Another program is installing packages (it holds apt's lock); waiting up to 30 minutes for it to finish"
    fi
    apt-get "${wait[@]}" update
    DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" install -y "${missing[@]}"
fi
