#!/usr/bin/env python3
"""What the compiler cannot see in the project's sources. Which module may
include which is the build's business (src/CMakeLists.txt, proved by
tests/layering); this checks the rest and fails on:
  - an include circle: a file and its header (foo.cpp and foo.h, wherever
    the module keeps its headers) count as one, so a.cpp including b.h while
    b.cpp includes a.h is a circle as much as two headers that include each
    other;
  - an include spelled through a module's include/ or internal/ folder,
    which would walk round the build's scopes;
  - a file of the game named below the machine's interface (src/platform);
  - a path in a comment that names no file of the project.

Usage: check_sources.py [PROJECT_ROOT]
"""
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".h", ".c")
COMMENTED_ENDINGS = SOURCE_ENDINGS + (".cmake", ".sh", ".py", ".mjs", ".js")
COMMENTED_NAMES = ("CMakeLists.txt", "Makefile")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)
THROUGH_SCOPES = re.compile(r"(^|/)(include|internal)/")
# Files of the game that nothing below the machine's interface may name:
# the program tells the machine about them at start-up.
GAME_FILES = re.compile(r"morlex\.(fnt|dsc|hsc|tmp)\b|\b\w+\.mrx\b", re.I)
# A module's header, wherever it lies, pairs with the .cpp of its name in
# the module's folder.
MODULE_HEADER = re.compile(r"(src/platform/[^/]+)/(?:include|internal)/.*?([^/]+)$")

# A file's name as a comment gives it: a word with one of the project's
# endings, perhaps with folders before it.
NAMED_PATH = re.compile(
    r"(?<![\w./-])((?:[\w-]+/)*[\w-]+\.(?:cpp|h|py|sh|cmake|md|mjs|js|html))(?![\w/-])")
# Words that look like files but name none of ours: the runtime, and the
# page's script, which the browser build writes.
NOT_FILES = {"Node.js", "morlex.js"}
LINE_COMMENT = {
    ".cpp": "//", ".h": "//", ".c": "//", ".mjs": "//", ".js": "//",
    ".cmake": "#", ".sh": "#", ".py": "#", "CMakeLists.txt": "#",
    "Makefile": "#",
}


# What a checkout holds besides its own files: builds, the browser tests'
# packages, what a package build leaves.
NOT_OURS = re.compile(r"(^|/)(\.git|build[^/]*|obj-[^/]*|node_modules|"
                      r"\.debhelper)$|^debian/(morlex|tmp)$")


def project_files(root):
    """The project's files, as paths from `root`; a copy of the checkout
    without its Git history (the package's build) does as well."""
    found = []
    for directory, folders, names in os.walk(root):
        relative = os.path.relpath(directory, root)
        folders[:] = sorted(folder for folder in folders if not NOT_OURS.search(
            os.path.normpath(os.path.join(relative, folder))))
        found += [os.path.normpath(os.path.join(relative, name))
                  for name in sorted(names)]
    return found


def include_roots(root):
    """The folders that the build puts on include paths, first to last."""
    roots = [os.path.join(root, "src"), os.path.join(root, "tests")]
    platform = os.path.join(root, "src", "platform")
    for module in sorted(os.listdir(platform)) if os.path.isdir(platform) else []:
        for kind in ("include", "internal"):
            folder = os.path.join(platform, module, kind)
            if os.path.isdir(folder):
                roots.append(folder)
    return roots


def resolve(root, roots, including, name):
    """The project file that an include names, or None for a system one."""
    for folder in [os.path.dirname(os.path.join(root, including))] + roots:
        candidate = os.path.join(folder, name)
        if os.path.isfile(candidate):
            return os.path.relpath(os.path.realpath(candidate), root)
    return None


def unit_of(path):
    """A file and its header as one: the path without its ending."""
    stem = os.path.splitext(path)[0]
    header = MODULE_HEADER.match(stem)
    return f"{header.group(1)}/{header.group(2)}" if header else stem


def find_circles(graph):
    """One circle of includes for each group of units that include each
    other round, as lists of units."""
    circles = []
    seen = set()
    for start in sorted(graph):
        if start in seen:
            continue
        circle = find_circle(graph, start, seen)
        if circle:
            circles.append(circle)
            seen.update(reach(graph, circle[0]) & reach_back(graph, circle[0]))
        seen.add(start)
    return circles


