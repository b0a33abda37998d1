#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Holds the pictures in docs/ to docs/pictures.txt, so that none is left behind by the look it
showed: every picture matches exactly one line there, every line matches a picture, every line's
command runs a script of the source tree that writes names of that line's kind (its name up to
the first wildcard), and every picture the README names exists. Prints what is wrong and ends
with status 1, or prints the count.

  scripts/check_docs_pictures.py [SOURCE_DIR]     (SOURCE_DIR: the tree this script is in)
"""
import fnmatch
import os
import re
import sys

PICTURE = re.compile(r"\.(png|jpe?g|gif|svg|webp)$")
README_PICTURE = re.compile(r"docs/[\w@.*-]+\.(?:png|jpe?g|gif|svg|webp)")


def Lines(path):
    """(pattern, command) of each line of the list that is neither blank nor a comment."""
    found = []
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            if line.strip() and not line.lstrip().startswith("#"):
                pattern, _, command = line.strip().partition(" ")
                found.append((pattern, command.strip()))
    return found


def Problems(top):
    docs = os.path.join(top, "docs")
    pictures = sorted(name for name in os.listdir(docs) if PICTURE.search(name))
    lines = Lines(os.path.join(docs, "pictures.txt"))
    problems = []
    for picture in pictures:
        matching = [pattern for pattern, _ in lines if fnmatch.fnmatchcase(picture, pattern)]
        if len(matching) != 1:
            problems.append(f"docs/{picture} matches {len(matching)} lines of docs/pictures.txt "
                            f"({', '.join(matching) or 'none'}), not one")
    for pattern, command in lines:
        if not any(fnmatch.fnmatchcase(picture, pattern) for picture in pictures):
            problems.append(f"docs/pictures.txt names {pattern}, which no picture in docs/ is")
        scripts = [word for word in command.split() if word.startswith("scripts/")]
        if not scripts:
            problems.append(f"docs/pictures.txt makes {pattern} with no script: {command}")
        stem = pattern.split("*")[0]
        for script in scripts:
            path = os.path.join(top, script)
            if not os.path.isfile(path):
                problems.append(f"docs/pictures.txt makes {pattern} with {script}, which is not "
                                "there")
            elif stem not in open(path, encoding="utf-8").read():
                problems.append(f"{script} writes no name like {pattern} (no {stem!r} in it)")
    with open(os.path.join(top, "README.md"), encoding="utf-8") as readme:
        for named in sorted(set(README_PICTURE.findall(readme.read()))):
            if "*" not in named and not os.path.isfile(os.path.join(top, named)):
                problems.append(f"README.md shows {named}, which is not there")
    return problems, len(pictures)


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems, count = Problems(os.path.abspath(top))
    for problem in problems:
        print(f"check-docs-pictures: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"check-docs-pictures: {count} pictures, each with the command that makes it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
