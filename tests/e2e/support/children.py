# SPDX-License-Identifier: GPL-3.0-or-later
"""Child processes tied to the test that starts them.

Each child gets PR_SET_PDEATHSIG, so the kernel ends it when the test dies however it dies (ctest's
timeout included), and its own process group, which Stop ends as a whole: a D-Bus daemon's
activated services and a shell's commands go with it. Every child started here is remembered and
stopped by StopAll, which the signal handlers of steps.Prepare and with_display.py reach through
their finally blocks.
"""
import ctypes
import os
import signal
import subprocess

_PR_SET_PDEATHSIG = 1
_children = []


def _TieToParent():
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)
    os.setpgid(0, 0)


def Spawn(args, **popen):
    """subprocess.Popen, with the child tied to this process and remembered for StopAll."""
    child = subprocess.Popen(args, preexec_fn=_TieToParent, **popen)
    _children.append(child)
    return child


def Stop(child, grace_s=5):
    """Ends the child's whole process group: SIGTERM, then SIGKILL after grace_s."""
    if child is None:
        return
    if child.poll() is None:
        _SignalGroup(child, signal.SIGTERM)
        _SignalGroup(child, signal.SIGCONT)  # a child held still (hold.py) takes it only now
        try:
            child.wait(timeout=grace_s)
        except subprocess.TimeoutExpired:
            _SignalGroup(child, signal.SIGKILL)
            child.wait()
    # What the group started and left behind (a service the bus activated) goes too.
    _SignalGroup(child, signal.SIGKILL)
    if child in _children:
        _children.remove(child)


def _SignalGroup(child, number):
    try:
        os.killpg(child.pid, number)
    except (ProcessLookupError, PermissionError):
        pass


def StopAll():
    """Stops every child still remembered, the latest first (the game before its server)."""
    for child in reversed(list(_children)):
        Stop(child)
