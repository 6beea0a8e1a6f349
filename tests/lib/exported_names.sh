#!/usr/bin/env bash
# The shared library exports its public names and no others.
set -euo pipefail
library=$1
others=$(nm -DC --defined-only "$library" | awk '{ $1 = ""; $2 = ""; print }' |
    grep -v '^ *TESMADIL_1$' | grep -v 'tesmadil::' || true)
if [[ -n $others ]]; then
    echo "exported beyond the public interface:"
    echo "$others"
    exit 1
fi
# Nor anything private to it: a function's own static object or a type the header only names.
private=$(nm -DC --defined-only "$library" | grep -E '\)::|::(Tables|State)\b' || true)
if [[ -n $private ]]; then
    echo "exported, though private to the library:"
    echo "$private"
    exit 1
fi
count=$(nm -DC --defined-only "$library" | grep -c 'tesmadil::')
echo "$count public names, nothing else"
readelf -d "$library" | grep -q 'SONAME.*libtesmadil.so.1' || { echo "no versioned SONAME"; exit 1; }
