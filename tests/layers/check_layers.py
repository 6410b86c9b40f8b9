#!/usr/bin/env python3
# Checks that the libraries under src/ include each other only downwards:
# every quoted #include of a file in src/ must name a header of its own
# library or of one the library stands on (the table below, the same graph
# the libraries are linked by in CMakeLists.txt, taken transitively).
# A sideways or upward include is printed as "file:line: <unit> includes
# <header> of <unit>" and the exit status is 1.
#
# Usage: check_layers.py SOURCE_DIR
import os
import re
import sys

# Each unit and the units it stands on directly.
STANDS_ON = {
    "host": [],
    "host/jni": ["host"],
    "host/testing": ["host"],
    "framework": ["host"],
    "data": ["framework"],
    "platform": ["framework", "host/jni"],
    "ui": ["data", "framework", "platform"],  # the UI manager
    "gameplay": ["data", "framework", "ui"],
    "ui/panel": ["ui"],
    "game": ["ui/panel", "gameplay", "platform", "data"],
    "autoplay": ["game"],
    "app": ["game", "host"],  # the game session the front ends share
    "app/crash": ["host"],
    "app/programs": ["app", "app/crash", "autoplay", "backend"],
    "backend": ["host"],
    "web_front": ["app", "autoplay"],
    "web": ["web_front", "game", "host"],
    "tools": ["game", "host"],  # the asset programs (the sounds come from the game's own list)
}

APP_PROGRAMS = {"main.cpp", "gallery_main.cpp", "cli_checks.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit_of(rel):
    """The unit a path under src/ belongs to (a file or an include's text)."""
    parts = rel.split("/")
    if parts[0] == "host":
        return "host/" + parts[1] if len(parts) > 2 and parts[1] in ("jni", "testing") else "host"
    if parts[0] == "ui":
        return "ui/panel" if len(parts) > 2 and parts[1] == "panel" else "ui"
    if parts[0] == "app":
        name = parts[-1]
        if name in APP_PROGRAMS:
            return "app/programs"
        if name.startswith("crash_report."):
            return "app/crash"
        return "app"
    return parts[0] if parts[0] in STANDS_ON else None


def below(unit):
    seen, todo = set(), list(STANDS_ON[unit])
    while todo:
        u = todo.pop()
        if u not in seen:
            seen.add(u)
            todo.extend(STANDS_ON[u])
    return seen


def main():
    src = os.path.join(sys.argv[1], "src")
    faults = 0
    for root, dirs, files in os.walk(src):
        dirs.sort()  # a fixed order of the lines
        for f in sorted(files):
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, f)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            unit = unit_of(rel)
            if unit is None:
                continue
            allowed = below(unit) | {unit}
            with open(path, encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue  # a header beside the file
                    target = unit_of(m.group(1))
                    if target is None or not os.path.exists(os.path.join(src, m.group(1))):
                        continue  # not a header of src/ (a generated or third-party one)
                    if target not in allowed:
                        print(f"src/{rel}:{number}: {unit} includes {m.group(1)} of {target}")
                        faults += 1
    if faults:
        print(f"{faults} include(s) against the layers")
        return 1
    print("the libraries include downwards only")
    return 0


if __name__ == "__main__":
    sys.exit(main())
