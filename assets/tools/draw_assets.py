#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the window icon (PNG at every size and SVG) and the 79 x 79 info-dialog logo.

Both pictures are built from the game's own cells: a square with a dark ring around a bright
centre, in the playfield palette. Run from anywhere; it rewrites the files under assets/.
Only the Python standard library is used, so it runs on any build machine.
"""

import pathlib
import struct
import zlib

ASSETS = pathlib.Path(__file__).resolve().parent.parent

# Fill and ring of each piece colour, as the playfield draws them.
PALETTE = {
    "grey": ((192, 192, 192), (128, 128, 128)),
    "red": ((255, 0, 0), (128, 0, 0)),
    "magenta": ((255, 0, 255), (128, 0, 128)),
    "blue": ((0, 0, 255), (0, 0, 128)),
    "green": ((0, 255, 0), (0, 128, 0)),
    "yellow": ((255, 255, 0), (0, 0, 0)),
    "cyan": ((0, 255, 255), (0, 0, 0)),
}

# The icon: three pieces settled on a 4 x 4 grid, stepping up to the left, so that the outline
# reads as a stack even at 16 px. One letter per piece, '.' is empty; each piece wears the colour
# the game gives its shape (the upright Z is cyan, the T red, the L green).
ICON_GRID = [
    "C...",
    "CC.R",
    "GCRR",
    "GGGR",
]
ICON_COLOURS = {"C": "cyan", "R": "red", "G": "green"}
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
SVG_SIZE = 64  # the SVG carries the geometry of the 64 px picture in its view box

LOGO_SIZE = 79
LOGO_CELL = 5  # the playfield's own cell size, so the logo shows real game blocks


def RingWidth(cell):
    """One pixel in five, like the playfield's cell, but never less than one pixel."""
    return max(1, cell // 5)


def IconCells(size):
    """Yields (left, top, cell, colour name) for every block of the icon at a given pixel size."""
    cell = size // len(ICON_GRID)
    assert cell * len(ICON_GRID) == size, "icon sizes must divide into whole-pixel blocks"
    for row, line in enumerate(ICON_GRID):
        assert len(line) == len(ICON_GRID)
        for column, letter in enumerate(line):
            if letter != ".":
                yield column * cell, row * cell, cell, ICON_COLOURS[letter]


class Canvas:
    """An RGBA picture in a flat list, top row first."""

    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [colour] * (width * height)

    def Put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            if len(colour) == 3:
                colour = (*colour, 255)
            self.pixels[y * self.width + x] = colour

    def Get(self, x, y):
        return self.pixels[y * self.width + x]

    def FillBox(self, left, top, width, height, colour):
        for y in range(top, top + height):
            for x in range(left, left + width):
                self.Put(x, y, colour)

    def Block(self, left, top, cell, colour_name, ring=None):
        fill, border = PALETTE[colour_name]
        ring = RingWidth(cell) if ring is None else ring
        self.FillBox(left, top, cell, cell, border)
        self.FillBox(left + ring, top + ring, cell - 2 * ring, cell - 2 * ring, fill)

    def WritePng(self, path, alpha):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)  # no filter
            for x in range(self.width):
                r, g, b, a = self.Get(x, y)
                rows.extend((r, g, b, a) if alpha else (r, g, b))
        colour_type = 6 if alpha else 2

        def Chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, colour_type, 0, 0, 0)
        png = (b"\x89PNG\r\n\x1a\n" + Chunk(b"IHDR", header)
               + Chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + Chunk(b"IEND", b""))
        path.write_bytes(png)


def DrawIcon(size):
    CheckPieces(ICON_GRID, full_rows_allowed=True)
    canvas = Canvas(size, size)
    for left, top, cell, colour in IconCells(size):
        canvas.Block(left, top, cell, colour)
    return canvas


def IconSvg():
    def Hex(rgb):
        return "#%02x%02x%02x" % rgb

    parts = []
    for left, top, cell, colour in IconCells(SVG_SIZE):
        fill, border = PALETTE[colour]
        ring = RingWidth(cell)
        parts.append(f'  <rect x="{left}" y="{top}" width="{cell}" height="{cell}" '
                     f'fill="{Hex(border)}"/>')
        parts.append(f'  <rect x="{left + ring}" y="{top + ring}" width="{cell - 2 * ring}" '
                     f'height="{cell - 2 * ring}" fill="{Hex(fill)}"/>')
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{SVG_SIZE}" height="{SVG_SIZE}" '
            f'viewBox="0 0 {SVG_SIZE} {SVG_SIZE}" shape-rendering="crispEdges">\n'
            f'  <title>Quenda Stapelo</title>\n'
            + "\n".join(parts) + "\n</svg>\n")


