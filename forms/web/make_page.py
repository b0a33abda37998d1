#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Lays out the page's static files beside the built game (quenda-stapelo.js and .wasm).

Copies the page, the pictures, readme.txt and the licence; minifies the scripts (Debian's terser)
and the style sheet; cuts Liberation Sans (SIL Open Font Licence) to the printable ASCII
characters, which is every character the game's texts use, so the page looks the same whatever
fonts the player's machine has; writes the manifest and the service worker, whose cache is named
after a hash of every file it keeps."""

import argparse
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

# Each face with the characters it is cut to: every printable ASCII character for the regular
# face; the bold one shows only the status label, the Info title and the dialogs' titles, which
# are letters, digits and a few marks.
PRINTABLE = "".join(chr(c) for c in range(0x20, 0x7F))
FONTS = {
    "sans.woff2": ("LiberationSans-Regular.ttf", PRINTABLE),
    "sans-bold.woff2": ("LiberationSans-Bold.ttf",
                        "".join(c for c in PRINTABLE if c.isalnum()) + " !.-?:"),
}
FONT_DIRS = [Path("/usr/share/fonts/truetype/liberation2"),
             Path("/usr/share/fonts/truetype/liberation")]
ICONS = ["quenda-stapelo-128.png", "quenda-stapelo-256.png", "quenda-stapelo.svg"]


def cut_font(source: Path, target: Path, characters: str) -> None:
    from fontTools import subset

    options = subset.Options()
    options.flavor = "woff2"
    options.hinting = False
    options.desubroutinize = True
    options.layout_features = ["kern"]
    options.name_IDs = [0, 1, 2, 13, 14]  # copyright, family, style and the licence
    font = subset.load_font(str(source), options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=characters)
    subsetter.subset(font)
    buffer = io.BytesIO()
    subset.save_font(font, buffer, options)
    target.write_bytes(buffer.getvalue())


def minify_scripts(files: list) -> None:
    # Debian's node modules (terser) are where Debian's node looks; another node is told.
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    script = Path(__file__).with_name("minify.cjs")
    subprocess.run(["node", str(script), *map(str, files)], check=True, env=env)


def minify_style(file: Path) -> None:
    css = file.read_text()
    licence = css.split("*/", 1)[0] + "*/\n"
    css = re.sub(r"/\*.*?\*/", "", css, flags=re.S)
    css = re.sub(r"\s+", " ", css)
    css = re.sub(r"\s*([{};:,>])\s*", r"\1", css)
    file.write_text(licence + css.replace(";}", "}").strip() + "\n")


def find_font(name: str) -> Path:
    for folder in FONT_DIRS:
        if (folder / name).is_file():
            return folder / name
    sys.exit(f"make_page: {name} not found (Debian's fonts-liberation2 has it)")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--page", type=Path, required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    web = args.source / "forms" / "web" / "page"
    page: Path = args.page
    (page / "fonts").mkdir(parents=True, exist_ok=True)
    (page / "icons").mkdir(parents=True, exist_ok=True)

    for name in ["index.html", "forms_page.js", "style.css"]:
        shutil.copyfile(web / name, page / name)
    minify_scripts([page / "forms_page.js", page / "quenda-stapelo.js"])
    minify_style(page / "style.css")
    shutil.copyfile(args.source / "assets" / "logo.png", page / "logo.png")
    shutil.copyfile(args.source / "readme.txt", page / "readme.txt")
    shutil.copyfile(args.source / "COPYING", page / "COPYING")
    for icon in ICONS:
        shutil.copyfile(args.source / "assets" / "icons" / icon, page / "icons" / icon)
    for target, (source, characters) in FONTS.items():
        cut_font(find_font(source), page / "fonts" / target, characters)
    manifest = (web / "manifest.webmanifest.in").read_text().replace("@QUENDA_APP_ID@", args.app_id)
    (page / "manifest.webmanifest").write_text(manifest)

    kept = ["./", "index.html", "forms_page.js", "style.css", "quenda-stapelo.js",
            "quenda-stapelo.wasm", "manifest.webmanifest", "logo.png", "readme.txt"]
    kept += [f"fonts/{name}" for name in FONTS] + [f"icons/{name}" for name in ICONS]
    stamp = hashlib.sha256(args.version.encode())
    for name in kept[1:]:
        stamp.update(name.encode() + b"\0" + (page / name).read_bytes())
    worker = (web / "sw.js.in").read_text()
    worker = worker.replace("@QUENDA_PAGE_STAMP@", stamp.hexdigest()[:16])
    worker = worker.replace("@QUENDA_PAGE_FILES@", ", ".join(f"'{name}'" for name in kept))
    (page / "sw.js").write_text(worker)


if __name__ == "__main__":
    main()
