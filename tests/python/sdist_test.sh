#!/usr/bin/env bash
# The round trip a package index makes: `python3 -m build` writes the sdist and builds the wheel
# from that sdist alone; the wheel installs into a bare virtual environment (no system
# packages, no network) and converts. Nothing is written into the checkout on the way.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/source"
tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/source" -xf -
touch "$work/before"
sleep 1  # file times are compared below

/usr/bin/python3 -m build --outdir "$work/dist" "$work/source/python"
written=$(find "$work/source" -newer "$work/before" -print)
if [[ -n $written ]]; then
    echo "the build wrote into the source tree:"
    echo "$written"
    exit 1
fi
sdist=$(echo "$work"/dist/tesmadil-*.tar.gz)
wheel=$(echo "$work"/dist/tesmadil-*.whl)
# The sdist holds what the module is built from.
members=$(tar -tzf "$sdist")
for member in CMakeLists.txt core/engine/TwoPassConversion.cpp lib/Tesmadil.cpp \
              python/TesmadilModule.cpp data/Jdic.txt pyproject.toml PKG-INFO; do
    grep -qx "tesmadil-[0-9.]*/$member" <<<"$members" || { echo "sdist lacks $member"; exit 1; }
done

/usr/bin/python3 -m venv "$work/env"
"$work/env/bin/pip" install --quiet --no-index "$wheel"
cd "$work"
"$work/env/bin/python" - <<'PY'
import importlib.metadata, pathlib
import tesmadil

assert tesmadil.to_traditional("简体中文") == "簡體中文"
assert tesmadil.to_traditional("国家".encode("gbk")) == "國家".encode("gbk")
assert "site-packages" in tesmadil.__file__, tesmadil.__file__
package = pathlib.Path(tesmadil.__file__).parent
assert (package / "py.typed").exists() and (package / "__init__.pyi").exists()
print("sdist -> wheel -> venv:", importlib.metadata.version("tesmadil"), package)
PY
echo "sdist round trip: ok"
