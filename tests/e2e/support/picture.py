# SPDX-License-Identifier: GPL-3.0-or-later
"""A shot of a window as RGB pixels, whatever took it (xwd on X11)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scripts"))
from xwd_to_png import read_xwd, write_png  # noqa: E402


class Picture:
    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    @classmethod
    def FromXwd(cls, path):
        return cls(*read_xwd(path))

    def Pixel(self, x, y):
        """(r, g, b), or None outside the picture."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])

    def Save(self, path):
        write_png(path, self.width, self.height, self.rows)
        return path
