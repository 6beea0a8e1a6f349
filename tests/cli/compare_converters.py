#!/usr/bin/env python3
"""The Windows converter (under Wine) against the Linux one: the same bytes out, the same
status and the same messages for the same input and options, and files with Chinese names.

Usage: compare_converters.py LINUX_CONVERTER WINE WINDOWS_CONVERTER
"""
import os
import random
import subprocess
import sys
import tempfile
from pathlib import Path

linux, wine, windows = sys.argv[1:4]
data = Path(__file__).resolve().parents[2] / "data"
# Wine turns arguments and file names into UTF-16 by the locale's encoding.
env = dict(os.environ, LC_ALL="C.UTF-8", WINEDEBUG="-all")
failures = []


def run(command, stdin=b"", cwd=None):
    done = subprocess.run(command, input=stdin, capture_output=True, cwd=cwd, env=env, timeout=120)
    return done.returncode, done.stdout, done.stderr


def both(arguments, stdin=b"", cwd=None):
    return run([linux] + arguments, stdin, cwd), run([wine, windows] + arguments, stdin, cwd)


def check(label, condition, detail=""):
    if not condition:
        failures.append(f"{label}: {detail}")


def lines(name):
    return (data / name).read_bytes().replace(b"\r\n", b"\n").split(b"\n")


# Texts made of the table's own characters, other GBK characters, ASCII, line breaks, and now
# and then bytes that are no character, so that every path of the conversion is taken.
simplified, traditional = [c for c in lines("Jdic.txt") if c], [c for c in lines("Fdic.txt") if c]
rng = random.Random(20261216)


def text(length):
    pieces = []
    for _ in range(length):
        roll = rng.random()
        if roll < 0.35:
            pieces.append(rng.choice(simplified))
        elif roll < 0.6:
            pieces.append(rng.choice(traditional))
        elif roll < 0.75:
            pieces.append(bytes([rng.randrange(0xB0, 0xF7), rng.randrange(0xA1, 0xFE)]))
        elif roll < 0.9:
            pieces.append(rng.choice([b"a", b" ", b"\r\n", b"\n", b"(", b")", b"\t", b"1"]))
        else:
            pieces.append(bytes([rng.randrange(0x80, 0x100)]))
    return b"".join(pieces)


def as_utf8(gbk):
    return gbk.decode("gbk", errors="ignore").encode("utf-8")


modes = [
    [], ["-a"], ["--to", "simplified"], ["--to", "simplified", "--annotate"],
    ["-e", "gbk"], ["-e", "gbk", "-E", "utf-8"], ["-e", "gbk", "-E", "big5"],
    ["-e", "gb18030"], ["-e", "utf-8", "-E", "gbk"], ["-e", "utf-16le"], ["-e", "big5", "-t", "simplified"],
]
cases = 0
for round_ in range(12):
    gbk = text(rng.choice([0, 1, 5, 200, 3000]))
    inputs = [gbk, as_utf8(gbk), b"\xef\xbb\xbf" + as_utf8(gbk),
              b"\xff\xfe" + as_utf8(gbk).decode("utf-8").encode("utf-16-le")]
    for stdin in inputs:
        mode = rng.choice(modes)
        (rl, ol, el), (rw, ow, ew) = both(mode, stdin)
        cases += 1
        label = f"round {round_} {mode} ({len(stdin)} bytes)"
        check(label, (rl, ol) == (rw, ow), f"status {rl} / {rw}, output differs: {ol[:60]!r} / {ow[:60]!r}")
        check(label, el == ew, f"messages {el!r} / {ew!r}")

# A text longer than the converter's pieces, through a pipe (kept in a scratch file meanwhile).
big = text(1_500_000)
for mode in [[], ["-e", "gbk", "-a"], ["-e", "gbk", "-E", "utf-8"]]:
    (rl, ol, _), (rw, ow, _) = both(mode, big)
    cases += 1
    check(f"long text {mode}", (rl, ol) == (rw, ow), f"status {rl} / {rw}, {len(ol)} / {len(ow)} bytes")

# Files with Chinese names, given as arguments: read, written with -o, into a folder, in place.
with tempfile.TemporaryDirectory() as folder:
    work = Path(folder)
    source = text(2000)
    (work / "输入 文件.txt").write_bytes(source)
    expected = run([linux, "-e", "gbk", "输入 文件.txt"], cwd=work)[1]
    check("Linux reference", len(expected) > 0)

    rc, _, err = run([wine, windows, "-e", "gbk", "-o", "國家輸出.txt", "输入 文件.txt"], cwd=work)
    check("-o with Chinese names", rc == 0 and (work / "國家輸出.txt").read_bytes() == expected, err)

    (work / "出").mkdir()
    (work / "第二.txt").write_bytes(source)
    rc, _, err = run([wine, windows, "-e", "gbk", "--output-dir", "出", "输入 文件.txt", "第二.txt"], cwd=work)
    check("--output-dir", rc == 0 and (work / "出" / "第二.txt").read_bytes() == expected, err)

    rc, _, err = run([wine, windows, "-e", "gbk", "--in-place", "第二.txt"], cwd=work)
    check("--in-place", rc == 0 and (work / "第二.txt").read_bytes() == expected, err)
    leftovers = [p.name for p in work.iterdir() if p.name.startswith(".tesmadil-")]
    check("no temporary file left", not leftovers, leftovers)

    rc, out, err = run([wine, windows, "没有这个.txt"], cwd=work)
    check("missing file", rc == 1 and out == b"" and
          err.startswith('tesmadil-convert: Cannot open file "没有这个.txt". '.encode()), err)
    cases += 5

for failure in failures:
    print("FAIL", failure)
print(f"{cases} comparisons, {len(failures)} failures")
sys.exit(1 if failures else 0)
