#!/usr/bin/env bash
# The shared library exports its public names and no others.
set -euo pipefail
library=$1
others=$(nm -DC --defined-only "$library" | awk '{ $1 = ""; $2 = ""; print }' |
    grep -v '^ *TESMADIL_2$' | grep -v 'tesmadil::' || true)
if [[ -n $others ]]; then
    echo "exported beyond the public interface:"
    echo "$others"
    exit 1
fi
# Nor anything private to it: a function's own static object, a type the header only names
# (an implementation behind a pointer), or the engine's own classes.
private=$(nm -DC --defined-only "$library" | grep -E '\)::|::(Tables|State|Impl)\b|tesmadil::(words|CharDictionary|ExpansionCache|TwoPassConversion|EncodingDetector)::' || true)
if [[ -n $private ]]; then
    echo "exported, though private to the library:"
    echo "$private"
    exit 1
fi
count=$(nm -DC --defined-only "$library" | grep -c 'tesmadil::')
echo "$count public names, nothing else"
readelf -d "$library" | grep -q 'SONAME.*libtesmadil.so.2' || { echo "no versioned SONAME"; exit 1; }
