# SPDX-License-Identifier: GPL-3.0-or-later
"""What the game window shows, read out of a Picture: the playfield's cells with their piece
types, and the status label. Also the one table of the pieces as they spawn and the palette."""
from .steps import StepFailed

COLUMNS, ROWS = 15, 30
CELL_PIXELS = 5
PLAYFIELD_OUTER_W, PLAYFIELD_OUTER_H = 85, 160
PLAYFIELD_FRAME = 2  # the sunken border: the drawing area starts two pixels inside the box
# The status label, relative to the playfield box's top-left corner (client (120,152) - (8,8)).
LABEL_OFFSET, LABEL_SIZE = (112, 144), (105, 17)

BLACK = (0, 0, 0)
PALETTE = {  # piece type: (fill, ring)
    1: ((192, 192, 192), (128, 128, 128)),
    2: ((255, 0, 0), (128, 0, 0)),
    3: ((255, 0, 255), (128, 0, 128)),
    4: ((0, 0, 255), (0, 0, 128)),
    5: ((0, 255, 0), (0, 128, 0)),
    6: ((255, 255, 0), BLACK),
    7: ((0, 255, 255), BLACK),
}
YELLOW, CYAN = PALETTE[6][0], PALETTE[7][0]

# Cells 1 to 4 of each type as it spawns, in their order, as (column from its base column h,
# row): the order decides the cell a turn keeps in place (PIVOT, an index into the four; the
# square does not turn).
SPAWN_ORDER = {
    1: [(0, 1), (1, 1), (2, 1), (3, 1)],
    2: [(0, 1), (1, 1), (2, 1), (1, 2)],
    3: [(0, 1), (1, 1), (0, 2), (1, 2)],
    4: [(0, 1), (1, 1), (1, 2), (1, 3)],
    5: [(0, 1), (1, 1), (0, 2), (0, 3)],
    6: [(0, 2), (0, 3), (1, 1), (1, 2)],
    7: [(0, 1), (0, 2), (1, 2), (1, 3)],
}
SPAWN_SHAPES = {kind: frozenset(cells) for kind, cells in SPAWN_ORDER.items()}
PIVOT = {1: 1, 2: 1, 3: None, 4: 1, 5: 0, 6: 1, 7: 1}
# The base columns a type spawns at: the bar and the T have less room; every other type 1 to 13.
SPAWN_COLUMNS = {1: range(1, 12), 2: range(1, 13)}
DEFAULT_SPAWN_COLUMNS = range(1, 14)


def FindPlayfield(shot):
    """The top-left corner of the 85 x 160 sunken box: dark top and left edges, light bottom and
    right edges, each of one colour. Found in the picture so no theme's menu height is assumed."""
    w, h = PLAYFIELD_OUTER_W, PLAYFIELD_OUTER_H
    px = shot.Pixel
    for y in range(0, shot.height - h + 1):
        for x in range(0, shot.width - w + 1):
            dark = px(x, y)
            if px(x + w - 2, y) != dark or px(x, y + h - 2) != dark or px(x - 1, y) == dark:
                continue
            light = px(x + w - 1, y + h - 1)
            if light == dark or px(x + w - 1, y) != light or px(x, y + h - 1) != light:
                continue
            if (all(px(x + i, y) == dark for i in range(w - 1))
                    and all(px(x, y + j) == dark for j in range(h - 1))
                    and all(px(x + i, y + h - 1) == light for i in range(1, w))
                    and all(px(x + w - 1, y + j) == light for j in range(1, h))):
                return x, y
    return None


class Playfield:
    """Where the playfield and the status label are in a window's shots."""

    def __init__(self, box, background):
        self.box, self.background = box, background

    @classmethod
    def Find(cls, shot):
        """The playfield in a shot, or None while the window shows no box (not drawn yet)."""
        box = FindPlayfield(shot)
        if box is None:
            return None
        found = cls(box, None)
        found.background = found.Drawing(shot, 1, 1)
        return found

    def Drawing(self, shot, px, py):
        """Drawing pixel (px, py) of the playfield, inside its frame."""
        x, y = self.box
        return shot.Pixel(x + PLAYFIELD_FRAME + px, y + PLAYFIELD_FRAME + py)

    def Cells(self, shot):
        """Every cell whose centre is not background, mapped to its piece type by ring and fill
        (None when the colours are not one palette entry's, as for a demo drop)."""
        cells = {}
        for cx in range(1, COLUMNS + 1):
            for cy in range(1, ROWS + 1):
                centre = self.Drawing(shot, CELL_PIXELS * cx, CELL_PIXELS * cy)
                if centre == self.background:
                    continue
                ring, fill = set(), set()
                for dx in range(-2, 3):
                    for dy in range(-2, 3):
                        colour = self.Drawing(shot, CELL_PIXELS * cx + dx, CELL_PIXELS * cy + dy)
                        (ring if max(abs(dx), abs(dy)) == 2 else fill).add(colour)
                kind = None
                if len(ring) == 1 and len(fill) == 1:
                    colours = (fill.pop(), ring.pop())
                    kind = next((t for t, entry in PALETTE.items() if entry == colours), None)
                cells[(cx, cy)] = kind
        return cells

    def LabelTextWidth(self, shot):
        """How many pixels wide the status label's text is; 0 for an empty label."""
        x0, y0 = self.box[0] + LABEL_OFFSET[0], self.box[1] + LABEL_OFFSET[1]
        columns = [i for i in range(LABEL_SIZE[0])
                   if any(shot.Pixel(x0 + i, y0 + j) not in (self.background, None)
                          for j in range(LABEL_SIZE[1]))]
        return columns[-1] - columns[0] + 1 if columns else 0


def Describe(cells):
    if not cells:
        return "an empty playfield"
    return ", ".join(f"({x},{y}):{'?' if t is None else t}" for (x, y), t in sorted(cells.items()))


def PieceOf(cells):
    """The four cells of one palette type as (type, frozenset of cells), or a reason why the cells
    are not that."""
    types = set(cells.values())
    if len(cells) != 4:
        return None, f"{len(cells)} cells instead of 4: {Describe(cells)}"
    if len(types) != 1 or None in types:
        return None, f"cells without one palette type's ring and fill: {Describe(cells)}"
    return (types.pop(), frozenset(cells)), None


def Shifted(cells, dx, dy):
    return frozenset((x + dx, y + dy) for x, y in cells)


def SpawnedAt(kind, cells):
    """The base column a new piece of that type spawned at, or None when the cells are not its
    spawn shape in the rows a new piece is drawn in (its top cell in row 2)."""
    left, top = min(x for x, _ in cells), min(y for _, y in cells)
    if top != 2 or Shifted(SPAWN_SHAPES[kind], left, 1) != frozenset(cells):
        return None
    return left


def OrderedCells(kind, cells):
    """The piece's cells in spawn order, from the shape seen on screen before any turn."""
    left, top = min(x for x, _ in cells), min(y for _, y in cells)
    ordered = [(left + dx, top - 1 + row) for dx, row in SPAWN_ORDER[kind]]
    if set(ordered) != set(cells):
        raise StepFailed(f"a new piece of type {kind} does not have its spawn shape: "
                         f"{sorted(cells)}")
    return ordered
