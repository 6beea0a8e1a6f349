#!/usr/bin/env python3
"""Wraps PNG pictures into one Windows .ico file (PNG-compressed entries, as Windows Vista and
later read them). Usage: make_icon.py OUT.ico IN.png..."""
import struct
import sys

out, pictures = sys.argv[1], [open(path, 'rb').read() for path in sys.argv[2:]]
entries, offset = [], 6 + 16 * len(pictures)
for png in pictures:
    if png[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{out}: not a PNG picture')
    width, height = struct.unpack('>II', png[16:24])
    # 256 pixels is written as 0.
    entries.append(struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(png), offset))
    offset += len(png)
with open(out, 'wb') as ico:
    ico.write(struct.pack('<HHH', 0, 1, len(pictures)) + b''.join(entries) + b''.join(pictures))
