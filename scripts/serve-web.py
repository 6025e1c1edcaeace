#!/usr/bin/env python3
"""Serves the web build folder (build-web/ by default) over HTTP, and nothing outside it.

    scripts/serve-web.py [--dir build-web] [--port 8080] [--lan] [--quiet] [--isolated]

Listens on 127.0.0.1 unless --lan is given, which listens on every interface so that a phone on the
same network can open the game. --port 0 takes a free port. The address is printed on the first line
of standard output ("serving DIR at http://HOST:PORT/"), then one line per request on standard error
unless --quiet. --isolated makes the pages cross-origin isolated (Cross-Origin-Opener-Policy and
Cross-Origin-Embedder-Policy headers), which gives them a finer clock: for measurements.
"""
import argparse
import functools
import http.server
import os
import socket
import subprocess
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {"": "application/octet-stream", **TYPES}
    quiet = False
    isolated = False

    def __init__(self, *args, directory, **kwargs):
        self.root = os.path.realpath(directory)
        super().__init__(*args, directory=self.root, **kwargs)

    def inside_root(self, path):
        real = os.path.realpath(path)
        return real == self.root or real.startswith(self.root + os.sep)

    def send_head(self):
        raw = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if "\x00" in raw or any(part == ".." for part in raw.replace("\\", "/").split("/")):
            self.send_error(400, "a path outside the served folder")
            return None
        path = self.translate_path(self.path)
        if not self.inside_root(path):
            self.send_error(403, "a path outside the served folder")
            return None
        if os.path.isdir(path):
            index = os.path.join(path, "index.html")
            if not os.path.isfile(index):
                self.send_error(404, "no listing of folders")
                return None
        return super().send_head()

    def list_directory(self, path):
        self.send_error(404, "no listing of folders")
        return None

    def end_headers(self):
        # Everything is revalidated; the service worker keeps what is needed offline.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        if self.path.split("?")[0].endswith("sw.js"):
            self.send_header("Service-Worker-Allowed", "/")
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def lan_addresses():
    """The machine's own IPv4 addresses, read from its interfaces (nothing is sent anywhere)."""
    found = []
    try:
        out = subprocess.run(["ip", "-4", "-o", "addr", "show", "scope", "global"], capture_output=True,
                             text=True, timeout=5).stdout
        for line in out.splitlines():
            fields = line.split()
            if "inet" in fields:
                found.append(fields[fields.index("inet") + 1].split("/")[0])
    except (OSError, subprocess.SubprocessError):
        pass
    if not found:
        try:
            for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
                if not info[4][0].startswith("127."):
                    found.append(info[4][0])
        except OSError:
            pass
    return sorted(set(found))


def main(argv=None):
    parser = argparse.ArgumentParser(description="Serve the web build folder.")
    parser.add_argument("--dir", default=os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                                      "build-web"),
                        help="the folder to serve (default: build-web/ of the repository)")
    parser.add_argument("--port", type=int, default=8080, help="TCP port, 0 for a free one (default: 8080)")
    parser.add_argument("--lan", action="store_true",
                        help="listen on every interface, for a phone on the same network (default: 127.0.0.1 only)")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    parser.add_argument("--isolated", action="store_true",
                        help="cross-origin isolated pages (a finer clock in the page, for measurements)")
    args = parser.parse_args(argv)

    if not 0 <= args.port <= 65535:
        parser.error(f"--port: {args.port} is not a port number (0..65535)")
    root = os.path.realpath(args.dir)
    if not os.path.isfile(os.path.join(root, "index.html")):
        print(f"serve-web: {args.dir} has no index.html: build it first (scripts/build-web.sh)", file=sys.stderr)
        return 1

    host = "0.0.0.0" if args.lan else "127.0.0.1"
    Handler.quiet = args.quiet
    Handler.isolated = args.isolated
    try:
        server = http.server.ThreadingHTTPServer((host, args.port), functools.partial(Handler, directory=root))
    except OSError as e:
        print(f"serve-web: cannot listen on {host}:{args.port}: {e.strerror}", file=sys.stderr)
        return 1
    port = server.server_address[1]
    print(f"serving {root} at http://127.0.0.1:{port}/", flush=True)
    if args.lan:
        for address in lan_addresses():
            print(f"  on this network: http://{address}:{port}/", flush=True)
        print("  (a phone plays over plain http, but installs the app and plays offline only from https"
              " or 127.0.0.1)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