def reach(graph, start):
    found, todo = {start}, [start]
    while todo:
        for child in graph.get(todo.pop(), ()):
            if child not in found:
                found.add(child)
                todo.append(child)
    return found


def reach_back(graph, start):
    back = {}
    for node, children in graph.items():
        for child in children:
            back.setdefault(child, set()).add(node)
    return reach(back, start)


def find_circle(graph, start, done):
    """A circle of includes reached from `start` but not through `done`, or
    None."""
    state = dict.fromkeys(done, "done")
    state[start] = "open"
    stack = [(start, iter(sorted(graph.get(start, ()))))]
    path = [start]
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


def comments(path, text):
    """The text of the comments of a file, line by line, as (line, text)."""
    ending = os.path.basename(path) if os.path.basename(path) in LINE_COMMENT \
        else os.path.splitext(path)[1]
    marker = LINE_COMMENT[ending]
    in_block = False
    for number, line in enumerate(text.split("\n"), 1):
        if marker == "//":
            if in_block:
                end = line.find("*/")
                yield number, line if end < 0 else line[:end]
                in_block = end < 0
                continue
            block = line.find("/*")
            at = line.find("//")
            if block >= 0 and (at < 0 or block < at) and not _in_string(line, block):
                end = line.find("*/", block + 2)
                yield number, line[block + 2:] if end < 0 else line[block + 2:end]
                in_block = end < 0
            elif at >= 0 and not _in_string(line, at):
                yield number, line[at + 2:]
        else:
            at = line.find("#")
            if at >= 0 and not _in_string(line, at, "\"'") and \
                    not line.lstrip().startswith("#!"):
                yield number, line[at + 1:]


def _in_string(line, at, quotes='"'):
    return any(line.count(quote, 0, at) % 2 == 1 for quote in quotes)


def named_file_exists(root, roots, names, path, name):
    if name in NOT_FILES:
        return True
    if "/" not in name:
        return name in names
    folders = [root, os.path.dirname(os.path.join(root, path))] + roots
    return any(os.path.exists(os.path.join(folder, name)) for folder in folders)


def check(root):
    """The faults of the checkout at `root`, one line each."""
    files = project_files(root)
    names = {os.path.basename(path) for path in files}
    roots = include_roots(root)
    # A system header that the project includes is a file as well.
    for path in files:
        if path.endswith(SOURCE_ENDINGS):
            with open(os.path.join(root, path), encoding="utf-8") as source:
                names.update(os.path.basename(name) for name in
                             SYSTEM_INCLUDE.findall(source.read()))
    faults = []
    graph = {}
    for path in files:
        base = os.path.basename(path)
        if not (path.endswith(COMMENTED_ENDINGS) or base in COMMENTED_NAMES):
            continue
        if "node_modules/" in path:
            continue
        with open(os.path.join(root, path), encoding="utf-8") as source:
            text = source.read()
        for line_number, comment in comments(path, text):
            for name in NAMED_PATH.findall(comment):
                if not named_file_exists(root, roots, names, path, name):
                    faults.append(f"{path}:{line_number}: the comment names "
                                  f"{name}, which is no file of the project")
        if not path.endswith(SOURCE_ENDINGS):
            continue
        if path.startswith("src/platform/") and GAME_FILES.search(text):
            faults.append(f"{path}: names a file of the game "
                          f"({GAME_FILES.search(text).group(0)})")
        unit = graph.setdefault(unit_of(path), set())
        for match in INCLUDE.finditer(text):
            name = match.group(1)
            line_number = text.count("\n", 0, match.start()) + 1
            if THROUGH_SCOPES.search(name):
                faults.append(f"{path}:{line_number}: {name} is spelled "
                              f"through a module's folders; include it by "
                              f"its own name and link its module")
            target = resolve(root, roots, path, name)
            if target is not None and unit_of(target) != unit_of(path):
                unit.add(unit_of(target))
    for circle in find_circles(graph):
        faults.append("include circle: " + " -> ".join(circle))
    return faults, len(graph)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    faults, units = check(root)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    print(f"{units} files and headers, no include circle, "
          "every path a comment names exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
