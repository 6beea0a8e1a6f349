#!/usr/bin/env python3
"""The cost of one call on texts of 1, 10, 100 and 10,000 characters, side by side in one run:
the C++ library (its function and a Converter), the Python package (its function,
Converter.convert, and convert_many per text), Python's own str.translate with a dict of the
same table, and the phrase converter's C library where it is installed.

    python3 bench/call_cost.py [--build build]

Every Python row converts fresh str objects, as a program converting rows or lines does (a str
keeps its UTF-8 form once asked for it, which would hide that cost).
"""
import argparse
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
LENGTHS = [1, 10, 100, 10000]


def per_call(run, make_inputs, rounds=7):
    """Nanoseconds per text, the median of rounds over fresh inputs of about 40 ms each."""
    count = 1
    while True:
        inputs = make_inputs(count)
        start = time.perf_counter()
        run(inputs)
        if time.perf_counter() - start > 0.04 or count > 1 << 22:
            break
        count *= 2
    times = []
    for _ in range(rounds):
        inputs = make_inputs(count)
        start = time.perf_counter()
        run(inputs)
        times.append((time.perf_counter() - start) / count * 1e9)
    return sorted(times)[len(times) // 2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"))
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    sys.path.insert(0, str(build / "python"))
    import tesmadil  # noqa: E402

    program = build / "bench" / "tesmadil_call_benchmark"
    text = subprocess.run([program, "--text"], check=True, capture_output=True).stdout.decode()
    rows = {}
    for line in subprocess.run([program], check=True, capture_output=True, text=True).stdout.splitlines():
        _, name, characters, ns = line.split()
        rows[(name, int(characters))] = float(ns)

    simplified = (ROOT / "data" / "Jdic.txt").read_bytes().decode("gbk").splitlines()
    traditional = (ROOT / "data" / "Fdic.txt").read_bytes().decode("gbk").splitlines()
    table = {}
    for s, t in zip(simplified, traditional):
        if len(s) == 1 and s not in table:
            table[ord(s)] = t
    converter = tesmadil.Converter()

    for n in LENGTHS:
        def fresh(count, n=n):
            # Slices are new str objects; starting places spread over the text.
            step = max(1, (len(text) - n) // max(1, count))
            return [text[(i * step) % (len(text) - n):][:n] for i in range(count)]

        def loop(call):
            def run(inputs):
                for t in inputs:
                    call(t)
            return run

        rows[("py:to_traditional", n)] = per_call(loop(tesmadil.to_traditional), fresh)
        rows[("py:Converter.convert", n)] = per_call(loop(converter.convert), fresh)
        rows[("py:convert_many", n)] = per_call(converter.convert_many, fresh)
        rows[("py:str.translate", n)] = per_call(loop(lambda t: t.translate(table)), fresh)

    columns = [
        ("C++ function", "toTraditional"),
        ("C++ Converter", "Converter.convert"),
        ("Python function", "py:to_traditional"),
        ("Python Converter.convert", "py:Converter.convert"),
        ("Python convert_many, per text", "py:convert_many"),
        ("Python str.translate", "py:str.translate"),
        ("opencc (C)", "opencc_convert_utf8"),
    ]
    columns = [c for c in columns if any((c[1], n) in rows for n in LENGTHS)]
    print("| characters | " + " | ".join(c[0] for c in columns) +
          " | Converter.convert / translate | convert_many / translate |")
    print("| ---: " * (len(columns) + 3) + "|")
    for n in LENGTHS:
        cells = []
        for _, key in columns:
            ns = rows.get((key, n))
            cells.append("" if ns is None else (f"{ns:,.0f} ns" if ns < 10000 else f"{ns / 1000:,.1f} µs"))
        translate = rows[("py:str.translate", n)]
        print(f"| {n:,} | " + " | ".join(cells) +
              f" | {rows[('py:Converter.convert', n)] / translate:.2f} |"
              f" {rows[('py:convert_many', n)] / translate:.2f} |")

    batch_rows(tesmadil, text)
    auto_rows(tesmadil, text)


def batch_rows(tesmadil, text):
    """convert_many against a loop over convert, and with threads, on lists of short texts."""
    import os
    converter = tesmadil.Converter()
    cores = os.cpu_count() or 1
    try:
        converter.convert_many([], threads=1)
        threads = [1, 2, 4, cores] if cores > 4 else [1, cores]
    except TypeError:
        threads = []  # a package without threads=
    print()
    print("| texts × characters | loop over convert | convert_many | " +
          " | ".join(f"threads={t}" for t in threads) + " |")
    print("| ---: " * (3 + len(threads)) + "|")
    for count, n in [(1_000_000, 10), (100_000, 110), (10_000, 1000)]:
        texts = [text[(i * 7919) % (len(text) - n):][:n] for i in range(count)]

        def timed(run, rounds=3):
            best = 1e300
            for _ in range(rounds):
                fresh = [t.encode().decode() for t in texts]  # new str objects every round
                start = time.perf_counter()
                run(fresh)
                best = min(best, time.perf_counter() - start)
            return best / count * 1e9

        loop = timed(lambda ts: [converter.convert(t) for t in ts])
        many = timed(converter.convert_many)
        cells = [f"{loop:,.0f} ns", f"{many:,.0f} ns ({loop / many:.2f}× the loop)"]
        one = None
        for t in threads:
            ns = timed(lambda ts, t=t: converter.convert_many(ts, threads=t))
            one = one or ns
            cells.append(f"{ns:,.0f} ns ({one / ns:.2f}×)")
        print(f"| {count:,} × {n:,} | " + " | ".join(cells) + " |")


def auto_rows(tesmadil, text):
    """Converter.convert of bytes with encoding="auto" against the encoding named, in MB/s."""
    print()
    print("| bytes | GBK named | GBK auto | auto / named | UTF-8 named | UTF-8 auto | auto / named |")
    print("| ---: " * 7 + "|")
    for size in [1024, 16 * 1024, 256 * 1024, 4 * 1024 * 1024]:
        cells = []
        for codec in ["gbk", "utf-8"]:
            data = (text * (1 + size // len(text))).encode(codec)[:size]
            data = data.decode(codec, "ignore").encode(codec)  # whole characters
            speeds = []
            for name in [codec, "auto"]:
                converter = tesmadil.Converter(encoding=name)
                repeat = max(1, (8 << 20) // len(data))
                best = 1e300
                for _ in range(5):
                    start = time.perf_counter()
                    for _ in range(repeat):
                        converter.convert(data)
                    best = min(best, (time.perf_counter() - start) / repeat)
                speeds.append(len(data) / best / 1e6)
            cells += [f"{speeds[0]:,.0f} MB/s", f"{speeds[1]:,.0f} MB/s", f"{speeds[0] / speeds[1]:.2f}×"]
        print(f"| {size:,} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
