# SPDX-License-Identifier: GPL-3.0-or-later
"""The tools the sessions run: one rule for what is missing, one way to run a tool and read its
answer, and Unavailable, the one exception for a session that cannot be had on this machine."""
import shutil
import subprocess

from .steps import StepFailed

COMMAND_TIMEOUT_S = 30


class Unavailable(Exception):
    """What the test needs cannot be had here (a tool, a module, an account to run as): the test
    is skipped, or failed where every display test must run (steps.SkipOrFail)."""


def Missing(tools=(), modules=()):
    """Why this machine cannot run the tools and Python modules named, or None when it can."""
    for tool in tools:
        if shutil.which(tool) is None:
            return f"{tool} is missing; scripts/setup.sh installs it"
    for module in modules:
        try:
            __import__(module)
        except ImportError:
            return (f"the Python module {module} is missing for this Python; scripts/setup.sh "
                    "installs it")
    return None


def Run(*args, env=None, timeout=COMMAND_TIMEOUT_S, check=True, **popen):
    """Runs a tool to its end and returns what it printed; a failure (with check) or a tool that
    takes longer than timeout is a StepFailed that shows its own words."""
    try:
        done = subprocess.run(list(args), env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, text=True, timeout=timeout, **popen)
    except subprocess.TimeoutExpired:
        raise StepFailed(f"'{' '.join(args)}' did not answer within {timeout} s") from None
    if check and done.returncode != 0:
        raise StepFailed(f"'{' '.join(args)}' failed: {done.stderr.strip()}")
    return done.stdout


def Succeeds(*args, env=None, timeout=COMMAND_TIMEOUT_S, **popen):
    """Whether the tool ends with status 0, its output dropped."""
    try:
        return subprocess.run(list(args), env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                              timeout=timeout, **popen).returncode == 0
    except subprocess.TimeoutExpired:
        return False
