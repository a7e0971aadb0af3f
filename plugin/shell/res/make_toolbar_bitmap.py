#!/usr/bin/env python3
"""Draws the tool bar button bitmap (resource 102): a blue marlin leaping over a wave.

Writes a 20 x 20 pixel, 16-colour (4 bits per pixel) Windows BMP. The picture is kept
here as text so that it can be read and changed; run this script to regenerate
toolbar.bmp after an edit and commit both files.

Usage: make_toolbar_bitmap.py [output.bmp]
"""
import struct
import sys
from pathlib import Path

# One character per pixel, top row first.
PICTURE = """\
....................
....................
.........D..........
........DD..........
.......DDD.......D..
......DDDDD.....DD..
.....BBBBBBB...DD...
B...BBBBBBBBBBBDD...
.BBBBBBBWKBBBBBBD...
..BBBBBBBBBBBBBBD...
...LLLLLLLLLLLLLDD..
.........LLLL....DD.
..........L.......D.
....................
...C.......C........
..CWC.....CWC.....C.
.CCCCC...CCCCC...CCC
CCCCCCCCCCCCCCCCCCCC
CCCCCCCCCCCCCCCCCCCC
....................
"""

# The 16 colours of the palette, as (red, green, blue). Index 0 is the background,
# the host's usual button face grey, so the icon sits on the bar without a frame.
PALETTE = [
    (192, 192, 192),  # 0 background
    (0, 0, 0),  # 1 K: eye
    (0, 0, 128),  # 2 D: dark blue, fins and tail
    (0, 64, 192),  # 3 B: body blue
    (160, 200, 255),  # 4 L: pale belly
    (255, 255, 255),  # 5 W: highlights, eye and foam
    (0, 128, 192),  # 6 C: sea
] + [(0, 0, 0)] * 9

CODES = {".": 0, "K": 1, "D": 2, "B": 3, "L": 4, "W": 5, "C": 6}
WIDTH = HEIGHT = 20


def bitmap_bytes() -> bytes:
    rows = PICTURE.splitlines()
    if len(rows) != HEIGHT or any(len(r) != WIDTH for r in rows):
        raise SystemExit("the picture must be 20 rows of 20 characters")
    stride = ((WIDTH * 4 + 31) // 32) * 4  # rows are padded to whole 32-bit words
    pixels = bytearray()
    for row in reversed(rows):  # a BMP stores the bottom row first
        line = bytearray()
        for x in range(0, WIDTH, 2):
            line.append(CODES[row[x]] << 4 | CODES[row[x + 1]])
        line.extend(b"\0" * (stride - len(line)))
        pixels += line
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + bytes(pixels)


def main() -> None:
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("toolbar.bmp")
    out.write_bytes(bitmap_bytes())


if __name__ == "__main__":
    main()
