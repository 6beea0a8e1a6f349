#!/usr/bin/env bash
# Builds the web version into build-web/: the engine as WebAssembly (Emscripten, through the
# project's own CMake), the one-file page build-web/tesmadil.html, and the npm package in
# build-web/npm/ (packed as build-web/tesmadil-VERSION.tgz).
# Usage: bash scripts/web.sh    (installs emscripten and nodejs when missing, as root)
set -euo pipefail
cd "$(dirname "$0")/.."
# npm comes with some builds of node, and as a package of its own with Debian's.
bash scripts/install-deps.sh emscripten nodejs $(command -v npm >/dev/null || echo npm) >/dev/null
# Debian's Emscripten finds its node modules there.
export NODE_PATH=/usr/share/nodejs
host=${TESMADIL_HOME_HOST:-www.pellumo.com}

# The settings are the preset's (CMakePresets.json); emcmake adds Emscripten's toolchain.
emcmake cmake --preset web >build-web.log 2>&1 || { cat build-web.log; exit 1; }
cmake --build --preset web >>build-web.log 2>&1 || { tail -n 40 build-web.log; exit 1; }
mv build-web.log build-web/build.log

# The word tables are data files of their own, loaded when words are first asked.
words="build-web/core/words-traditional.bin build-web/core/words-simplified.bin"
node web/build-page.mjs build-web/web/tesmadil.wasm build-web/core/words-traditional.bin \
    build-web/core/words-simplified.bin data/banner.jpg "$host" build-web/tesmadil.html

rm -rf build-web/npm
mkdir -p build-web/npm
cp web/npm/package.json web/npm/index.js web/npm/lazy.js web/npm/wasm-file.js web/npm/index.d.ts \
    web/npm/README.md web/engine.js build-web/web/tesmadil.wasm $words build-web/npm/
# The same types for CommonJS and for the lazy entry.
cp web/npm/index.d.ts build-web/npm/index.d.cts
cp web/npm/index.d.ts build-web/npm/lazy.d.ts
cp LICENSE build-web/npm/LICENSE
# The word tables the engine carries come from OpenCC (Apache-2.0) and jieba (MIT).
cp NOTICE build-web/npm/NOTICE
node web/npm/build-package.mjs build-web/npm
(cd build-web && npm pack ./npm --silent >/dev/null)
echo "build-web/tesmadil.html: $(wc -c <build-web/tesmadil.html) bytes," \
    "$(gzip -9c build-web/tesmadil.html | wc -c) gzipped"
echo "build-web/$(cd build-web && ls tesmadil-*.tgz): the npm package"
