#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails when a file under src/ includes a header of a folder its own folder may not use.

Prints the number of includes for each pair of folders and every include against the
allowed directions. Usage: check-layers.py [SRC_DIR] (default: the src/ beside this script).
"""
import pathlib
import re
import sys

CORE = {"base", "engine", "site"}
# What each folder may include besides itself. Lower rooms never reach up: base needs nothing
# of ours, the engine only base, the site only the engine; the front ends use the core, and
# no desktop part but app itself includes app.
ALLOWED = {
    "base": set(),
    "engine": {"base"},
    "site": {"base", "engine"},
    "cli": CORE,
    "desktop": CORE,
    "bars": CORE | {"desktop"},
    "ads": CORE | {"desktop"},
    "views": CORE | {"desktop", "ads"},
    "app": CORE | {"desktop", "views", "ads", "bars"},
    # The renderer program speaks the core's protocol and nothing of the desktop program.
    "render": CORE,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z_]+)/')


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                       pathlib.Path(__file__).resolve().parent.parent / "src")
    pairs: dict[tuple[str, str], int] = {}
    wrong: list[str] = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in ALLOWED:
            wrong.append(f"{path.relative_to(src)}: folder {folder} has no place in the layers")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or match.group(1) not in ALLOWED:
                continue
            target = match.group(1)
            if target == folder:
                continue
            pairs[(folder, target)] = pairs.get((folder, target), 0) + 1
            if target not in ALLOWED[folder]:
                wrong.append(f"{path.relative_to(src)}:{number}: {folder} -> {line.strip()}")
    for (folder, target), count in sorted(pairs.items()):
        print(f"{folder} -> {target}: {count}")
    for line in wrong:
        print(f"against the layers: {line}")
    print(f"{sum(pairs.values())} includes across folders, {len(wrong)} against the layers")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
