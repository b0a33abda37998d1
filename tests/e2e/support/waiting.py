# SPDX-License-Identifier: GPL-3.0-or-later
"""The one deadline loop: every wait of the support and the tests asks a condition until it
holds or time runs out, so that a bound is always said in the failure, never slept away."""
import time

from .steps import StepFailed


def WaitUntil(what, condition, timeout, poll_s=0.02, alive=None):
    """Asks condition() until it gives something true and returns that; alive() (a game's
    CheckAlive, say) is asked between tries so that a test does not wait on the dead. Fails with
    "waited TIMEOUT s for WHAT" once the time is up; what may be a callable that says more."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if alive is not None:
            alive()
        if time.monotonic() > deadline:
            said = what() if callable(what) else what
            raise StepFailed(f"waited {timeout} s for {said}")
        time.sleep(poll_s)
