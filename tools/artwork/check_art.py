#!/usr/bin/env python3
"""Fails (exit 1) while the look still carries a placeholder picture:

    check_art.py ICON_MANIFEST LOOK_DIR

- a row of the icon manifest whose source is not a drawing (png:FILE), another
  row's picture (same:NAME) or absent (a plain colour, `colour:RRGGBB`, among them);
- a plain-colour picture made in the look's sources (`lk9_Solid`).
Each finding is printed as FILE:LINE: TEXT.
"""
import os
import re
import sys

PLACEHOLDER = re.compile(r"\blk9_Solid\b|\blk9_MakeSolid\b")


def manifest_findings(path):
    found = []
    with open(path) as f:
        for n, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split()
            src = fields[5] if len(fields) >= 6 else ""
            if not (src.startswith("png:") or src.startswith("same:") or src == "absent"):
                found.append("%s:%d: %s" % (path, n, line.strip()))
    return found


def source_findings(root):
    found = []
    for d, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            p = os.path.join(d, name)
            with open(p, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    if PLACEHOLDER.search(line):
                        found.append("%s:%d: %s" % (p, n, line.strip()))
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = manifest_findings(sys.argv[1]) + source_findings(sys.argv[2])
    for f in found:
        print("placeholder picture: " + f, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
