#!/usr/bin/env bash
# Builds the program and converts the sample text, shown in the terminal's UTF-8.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
convert=build/cli/tesmadil-convert
echo "== examples/sample.txt, simplified to traditional:"
"$convert" examples/sample.txt | iconv -f GBK -t UTF-8
echo
echo "== the same, annotated:"
"$convert" --annotate examples/sample.txt | iconv -f GBK -t UTF-8
