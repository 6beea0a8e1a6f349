"""The extension is built by the project's CMake build (the folder above this one), with the
engine compiled into it, so the installed package needs no shared library of its own."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent.parent
VERSION = re.search(r"project\(Tesmadil VERSION ([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text()).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        f"-DPython_EXECUTABLE={sys.executable}", "-DBUILD_TESTING=OFF",
                        "-DTESMADIL_BUILD_WINDOW=OFF", "-DTESMADIL_BUILD_BENCHMARKS=OFF",
                        "-DTESMADIL_BUILD_PYTHON=ON", "-DTESMADIL_INSTALL=OFF"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "tesmadil_python",
                        "--parallel", str(os.cpu_count() or 1)], check=True)
        built = next((build / "python" / "tesmadil").glob("_tesmadil*"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(version=VERSION, ext_modules=[Extension("tesmadil._tesmadil", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
