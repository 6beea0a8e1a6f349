"""The package's build backend (PEP 517): the project's own CMake build, run in a folder of its
own outside the source tree, with the engine compiled into the module.

pip needs nothing beyond itself (no setuptools, no wheel) and nothing from the network; the
build needs CMake, a C++20 compiler and pybind11's CMake files (Debian's pybind11-dev, or the
pybind11 package of the Python that builds). A read-only checkout builds: nothing is written
beside the sources. The sdist holds the C++ sources the build needs, so it builds too.

config_settings: "build-dir" keeps the CMake build in that folder (for builds again).
"""
import base64
import hashlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import time
import zipfile

NAME = "tesmadil"
ROOT = pathlib.Path(__file__).resolve().parent.parent
PYTHON = ROOT / "python"
# What the CMake build of the module reads: the project's CMake files, the core, the library,
# the converter (the project always builds it), the table and the encoding tables' tool.
SOURCES = ["CMakeLists.txt", "LICENSE", "cmake", "core", "data", "lib", "cli", "tools", "python"]
SKIPPED = {"__pycache__", "build", ".git"}
PACKAGE_FILES = ["__init__.py", "__init__.pyi", "py.typed"]


def _version():
    """The project's version as Python's packaging spells it: 1.03 is 1.3."""
    version = re.search(r"project\(Tesmadil VERSION ([0-9.]+)",
                        (ROOT / "CMakeLists.txt").read_text()).group(1)
    return ".".join(str(int(part)) for part in version.split("."))


def _metadata():
    return "\n".join([
        "Metadata-Version: 2.1",
        f"Name: {NAME}",
        f"Version: {_version()}",
        "Summary: Chinese text between simplified and traditional characters, with the Tesmadil "
        "table of 2,553 character pairs",
        "License: MIT",
        "Requires-Python: >=3.9",
        "Classifier: Natural Language :: Chinese (Simplified)",
        "Classifier: Natural Language :: Chinese (Traditional)",
        "Classifier: Programming Language :: C++",
        "Classifier: Programming Language :: Python :: 3",
        "Classifier: Topic :: Text Processing :: Linguistic",
        "Classifier: Typing :: Typed",
        "Description-Content-Type: text/markdown",
        "",
        (PYTHON / "README-python.md").read_text(encoding="utf-8"),
    ])


def _tag():
    """The wheel's tag for this interpreter: the most specific one packaging gives, where it is
    at hand; else CPython's own (cp311-cp311-linux_x86_64)."""
    try:
        from packaging.tags import sys_tags
        tag = next(iter(sys_tags()))
        return f"{tag.interpreter}-{tag.abi}-{tag.platform}"
    except ImportError:
        pass
    version = f"{sys.version_info.major}{sys.version_info.minor}"
    abi = "cp" + version + ("d" if hasattr(sys, "gettotalrefcount") else "")
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"cp{version}-{abi}-{platform}"


def _build_module(build):
    """The module, built by CMake in `build`; its path."""
    configure = ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                 f"-DPython_EXECUTABLE={sys.executable}", "-DBUILD_TESTING=OFF",
                 "-DTESMADIL_BUILD_WINDOW=OFF", "-DTESMADIL_BUILD_BENCHMARKS=OFF",
                 "-DTESMADIL_BUILD_PYTHON=ON", "-DTESMADIL_INSTALL=OFF"]
    if shutil.which("ninja") and not (build / "CMakeCache.txt").exists():
        configure += ["-G", "Ninja"]
    try:
        import pybind11  # a pybind11 installed for this Python, where the system has none
        configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
    except ImportError:
        pass
    subprocess.run(configure, check=True, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", str(build), "--target", "tesmadil_python",
                    "--parallel", str(os.cpu_count() or 1)], check=True, stdout=sys.stderr)
    return next((build / "python" / "tesmadil").glob("_tesmadil*"))


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def _dist_info(tag):
    info = f"{NAME}-{_version()}.dist-info"
    return info, {
        f"{info}/METADATA": _metadata().encode("utf-8"),
        f"{info}/WHEEL": (f"Wheel-Version: 1.0\nGenerator: tesmadil_build\nRoot-Is-Purelib: false\n"
                          f"Tag: {tag}\n").encode(),
        f"{info}/LICENSE": (ROOT / "LICENSE").read_bytes(),
    }


# The hooks pip calls.

def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    info, files = _dist_info(_tag())
    for name, data in files.items():
        path = pathlib.Path(metadata_directory) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return info


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    tag = _tag()
    kept = (config_settings or {}).get("build-dir")
    with tempfile.TemporaryDirectory(prefix="tesmadil-build-") as temporary:
        build = pathlib.Path(kept).resolve() if kept else pathlib.Path(temporary)
        module = _build_module(build)
        files = {f"{NAME}/{name}": (PYTHON / NAME / name).read_bytes() for name in PACKAGE_FILES}
        files[f"{NAME}/{module.name}"] = module.read_bytes()
    info, meta = _dist_info(tag)
    files.update(meta)
    wheel_name = f"{NAME}-{_version()}-{tag}.whl"
    record = [_record_line(name, data) for name, data in files.items()]
    record.append(f"{info}/RECORD,,")
    files[f"{info}/RECORD"] = ("\n".join(record) + "\n").encode()
    with zipfile.ZipFile(pathlib.Path(wheel_directory) / wheel_name, "w",
                         zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files.items():
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.external_attr = (0o755 if name.endswith(".so") else 0o644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(entry, data)
    return wheel_name


def _source_files():
    for top in SOURCES:
        path = ROOT / top
        if path.is_file():
            yield path
            continue
        for file in sorted(path.rglob("*")):
            parts = set(file.relative_to(ROOT).parts)
            if file.is_file() and not parts & SKIPPED and not any(
                    part.endswith(".egg-info") for part in parts):
                yield file


def build_sdist(sdist_directory, config_settings=None):
    base = f"{NAME}-{_version()}"
    # At the sdist's top, the project as it is checked out, and a pyproject.toml that finds
    # this backend in python/.
    pyproject = (PYTHON / "pyproject.toml").read_text().replace(
        'backend-path = ["."]', 'backend-path = ["python"]')
    mtime = int(os.environ.get("SOURCE_DATE_EPOCH", time.time()))
    name = f"{base}.tar.gz"
    with tarfile.open(pathlib.Path(sdist_directory) / name, "w:gz", format=tarfile.PAX_FORMAT) as sdist:
        def add(arcname, data, mode=0o644):
            entry = tarfile.TarInfo(f"{base}/{arcname}")
            entry.size, entry.mtime, entry.mode = len(data), mtime, mode
            sdist.addfile(entry, io.BytesIO(data))
        add("PKG-INFO", _metadata().encode("utf-8"))
        add("pyproject.toml", pyproject.encode())
        for file in _source_files():
            mode = 0o755 if os.access(file, os.X_OK) else 0o644
            add(file.relative_to(ROOT).as_posix(), file.read_bytes(), mode)
    return name
