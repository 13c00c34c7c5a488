#!/usr/bin/env python3
"""Writes a Windows .ico (32x32 and 16x16, 32-bit BGRA) drawn from a small text picture.

Usage: mkicon.py OUT.ico PICTURE.txt
PICTURE.txt: first lines 'c RRGGBB' name colours by a character c ('.' is transparent), then
16 rows of 16 characters; each cell becomes 2x2 pixels in the 32x32 image.
"""
import struct
import sys


def read_picture(path):
    colours = {'.': None}
    rows = []
    for line in open(path, encoding='utf-8').read().splitlines():
        if not line.strip():
            continue
        parts = line.split()
        if len(parts) == 2 and len(parts[0]) == 1 and len(parts[1]) == 6 and not rows:
            colours[parts[0]] = tuple(int(parts[1][i:i + 2], 16) for i in (0, 2, 4))
        else:
            rows.append(line)
    if len(rows) != 16 or any(len(r) != 16 for r in rows):
        raise SystemExit(f'{path}: need 16 rows of 16 characters')
    return [[colours[ch] for ch in row] for row in rows]


def bitmap(cells, size):
    """An icon image: BITMAPINFOHEADER (height doubled), bottom-up BGRA rows, then the AND mask."""
    scale = 16 / size
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        bits = 0
        row_mask = bytearray(mask_stride)
        for x in range(size):
            c = cells[int(y * scale)][int(x * scale)]
            if c is None:
                pixels += b'\0\0\0\0'
                row_mask[x // 8] |= 0x80 >> (x % 8)
            else:
                pixels += bytes((c[2], c[1], c[0], 255))
        mask += row_mask
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    cells = read_picture(sys.argv[2])
    images = [bitmap(cells, s) for s in (32, 16)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, img in zip((32, 16), images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(sys.argv[1], 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main()
