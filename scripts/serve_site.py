#!/usr/bin/env python3
"""Serves the page's folder on the loopback, as make web-run does.

A file with a precompressed copy beside it (NAME.br, NAME.gz) goes out as
that copy where the browser accepts its encoding. Every answer asks the
browser to check the file again before it reuses it, so that a rebuilt
folder is what the next visit gets.

  serve_site.py FOLDER [--port N] [--bind ADDRESS] [--plain] [--quiet]

Port 0 takes a free one; the line "port N" says which.
"""
import argparse
import functools
import http.server
import os
import sys

# The encodings the build writes, best first, with their copies' suffixes.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".webmanifest": "application/manifest+json",
    ".data": "application/octet-stream",
    ".html": "text/html; charset=utf-8",
    ".png": "image/png",
}


def accepted_encodings(header):
    accepted = set()
    for item in (header or "").split(","):
        name, _, params = item.strip().partition(";")
        quality = params.strip()
        if quality.startswith("q=") and float(quality[2:] or 0) == 0:
            continue
        accepted.add(name.strip().lower())
    return accepted


class Handler(http.server.SimpleHTTPRequestHandler):
    compress = True
    quiet = False
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      **TYPES}

    def send_head(self):
        self.encoding = None
        self.tag = None
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        # A date counts whole seconds, so a file rebuilt within the second
        # of its last fetch would pass as unchanged; the file's size and
        # nanosecond time tell it.
        del self.headers["If-Modified-Since"]
        copy = None
        if self.compress and os.path.isfile(path):
            accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
            for name, suffix in ENCODINGS:
                if name in accepted and os.path.isfile(path + suffix):
                    copy = (path + suffix, name)
                    break
        if os.path.isfile(path):
            stat = os.stat(copy[0] if copy else path)
            self.tag = f'"{stat.st_mtime_ns:x}-{stat.st_size:x}"'
            if self.headers.get("If-None-Match") == self.tag:
                self.send_response(304)
                self.end_headers()
                return None
        if copy:
            return self.send_copy(path, *copy)
        return super().send_head()

    def send_copy(self, original, copy, encoding):
        stat = os.stat(copy)
        source = open(copy, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(original))
        self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        return source

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        if getattr(self, "tag", None):
            self.send_header("ETag", self.tag)
        if self.compress:
            self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--plain", action="store_true",
                        help="never send a compressed copy")
    parser.add_argument("--quiet", action="store_true",
                        help="no line for each request")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.folder, "index.html")):
        sys.exit(f"serve_site.py: no index.html in {options.folder} "
                 "(make web builds the folder)")
    Handler.compress = not options.plain
    Handler.quiet = options.quiet
    handler = functools.partial(Handler, directory=options.folder)
    try:
        server = http.server.ThreadingHTTPServer(
            (options.bind, options.port), handler)
    except OSError as error:
        sys.exit(f"serve_site.py: cannot listen on {options.bind}:"
                 f"{options.port}: {error.strerror}")
    print(f"Serving {options.folder} on http://{options.bind}:"
          f"{server.server_address[1]}/ (port {server.server_address[1]})",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
