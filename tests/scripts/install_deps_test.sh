#!/usr/bin/env bash
# scripts/install-deps.sh while another program holds apt's lock: apt is told to wait for it
# (for each of its calls), and the script says what it waits for. Run against stand-ins for
# apt-get, dpkg-query, fuser and id, so nothing is installed.
# Usage: install_deps_test.sh SCRIPT
set -uo pipefail
script=$(realpath "$1")
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
source "$(dirname "$0")/../support/checks.sh"

# Every package installed but one; the lock held; root.
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
[ "$last" = tesmadil-missing-package ] && exit 1
echo "install ok installed"
STUB
printf '#!/bin/sh\necho 0\n' >"$bin/id"
printf '#!/bin/sh\nexit 0\n' >"$bin/fuser"
printf '#!/bin/sh\necho "$*" >>"%s/apt-calls"\n' "$bin" >"$bin/apt-get"
chmod +x "$bin"/*

said=$(PATH=$bin:$PATH bash "$script" tesmadil-missing-package 2>&1)
check "the script succeeds" 0 "$?"
check "it names the package it installs" yes \
    "$(grep -q '^Installing: tesmadil-missing-package$' <<<"$said" && echo yes || echo "no: $said")"
check "it says that it waits for the lock" yes \
    "$(grep -qi 'waiting' <<<"$said" && echo yes || echo "no: $said")"
calls=$(cat "$bin/apt-calls" 2>/dev/null)
check "apt is called twice, to update and to install" 2 "$(grep -c . <<<"$calls")"
check "each call waits for the lock" 2 "$(grep -c -- '-o DPkg::Lock::Timeout=[1-9]' <<<"$calls")"
check "the install names the package" yes \
    "$(grep -q 'install -y tesmadil-missing-package$' <<<"$calls" && echo yes || echo "no: $calls")"

# With nothing missing, apt is not called at all.
rm -f "$bin/apt-calls"
PATH=$bin:$PATH bash "$script" >/dev/null 2>&1
check "nothing missing: apt is not called" no "$([[ -e $bin/apt-calls ]] && echo yes || echo no)"

echo "$passes passed, $failures failed"
((failures == 0))
