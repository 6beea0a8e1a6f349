#!/usr/bin/env python3
"""Runs the examples of the README and of docs/ that are marked as runnable, so that the
documents cannot drift from the program:

- ```sh runnable: each line runs in bash, in a scratch folder that sees the project's
  examples/ and data/, with the built converter on PATH; a line ending in `# => TEXT` must
  print TEXT (its last line of output), any other must succeed;
- ```python runnable: a doctest, with the built package importable;
- ```cpp runnable: a program compiled against the built library, which must exit with 0.

    check_examples.py SOURCE_DIR BUILD_DIR
"""
import doctest
import os
import pathlib
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\w+) runnable\n(.*?)^```", re.S | re.M)


def blocks(root):
    for document in [root / "README.md", *sorted((root / "docs").glob("*.md"))]:
        text = document.read_text()
        for match in FENCE.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            yield f"{document.relative_to(root)}:{line}", match.group(1), match.group(2)


def run_sh(code, root, build, scratch, where):
    environment = dict(os.environ, PATH=f"{build / 'cli'}:{os.environ['PATH']}",
                       PYTHONPATH=str(build / "python"), LC_ALL="C.UTF-8")
    for name in ("examples", "data"):
        link = scratch / name
        if not link.exists():
            link.symlink_to(root / name)
    failures = []
    for number, line in enumerate(code.splitlines()):
        if not line.strip():
            continue
        command, _, expected = line.partition("# =>")
        run = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=scratch,
                             env=environment, capture_output=True, text=True)
        got = run.stdout.rstrip("\n").split("\n")[-1] if run.stdout else ""
        if expected and got != expected.strip():
            failures.append(f"{where}+{number + 1}: {command.strip()}\n  printed {got!r}, "
                            f"not {expected.strip()!r}\n  {run.stderr.strip()}")
        elif not expected and run.returncode != 0:
            failures.append(f"{where}+{number + 1}: {command.strip()}\n  status {run.returncode}:"
                            f" {run.stderr.strip()}")
    return failures


def run_python(code, build, where):
    sys.path.insert(0, str(build / "python"))
    test = doctest.DocTestParser().get_doctest(code, {}, where, where, 0)
    output = []
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    result = runner.run(test, out=output.append)
    return ["".join(output)] if result.failed else []


def run_cpp(code, root, build, scratch, where):
    source, program = scratch / "example.cpp", scratch / "example"
    source.write_text(code)
    library = build / "lib"
    # The version header is made by the build.
    compiled = subprocess.run(["c++", "-std=c++20", "-Wall", "-I", str(root / "lib" / "include"),
                               "-I", str(build / "lib" / "include"),
                               str(source), "-o", str(program), f"-L{library}", "-ltesmadil",
                               f"-Wl,-rpath,{library}"], capture_output=True, text=True)
    if compiled.returncode != 0:
        return [f"{where}: does not compile\n{compiled.stderr}"]
    ran = subprocess.run([str(program)], capture_output=True, text=True)
    if ran.returncode != 0:
        return [f"{where}: exits with {ran.returncode}\n{ran.stderr}"]
    return []


def main():
    root, build = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    failures, count = [], 0
    with tempfile.TemporaryDirectory() as temp:
        scratch = pathlib.Path(temp)
        for where, language, code in blocks(root):
            count += 1
            if language == "sh":
                failures += run_sh(code, root, build, scratch, where)
            elif language == "python":
                failures += run_python(code, build, where)
            elif language == "cpp":
                failures += run_cpp(code, root, build, scratch, where)
            else:
                failures.append(f"{where}: no way to run {language}")
    for failure in failures:
        print(failure)
    print(f"{count} runnable examples, {len(failures)} failures")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
