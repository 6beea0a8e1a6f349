#!/usr/bin/env bash
# Prints how many inputs a second each fuzz target runs, side by side with the machine's load
# average: each target from its committed corpus, in a scratch folder, for the number of inputs
# the tests give it (or RUNS). A benchmark: it fails only when a target does.
# Usage: fuzz/pace.sh [BUILD_DIR]   (build-fuzz by default: cmake --preset fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tesmadil-pace.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
printf '%-14s %8s %10s %8s %8s  %s\n' target inputs "inputs/s" edges corpus "load (1, 5, 15 min)"
for name in whole_text encodings words list_loading integer_text; do
    runs=${RUNS:-$([[ $name == encodings ]] && echo 20000 || echo 50000)}
    mkdir "$scratch/$name"
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    done=$("$build/fuzz/fuzz_$name" -runs="$runs" -max_len=600 -seed=1225 "$scratch/$name" \
        "fuzz/corpus/$name" 2>&1 | grep 'DONE ')
    field() { sed -n "s|.* $1: \([^ ]*\).*|\1|p" <<<"$done"; }
    rate=$(field exec/s)
    [[ $rate == 0 ]] && rate="all in <1 s"  # libFuzzer gives no rate for a run under a second
    printf '%-14s %8s %10s %8s %8s  %s\n' "$name" "$runs" "$rate" "$(field cov)" \
        "$(field corp | cut -d/ -f1)" "$load"
done
