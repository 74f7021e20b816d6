#!/usr/bin/env python3
"""Checks every #include of the project's sources against the layer table in README.md.

The table ("## Layers") gives each room (a folder) the rooms it may include; a room may
always include its own files. A source in a folder no row names, or an include of a room
its row does not list, is reported as FILE:LINE: what, and the check fails.

    include_directions.py [ROOT]     ROOT: the source tree (default: two folders up)
"""
import os
import re
import sys

# The folders sources are looked for in, after the including file's own folder: the include
# folders the build gives (src/ for everything, tests/ for the tests' fixtures, the tools'
# and the application's own folders for their tests and benchmarks).
SEARCH = ["src", "tests", "tests/course_fixture", "tools/coursec", "app", "bench"]
SOURCES = ("src", "app", "tools", "tests", "fuzz", "bench")
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]+)[>"]')
ROOMS = re.compile(r"`([^`]+)`")


def read_table(readme):
    """{room: set of rooms it may include}, from the README's "## Layers" table."""
    table, in_section = {}, False
    with open(readme, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if line.startswith("## "):
                in_section = line.strip() == "## Layers"
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")] if in_section and line.startswith("|") else []
            if len(cells) < 3 or set(cells[0]) <= {"-", " ", ":"} or not ROOMS.search(cells[0]):
                continue
            allowed = {r.rstrip("/") for r in ROOMS.findall(cells[-1])}
            for room in ROOMS.findall(cells[0]):
                room = room.rstrip("/")
                if room in table:
                    sys.exit(f"{readme}:{n}: room {room} has a second row in the layer table")
                table[room] = allowed
    if not table:
        sys.exit(f"{readme}: no layer table (a '## Layers' section with a table) to check the includes against")
    return table


def room_of(path, table):
    """The longest room of the table that holds `path`, or None."""
    best = None
    for room in table:
        if (path == room or path.startswith(room + "/")) and (best is None or len(room) > len(best)):
            best = room
    return best


def resolve(root, folder, quoted, name):
    """The project file an include names, relative to root, or None (a system or library header)."""
    places = ([folder] if quoted else []) + (SEARCH if quoted else ["src"])
    for place in places:
        candidate = os.path.normpath(os.path.join(place, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def check(root, table):
    faults = []
    for top in SOURCES:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            rel_folder = os.path.relpath(folder, root).replace(os.sep, "/")
            for name in sorted(files):
                if not name.endswith(SUFFIXES):
                    continue
                source = f"{rel_folder}/{name}"
                room = room_of(source, table)
                if room is None:
                    faults.append(f"{source}:1: lies in no room of the layer table in README.md")
                    continue
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(root, rel_folder, m.group(1) == '"', m.group(2))
                        if target is None:
                            continue
                        to = room_of(target, table)
                        if to is None:
                            faults.append(f"{source}:{n}: includes {target}, which lies in no room of the layer table")
                        elif to != room and to not in table[room]:
                            faults.append(f"{source}:{n}: {room} includes {to} ({target}), which the layer table does not let it")
    return faults


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    table = read_table(os.path.join(root, "README.md"))
    for room, allowed in sorted(table.items()):
        unknown = sorted(a for a in allowed if a not in table)
        if unknown:
            sys.exit(f"README.md: room {room} may include {', '.join(unknown)}, which the layer table does not name")
    faults = check(root, table)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} place(s) against the layer table in README.md")
        return 1
    print(f"every include follows the layer table ({len(table)} rooms)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
