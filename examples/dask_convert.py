#!/usr/bin/env python3
"""Converts every file of a folder into another folder, on a Dask cluster: here a LocalCluster
of two worker processes, but any cluster a Client reaches will do, as the corpus grows past one
machine. Each file comes out in its own encoding, found from its text, as tesmadil-convert
writes it.

    python3 examples/dask_convert.py SOURCE_DIR TARGET_DIR [--to simplified]
"""
import argparse
import pathlib

from dask.distributed import Client, LocalCluster

import tesmadil


def convert_file(converter, source, target):
    """Runs on a worker: the converter arrives pickled, once per worker."""
    pathlib.Path(target).write_bytes(converter.convert(pathlib.Path(source).read_bytes()))
    return source


def convert_folder(client, source, target, to="traditional"):
    target.mkdir(parents=True, exist_ok=True)
    files = sorted(p for p in source.iterdir() if p.is_file())
    converter = client.scatter(tesmadil.Converter(to=to, encoding="auto"), broadcast=True)
    futures = client.map(convert_file, [converter] * len(files), [str(p) for p in files],
                         [str(target / p.name) for p in files])
    return client.gather(futures)


def main():
    parser = argparse.ArgumentParser(description="Converts a folder of text files on Dask.")
    parser.add_argument("source", type=pathlib.Path)
    parser.add_argument("target", type=pathlib.Path)
    parser.add_argument("--to", choices=["traditional", "simplified"], default="traditional")
    args = parser.parse_args()
    with LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        done = convert_folder(client, args.source, args.target, args.to)
    print(f"{len(done)} files converted into {args.target}")


if __name__ == "__main__":
    main()
