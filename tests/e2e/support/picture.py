# SPDX-License-Identifier: GPL-3.0-or-later
"""A shot as RGB pixels, and the one reader of every shot a session takes: Picture.Read knows an
X window dump (xwd, as xwd writes it), a binary PPM (as grim writes it) and a PNG (as a
compositor's screenshot call writes it) by their first bytes."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scripts"))
from xwd_to_png import write_png  # noqa: E402

from .steps import StepFailed  # noqa: E402

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
XWD_VERSION = 7


class Picture:
    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    @classmethod
    def Read(cls, path):
        """The picture in the file, whichever of the three formats it is in."""
        with open(path, "rb") as source:
            data = source.read()
        if data.startswith(PNG_SIGNATURE):
            return cls(*_Png(data, path))
        if data.startswith(b"P6"):
            return cls(*_Ppm(data, path))
        if len(data) >= 100 and struct.unpack(">I", data[4:8])[0] == XWD_VERSION:
            return cls(*_Xwd(data, path))
        raise StepFailed(f"{path} is neither an xwd dump, a binary PPM nor a PNG")

    def Pixel(self, x, y):
        """(r, g, b), or None outside the picture."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])

    def Save(self, path):
        write_png(path, self.width, self.height, self.rows)
        return path


def _Xwd(data, path):
    fields = struct.unpack(">25I", data[:100])
    width, height = fields[4], fields[5]
    bits, line = fields[11], fields[12]
    if bits not in (24, 32):
        raise StepFailed(f"{path}: {bits} bits per pixel is not a true-colour dump")
    step = bits // 8
    endian = "little" if fields[7] == 0 else "big"
    masks = fields[14:17]
    offset = fields[0] + fields[19] * 12
    rows = []
    # X servers on little-endian machines write blue, green, red and a pad byte: slicing those
    # is what keeps a hundred frames a second readable.
    fast = step == 4 and endian == "little" and masks == (0xFF0000, 0xFF00, 0xFF)
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    for y in range(height):
        raw = data[offset + y * line: offset + y * line + width * step]
        row = bytearray(width * 3)
        if fast:
            row[0::3], row[1::3], row[2::3] = raw[2::4], raw[1::4], raw[0::4]
        else:
            for x in range(width):
                value = int.from_bytes(raw[x * step:(x + 1) * step], endian)
                row[3 * x:3 * x + 3] = bytes(((value & m) >> s) & 0xFF
                                             for m, s in zip(masks, shifts))
        rows.append(bytes(row))
    return width, height, rows


def _Ppm(data, path):
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    if int(fields[3]) != 255:
        raise StepFailed(f"{path} is not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    line = width * 3
    return width, height, [data[at + y * line: at + (y + 1) * line] for y in range(height)]


def _Png(data, path):
    at, header, packed = len(PNG_SIGNATURE), None, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise StepFailed(f"{path}: only 8-bit RGB or RGBA PNG without interlace is read")
    step = 3 if colour == 2 else 4
    raw, line = zlib.decompress(packed), width * step
    rows, previous = [], bytearray(line)
    for y in range(height):
        kind = raw[y * (line + 1)]
        row = bytearray(raw[y * (line + 1) + 1:(y + 1) * (line + 1)])
        for i in range(line):
            left = row[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))[2]
                row[i] = (row[i] + near) & 0xFF
        previous = row
        rows.append(bytes(row) if step == 3 else bytes(
            b for i in range(0, line, 4) for b in row[i:i + 3]))
    return width, height, rows
