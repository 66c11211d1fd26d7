#!/usr/bin/env python3
"""Fails (exit 1) while the look still carries a placeholder picture:

    check_art.py ICON_MANIFEST LOOK_DIR
    check_art.py --self-test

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


def self_test():
    """The check finds a colour row and a plain-colour picture, and passes a clean tree."""
    import tempfile
    with tempfile.TemporaryDirectory() as d:
        manifest = os.path.join(d, "icons.txt")
        src = os.path.join(d, "srce")
        os.makedirs(src)
        with open(manifest, "w") as f:
            f.write("# header colour:000000\nICON_A 0 0 4 4 png:a.png\nICON_B 0 0 4 4 same:ICON_A\n"
                    "ICON_C 0 0 0 0 absent\n")
        with open(os.path.join(src, "a.cpp"), "w") as f:
            f.write("const u8* p = kPicture.b;\n")
        assert manifest_findings(manifest) == [] and source_findings(d) == [], "a clean tree passes"
        with open(manifest, "a") as f:
            f.write("ICON_D 0 0 4 4 colour:102030\n")
        with open(os.path.join(src, "b.h"), "w") as f:
            f.write("auto q = lk9_Solid<4, 4, 0x1234>.b;\n")
        m, s = manifest_findings(manifest), source_findings(d)
        assert len(m) == 1 and "ICON_D" in m[0], m
        assert len(s) == 1 and s[0].endswith("lk9_Solid<4, 4, 0x1234>.b;"), s
    print("check_art self test: 2 passed, 0 failed")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = manifest_findings(sys.argv[1]) + source_findings(sys.argv[2])
    for f in found:
        print("placeholder picture: " + f, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
