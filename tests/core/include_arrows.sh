#!/usr/bin/env bash
# The folders of core/ include one another one way only: each may include the folders listed
# for it here and no other, so no two of them include each other.
# Usage: include_arrows.sh SOURCE_DIR
set -euo pipefail
core=$1/core
declare -A allowed=(
    [kernels]=""
    [encoding]="kernels"
    [files]="encoding"
    [engine]="kernels encoding files"
    [words]="kernels encoding engine files"
    [stream]="kernels encoding engine files words"
    [form]="kernels encoding engine files words stream"
)
failures=0
for folder in "${!allowed[@]}"; do
    while IFS= read -r line; do
        target=$(sed -E 's|.*#include "core/([a-z]+)/.*|\1|' <<<"$line")
        [[ $target == "$folder" || " ${allowed[$folder]} " == *" $target "* ]] && continue
        echo "core/$folder may not include core/$target: $line"
        failures=$((failures + 1))
    done < <(grep -rnE '#include "core/[a-z]+/' "$core/$folder" | sed "s|^$core/||")
done
# Every folder of core/ is in the list above.
for path in "$core"/*/; do
    name=$(basename "$path")
    [[ -v allowed[$name] ]] || { echo "core/$name is not in the list of arrows"; failures=$((failures + 1)); }
done
((failures == 0)) && echo "the folders of core/ include one another one way"
exit $((failures > 0))
