#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves the built page (a folder of static files) on 127.0.0.1 and prints its address.

  scripts/serve_page.py build/web/page [--port N] [--open]

Port 0, the default, takes a free one; --open opens the address in the desktop's browser, where
there is a desktop. Only this machine can reach it; the files are served as
they are, with the types browsers insist on for WebAssembly, the manifest and the fonts."""

import argparse
import functools
import http.server
import os
import shutil
import subprocess
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".webmanifest": "application/manifest+json",
    ".woff2": "font/woff2",
    ".svg": "image/svg+xml",
    ".txt": "text/plain; charset=utf-8",
    "": "text/plain; charset=utf-8",  # COPYING
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        # A new build is seen at the next load; the service worker keeps what playing offline needs.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--open", action="store_true")
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        address = f"http://127.0.0.1:{server.server_address[1]}/"
        print(f"Quenda Stapelo is at {address} (Ctrl+C stops serving it)", flush=True)
        desktop = os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")
        if args.open and desktop and shutil.which("xdg-open"):
            subprocess.Popen(["xdg-open", address], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            sys.exit(0)


if __name__ == "__main__":
    main()