# The logo: the letters Q and S built of blocks above a settled stack of pieces, on a soft
# background, all on the playfield's 5 px cell grid. Rows and columns count cells.
LOGO_LETTERS = [
    ".QQQ...SSSS",
    "Q...Q.S....",
    "Q...Q.S....",
    "Q...Q..SSS.",
    "Q.Q.Q.....S",
    "Q..Q......S",
    ".QQ.Q.SSSS.",
]
LOGO_LETTER_COLOURS = {"Q": "blue", "S": "red"}
LOGO_LETTERS_TOP = 2  # in cells: the letters sit with two empty rows above and below
# One letter per piece, so that every piece can be checked to be four joined cells; each piece
# wears the colour the game gives its shape. No row is full, as a full row would have gone.
LOGO_STACK = [
    "a.....e........",
    "abb...ee.ggii.j",
    "aabbcc.efgghiij",
    "ddddccfff.hhhjj",
]
LOGO_STACK_COLOURS = {"a": "blue", "b": "yellow", "c": "magenta", "d": "grey", "e": "cyan",
                      "f": "blue", "g": "magenta", "h": "red", "i": "yellow", "j": "green"}


def CheckPieces(grid, full_rows_allowed):
    """Every letter must mark exactly four cells joined edge to edge."""
    cells = {}
    for row, line in enumerate(grid):
        assert full_rows_allowed or "." in line, f"row {row} of the stack is full"
        for column, letter in enumerate(line):
            if letter != ".":
                cells.setdefault(letter, set()).add((column, row))
    for letter, own in cells.items():
        assert len(own) == 4, f"piece {letter} has {len(own)} cells"
        reached, todo = set(), [next(iter(own))]
        while todo:
            column, row = todo.pop()
            if (column, row) in reached:
                continue
            reached.add((column, row))
            todo += [c for c in ((column + 1, row), (column - 1, row), (column, row + 1),
                                 (column, row - 1)) if c in own]
        assert reached == own, f"piece {letter} falls apart"


def Mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def DrawLogo():
    size = LOGO_SIZE
    canvas = Canvas(size, size)
    top_colour, bottom_colour = (236, 242, 252), (200, 214, 238)
    for y in range(size):
        row_colour = Mix(top_colour, bottom_colour, y / (size - 1))
        for x in range(size):
            canvas.Put(x, y, row_colour)

    cells_across = (size - 4) // LOGO_CELL  # 15 cells, 2 px of background on each side
    origin = (size - cells_across * LOGO_CELL) // 2

    letters_width = len(LOGO_LETTERS[0])
    letters_left = (cells_across - letters_width) // 2
    for row, line in enumerate(LOGO_LETTERS):
        for column, letter in enumerate(line):
            if letter != ".":
                canvas.Block(origin + (letters_left + column) * LOGO_CELL,
                             origin + (LOGO_LETTERS_TOP + row) * LOGO_CELL, LOGO_CELL,
                             LOGO_LETTER_COLOURS[letter], ring=1)

    CheckPieces(LOGO_STACK, full_rows_allowed=False)
    stack_top = cells_across - len(LOGO_STACK)
    for row, line in enumerate(LOGO_STACK):
        assert len(line) == cells_across
        for column, letter in enumerate(line):
            if letter != ".":
                canvas.Block(origin + column * LOGO_CELL, origin + (stack_top + row) * LOGO_CELL,
                             LOGO_CELL, LOGO_STACK_COLOURS[letter], ring=1)

    frame = (128, 128, 128)
    for i in range(size):
        for x, y in ((i, 0), (i, size - 1), (0, i), (size - 1, i)):
            canvas.Put(x, y, frame)
    return canvas


def main():
    icons = ASSETS / "icons"
    icons.mkdir(exist_ok=True)
    for size in ICON_SIZES:
        DrawIcon(size).WritePng(icons / f"quenda-stapelo-{size}.png", alpha=True)
    (icons / "quenda-stapelo.svg").write_text(IconSvg(), encoding="utf-8")
    DrawLogo().WritePng(ASSETS / "logo.png", alpha=False)


if __name__ == "__main__":
    main()
