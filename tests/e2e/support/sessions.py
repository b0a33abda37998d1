# SPDX-License-Identifier: GPL-3.0-or-later
"""Every display session by the name a table calls it, for the tests and benchmarks that take a
session on their command line; a new session is listed here once."""
from .gnome import GnomeSession
from .kwin import KWinSession
from .mutter_screen import MutterScreenSession
from .wayland import MutterSession, SwaySession
from .xorg import X11Session

SESSIONS = {"x11": X11Session, "sway": SwaySession, "mutter": MutterSession,
            "mutter-screen": MutterScreenSession, "kwin": KWinSession, "gnome": GnomeSession}
# The Wayland compositors the Wayland close table runs on.
WAYLAND = {name: SESSIONS[name] for name in ("sway", "mutter", "mutter-screen", "kwin")}
