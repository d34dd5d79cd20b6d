#!/usr/bin/env python3
"""Reads every #include "..." under src/ and fails on an arrow that runs the
wrong way between rooms, on an include cycle between files anywhere in the
project, and on a file of the game named below the machine's API.

Usage: check_layering.py [PROJECT_ROOT]
"""
import os
import re
import sys

# Which room each file of src/ belongs to, by its path; the first match wins.
ROOMS = [
    ("program", r"app/main\.cpp$"),
    ("game", r"(app|game|gfx|ui|scores|input|sound)/"),
    ("machine api", r"platform/machine\.h$"),
    ("host api", r"platform/host\.h$"),
    ("machine", r"platform/(boot\.h$|machine/)"),
    ("devices", r"platform/devices/"),
    ("dos", r"platform/dos/"),
    ("system", r"platform/system/"),
    ("replay", r"platform/replay/"),
    ("present", r"platform/present/"),
    ("session", r"platform/sdl/(session|host_options|data_layout)\."),
    ("sdl", r"platform/sdl/"),
    ("headless", r"platform/headless/"),
    ("web", r"platform/web/"),
    ("sanitizer", r"platform/sanitizer_options\.cpp$"),
]

# The arrows allowed from each room (its own always is). The game sees the
# machine only through its API; the devices and the DOS see neither each
# other nor anything that uses them; the hosts come last.
ALLOWED = {
    "program": {"game", "machine"},
    "game": {"machine api"},
    "machine api": set(),
    "host api": set(),
    "devices": {"machine api", "host api"},
    "dos": {"machine api", "host api", "system"},
    "system": set(),
    "machine": {"devices", "dos", "machine api", "host api"},
    "replay": {"devices", "dos", "machine api", "host api"},
    "present": {"devices", "machine api"},
    "session": {"present", "replay", "devices", "dos", "machine api",
                "host api", "system"},
    "sdl": {"session", "present", "replay", "devices", "dos", "machine",
            "machine api", "host api", "system"},
    "headless": {"replay", "devices", "dos", "machine api", "host api"},
    "web": {"session", "present", "replay", "devices", "dos", "machine",
            "machine api", "host api", "system"},
    "sanitizer": set(),
}

# Files of the game that nothing below the machine's API may name: the
# program tells the machine about them at start-up.
GAME_FILES = re.compile(r"morlex\.(fnt|dsc|hsc|tmp)\b|\b\w+\.mrx\b", re.I)

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_FOLDERS = ["src", "tests", "bench", "fuzz", "packaging", "tools"]
SOURCE_ENDINGS = (".cpp", ".h", ".c")


def room_of(path_in_src):
    for room, pattern in ROOMS:
        if re.match(pattern, path_in_src):
            return room
    return None


def resolve(root, including, name):
    """The project file that an include names, or None for a system one."""
    candidates = [os.path.join(os.path.dirname(including), name)]
    candidates += [os.path.join(root, folder, name)
                   for folder in ("src", "tests")]
    for candidate in candidates:
        if os.path.isfile(candidate):
            return os.path.relpath(os.path.realpath(candidate), root)
    return None


def project_files(root):
    for folder in SOURCE_FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(directory, name), root)


def find_cycle(graph):
    """One include cycle as a list of files, or None."""
    state = {}
    for start in sorted(graph):
        if state.get(start):
            continue
        stack = [(start, iter(sorted(graph[start])))]
        path = [start]
        state[start] = "open"
        while stack:
            node, edges = stack[-1]
            child = next(edges, None)
            if child is None:
                state[node] = "done"
                stack.pop()
                path.pop()
            elif state.get(child) == "open":
                return path[path.index(child):] + [child]
            elif child not in state:
                state[child] = "open"
                stack.append((child, iter(sorted(graph.get(child, ())))))
                path.append(child)
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    graph = {}
    for path in project_files(root):
        with open(os.path.join(root, path), encoding="utf-8") as source:
            text = source.read()
        graph[path] = set()
        in_src = path.startswith("src/")
        room = room_of(path[len("src/"):]) if in_src else None
        if in_src and room is None:
            faults.append(f"{path}: in no room; add its folder to ROOMS")
        if room and room not in ("program", "game") and GAME_FILES.search(text):
            faults.append(f"{path}: names a file of the game "
                          f"({GAME_FILES.search(text).group(0)})")
        for line_number, name in (
                (text.count("\n", 0, m.start()) + 1, m.group(1))
                for m in INCLUDE.finditer(text)):
            target = resolve(root, os.path.join(root, path), name)
            if target is None:
                continue
            graph[path].add(target)
            if not in_src or not target.startswith("src/"):
                continue
            target_room = room_of(target[len("src/"):])
            if target_room != room and target_room not in ALLOWED[room]:
                faults.append(f"{path}:{line_number}: the {room} room "
                              f"includes {name} of the {target_room} room")
    cycle = find_cycle(graph)
    if cycle:
        faults.append("include cycle: " + " -> ".join(cycle))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    print(f"{len(graph)} files, every include runs the allowed way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
