#!/usr/bin/env python3
"""Completes tesmadil-convert's options in a real interactive bash on a pseudo-terminal, where
readline splits words at "=" as no hand-filled COMP_WORDS does.
Usage: completion_test.py COMPLETION_FILE"""
import os
import pty
import select
import signal
import sys
import time


def read_for(fd, seconds):
    out = b""
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
    return out.decode(errors="replace")


def completes(completion, typed):
    """What the line reads after TAB, TAB is pressed at its end."""
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(PS1="$ ", TERM="dumb", INPUTRC="/dev/null")
        os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
    read_for(fd, 0.5)
    os.write(fd, f"source '{completion}'\n".encode())
    read_for(fd, 0.5)
    os.write(fd, typed.encode() + b"\t\t")
    shown = read_for(fd, 1.0)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
    return shown


def main():
    completion = sys.argv[1]
    cases = [
        # typed, what must show (the completed word, or the candidates listed)
        ("tesmadil-convert --encoding=gb1", "--encoding=gb18030"),
        ("tesmadil-convert --encoding=utf-16", "utf-16le"),
        ("tesmadil-convert --to=s", "--to=simplified"),
        ("tesmadil-convert --output-enc", "--output-encoding="),
        ("tesmadil-convert -e bi", "-e big5"),
        ("tesmadil-convert --region-w", "--region-words"),
        ("tesmadil-convert --region=h", "--region=hk"),
    ]
    failures = 0
    for typed, expected in cases:
        shown = completes(completion, typed)
        if expected in shown:
            print(f"ok: {typed!r} completes to {expected!r}")
        else:
            failures += 1
            print(f"FAILED: {typed!r}: expected {expected!r} in {shown!r}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
