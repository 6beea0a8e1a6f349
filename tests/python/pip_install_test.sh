#!/usr/bin/env bash
# pip builds and installs the package offline from a read-only copy of the source, into a bare
# virtual environment; the installed module then works from any folder,
# with no library of the project's beside it, and its metadata names the version.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

mkdir "$work/source"
tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/source" -xf -
# A read-only checkout builds: the build runs in a folder of its own, and writes nothing beside
# the sources (checked by time as well, for root, whom permissions do not stop).
chmod -R a-w "$work/source"
touch "$work/before"
sleep 1
# A bare environment, pip with build isolation as it comes: the backend asks for nothing to be
# installed (no setuptools, no wheel), so nothing is fetched.
/usr/bin/python3 -m venv "$work/env"
"$work/env/bin/pip" install --quiet --no-index --no-deps "$work/source/python"
written=$(find "$work/source" -newer "$work/before" -print)
if [[ -n $written ]]; then
    echo "pip wrote into the source tree:"
    echo "$written"
    exit 1
fi
chmod -R u+w "$work/source"

cd "$work"
"$work/env/bin/python" - "$root/CMakeLists.txt" <<'PY'
import importlib.metadata, pathlib, re, sys
import tesmadil

version = re.search(r"project\(Tesmadil VERSION ([0-9.]+)", pathlib.Path(sys.argv[1]).read_text()).group(1)
assert tesmadil.__version__ == version, tesmadil.__version__
# The wheel's version as Python's packaging spells it (1.03 is 1.3).
assert importlib.metadata.version("tesmadil") == ".".join(str(int(p)) for p in version.split(".")), \
    importlib.metadata.version("tesmadil")
assert tesmadil.Converter(encoding="gbk").convert_many([b"", "国家", "国".encode("gbk")]) == [b"", "國家", "國".encode("gbk")]
package = pathlib.Path(tesmadil.__file__).parent
assert (package / "py.typed").exists() and (package / "__init__.pyi").exists()
assert "site-packages" in str(package), package
print("installed by pip:", package, importlib.metadata.version("tesmadil"))
PY
# Nothing but the system's libraries is linked.
ldd "$work"/env/lib/python3*/site-packages/tesmadil/_tesmadil*.so | grep -v -E 'linux-vdso|ld-linux|/lib/x86_64-linux-gnu/' && exit 1
echo "pip install: ok"
