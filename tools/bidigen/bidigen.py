#!/usr/bin/env python3
"""Writes the editor process's table of bidirectional classes (edp5bidi_table.inc).

The classes are those of the Unicode Character Database before version 3.2, read
from Python's `unicodedata.ucd_3_2_0` with the differences of the earlier data
(Mongolian free variation selectors U+180B-U+180D are BN); unassigned characters
are L. The Vietnamese tone marks and the Thai marks get the table's private class
18 instead of NSM. Output: {first, last, class} rows for every run of one class
other than L, in code order.

  python3 tools/bidigen/bidigen.py > firmware/PROT/spv/edp/srce/edp5bidi_table.inc
"""
import unicodedata

CLASSES = ["ON", "L", "R", "AN", "EN", "AL", "NSM", "CS", "ES", "ET", "BN", "S", "WS", "B", "RLO", "RLE",
           "LRO", "LRE", "PDF"]
PRE_3_2 = {c: "BN" for c in range(0x180B, 0x180E)}
MARKS = [0x0300, 0x0301, 0x0303, 0x0309, 0x0323, 0x0340, 0x0341, 0x0E3A] + list(range(0x0E47, 0x0E4F))


def bidi_class(c):
    if c in MARKS:
        return 18
    name = PRE_3_2.get(c) or unicodedata.ucd_3_2_0.bidirectional(chr(c)) or "L"
    return CLASSES.index(name)


def main():
    rows = []
    for c in range(0x10000):
        k = bidi_class(c)
        if rows and rows[-1][1] == c - 1 and rows[-1][2] == k:
            rows[-1][1] = c
        else:
            rows.append([c, c, k])
    print("// Made by tools/bidigen/bidigen.py from the Unicode Character Database before version 3.2;")
    print("// do not edit. Rows {first, last, class} of the characters whose class is not L.")
    for first, last, k in rows:
        if k != 1:
            print(f"{{0x{first:04X}, 0x{last:04X}, {k}}},")


if __name__ == "__main__":
    main()
