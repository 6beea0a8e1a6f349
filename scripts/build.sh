#!/usr/bin/env bash
# Configures and builds everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The settings are the preset's (CMakePresets.json).
cmake --preset default
cmake --build --preset default -j"$(nproc)"
