#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns an X window dump (xwd, 24 or 32 bits per pixel, TrueColor) into a PNG, or prints the
colour of given pixels. Standard library only, so screenshots need no image tools.

  xwd_to_png.py shot.xwd shot.png [--crop X,Y,W,H] [--scale N]
  xwd_to_png.py shot.xwd --pixel X,Y [--pixel X,Y ...]   prints "X,Y RRGGBB" lines
"""
import argparse
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    offset = header_size + ncolors * 12
    if bits_per_pixel not in (24, 32):
        sys.exit(f"xwd_to_png: {bits_per_pixel} bits per pixel is not supported")
    step = bits_per_pixel // 8
    endian = "little" if byte_order == 0 else "big"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        row = bytearray()
        for x in range(width):
            value = int.from_bytes(line[x * step:(x + 1) * step], endian)
            row += bytes(((value & m) >> s) & 0xFF for m, s in zip(masks, shifts))
        rows.append(bytes(row))
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("xwd")
    parser.add_argument("png", nargs="?")
    parser.add_argument("--crop")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--pixel", action="append", default=[])
    args = parser.parse_args()
    width, height, rows = read_xwd(args.xwd)
    for layout in args.pixel:
        x, y = (int(v) for v in layout.split(","))
        print(f"{x},{y} {rows[y][3 * x:3 * x + 3].hex().upper()}")
    if not args.png:
        return
    if args.crop:
        cx, cy, cw, ch = (int(v) for v in args.crop.split(","))
        rows = [row[3 * cx:3 * (cx + cw)] for row in rows[cy:cy + ch]]
        width, height = cw, ch
    if args.scale > 1:
        n = args.scale
        rows = [b"".join(row[i:i + 3] * n for i in range(0, len(row), 3))
                for row in rows for _ in range(n)]
        width, height = width * n, height * n
    write_png(args.png, width, height, rows)


if __name__ == "__main__":
    main()
