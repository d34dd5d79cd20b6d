#!/usr/bin/env python3
"""Finishes the page's folder once its files are built, in place.

It writes down the files of this build and their SHA-256 in the service
worker (sw.js), with a version for the set, so that a new build's worker
replaces the old files as a whole; the bytes of the game's parts in
index.html, for its loading line; and beside each text or binary file a
gzip copy (and a brotli copy when the brotli tool is installed), which
static servers send to browsers that accept them.

  stamp_site.py FOLDER
"""
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

WORKER = "sw.js"
GAME_PARTS = ("morlex.js", "morlex.wasm", "morlex.data")
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest")
COPIES = (".gz", ".br")
BUILD_LINE = re.compile(r"^const kBuild = .*;$", re.MULTILINE)
PART_BYTES = re.compile(r'(<p id="loading"[^>]*\sdata-bytes=")\d*(")')


def site_files(folder):
    return sorted(
        name for name in os.listdir(folder)
        if os.path.isfile(os.path.join(folder, name))
        and not name.startswith(".") and name != WORKER
        and not name.endswith(COPIES))


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def write_if_changed(folder, name, data):
    path = os.path.join(folder, name)
    if os.path.exists(path) and read(folder, name) == data:
        return
    with open(path + ".new", "wb") as f:
        f.write(data)
    os.replace(path + ".new", path)


def stamp_page(folder):
    page = read(folder, "index.html").decode("utf-8")
    total = sum(os.path.getsize(os.path.join(folder, name))
                for name in GAME_PARTS)
    stamped, count = PART_BYTES.subn(rf"\g<1>{total}\g<2>", page)
    if count != 1:
        sys.exit("stamp_site.py: index.html has no loading line to stamp")
    write_if_changed(folder, "index.html", stamped.encode("utf-8"))


def stamp_worker(folder):
    files = {name: hashlib.sha256(read(folder, name)).hexdigest()
             for name in site_files(folder)}
    worker = read(folder, WORKER).decode("utf-8")
    if not BUILD_LINE.search(worker):
        sys.exit(f"stamp_site.py: {WORKER} has no line for the build")
    logic = BUILD_LINE.sub("", worker)
    version = hashlib.sha256(
        (json.dumps(files, sort_keys=True) + logic).encode("utf-8"))
    line = "const kBuild = " + json.dumps(
        {"version": version.hexdigest()[:16], "files": files},
        sort_keys=True) + ";"
    write_if_changed(folder, WORKER,
                     BUILD_LINE.sub(lambda _: line, worker).encode("utf-8"))


def compress(folder):
    brotli = shutil.which("brotli")
    names = [name for name in site_files(folder) + [WORKER]
             if name.endswith(COMPRESSED)]
    for name in names:
        data = read(folder, name)
        packed = gzip.compress(data, 9, mtime=0)
        if len(packed) < len(data):
            write_if_changed(folder, name + ".gz", packed)
        elif os.path.exists(os.path.join(folder, name + ".gz")):
            os.remove(os.path.join(folder, name + ".gz"))
        if brotli:
            subprocess.run([brotli, "-q", "11", "-f", "-o",
                            os.path.join(folder, name + ".br"),
                            os.path.join(folder, name)], check=True)
    # Copies of files that are gone, or that no longer get one.
    for name in os.listdir(folder):
        original, suffix = os.path.splitext(name)
        if suffix in COPIES and (original not in names or
                                 (suffix == ".br" and not brotli)):
            os.remove(os.path.join(folder, name))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: stamp_site.py FOLDER")
    folder = sys.argv[1]
    stamp_page(folder)
    stamp_worker(folder)
    compress(folder)


if __name__ == "__main__":
    main()
