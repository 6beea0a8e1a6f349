#!/usr/bin/env bash
# Builds the web version and tests it: the npm package installed offline into a scratch
# project (its types checked by TypeScript, then node --test against the native converter, and
# a page built from it by Vite), the page in headless chromium, and its file dialog and download
# in a real chromium window driven by real X input on a virtual screen. Needs build/ (scripts/build.sh) for the native converter.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
bash scripts/install-deps.sh chromium xvfb xdotool xclip imagemagick >/dev/null
bash scripts/web.sh
converter=$source_dir/build/cli/tesmadil-convert
[[ -x $converter ]] || { echo "web-test: $converter is missing; run scripts/build.sh first" >&2; exit 1; }

# What the tests use, at the versions the lock file names.
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)

# A scratch project installs the packed package with no network, and uses it.
scratch=$source_dir/build-web/scratch
rm -rf "$scratch"
mkdir -p "$scratch"
cp web/test/consumer/main.ts web/test/consumer/tsconfig.json "$scratch/"
package=$(ls "$source_dir"/build-web/tesmadil-*.tgz)
(cd "$scratch" && echo '{"name": "scratch", "private": true, "type": "module"}' >package.json &&
    npm install --offline --no-audit --no-fund --loglevel=error "$package" &&
    node "$source_dir/web/test/node_modules/typescript/bin/tsc" -p . &&
    node out/main.js) >"$scratch.log" 2>&1 || { cat "$scratch.log"; echo "web-test: the scratch project failed"; exit 1; }
expected="國家的簡體中文 国家 14 gbk 0 1.03"
[[ $(tail -n 1 "$scratch.log") == "$expected" ]] ||
    { cat "$scratch.log"; echo "web-test: the scratch project printed something else than: $expected"; exit 1; }
echo "ok: the packed package installs offline, type-checks and runs in a scratch project"

# The same in a CommonJS project: TypeScript's nodenext output require()s the package.
scratch_cjs=$source_dir/build-web/scratch-cjs
rm -rf "$scratch_cjs"
mkdir -p "$scratch_cjs"
cp web/test/consumer-cjs/main.ts web/test/consumer-cjs/tsconfig.json "$scratch_cjs/"
(cd "$scratch_cjs" && echo '{"name": "scratch-cjs", "private": true, "type": "commonjs"}' >package.json &&
    npm install --offline --no-audit --no-fund --loglevel=error "$package" &&
    node "$source_dir/web/test/node_modules/typescript/bin/tsc" -p . &&
    node out/main.js) >"$scratch_cjs.log" 2>&1 || { cat "$scratch_cjs.log"; echo "web-test: the CommonJS project failed"; exit 1; }
expected="國家 国家 0 1.03"
[[ $(tail -n 1 "$scratch_cjs.log") == "$expected" ]] ||
    { cat "$scratch_cjs.log"; echo "web-test: the CommonJS project printed something else than: $expected"; exit 1; }
echo "ok: a CommonJS project requires the package, type-checked with module nodenext"

TESMADIL_PACKAGE=$scratch/node_modules/tesmadil TESMADIL_CONVERT=$converter \
    node --test --test-reporter=spec web/test/package.test.mjs
# The package in a program built by a bundler, in chromium.
TESMADIL_SCRATCH=$scratch node --test --test-reporter=spec web/test/bundler.test.mjs
TESMADIL_PAGE=$source_dir/build-web/tesmadil.html TESMADIL_CONVERT=$converter \
    node --test --test-reporter=spec web/test/page.test.mjs
# The desktop's file dialog and the download, with real input; the last screen is kept in
# build-web/page-real-input.png.
TESMADIL_PAGE=$source_dir/build-web/tesmadil.html TESMADIL_CONVERT=$converter TESMADIL_SHOTS=$source_dir/build-web \
    xvfb-run -a -s "-screen 0 1100x900x24" node --test --test-reporter=spec web/test/real_input.test.mjs
