#!/usr/bin/env python3
"""Writes the predictive-text host's table of GSM replacements (edp6t9gsm.inc): for the Latin,
Greek and a few symbol characters outside the GSM 03.38 default alphabet, the nearest character
of that alphabet (accents dropped by the Unicode canonical decomposition, small Greek letters as
capitals or their Latin look-alikes). Usage: gsmfold.py OUT.inc"""
import sys
import unicodedata

# GSM 03.38 default alphabet (the basic table, without the extension table).
GSM = set("@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
          "¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà")
GREEK_LOOKALIKE = {"Α": "A", "Β": "B", "Ε": "E", "Ζ": "Z", "Η": "H", "Ι": "I", "Κ": "K", "Μ": "M",
                   "Ν": "N", "Ο": "O", "Ρ": "P", "Τ": "T", "Υ": "Y", "Χ": "X"}
# Letters without a decomposition, and symbols.
EXTRA = {"Đ": "D", "đ": "d", "Ħ": "H", "ħ": "h", "ı": "i", "Ł": "L", "ł": "l", "Ŧ": "T", "ŧ": "t",
         "Œ": "O", "œ": "o", "ĸ": "k", "ſ": "s", "Ð": "D", "ð": "d", "ƒ": "f", "ς": "Σ",
         "«": "<", "»": ">", "÷": "/", "`": "'", "´": "'", "‘": "'", "’": "'", "‚": "'",
         "“": '"', "”": '"', "„": '"', "–": "-", "—": "-", "·": ".", "×": "x", "¹": "1", "²": "2",
         "³": "3", "ª": "a", "º": "o"}


def fold(c):
    if c in EXTRA:
        return EXTRA[c]
    base = unicodedata.normalize("NFD", c)[0]
    if "GREEK" in unicodedata.name(c, ""):
        cap = base.upper()
        if cap in GSM:
            return cap
        return GREEK_LOOKALIKE.get(cap)
    if base != c and base in GSM:
        return base
    return None


rows = []
for cp in list(range(0x60, 0x61)) + list(range(0xA0, 0x250)) + list(range(0x370, 0x400)) + \
        [0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x20AC]:
    c = chr(cp)
    if c in GSM:
        continue
    r = fold(c)
    if r is not None and r in GSM:
        rows.append((cp, ord(r)))
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("// Made by tools/gsmfold/gsmfold.py from Python's unicodedata: {Unicode, GSM replacement},\n")
    f.write("// sorted by the Unicode value.\n")
    for a, b in rows:
        f.write("    {0x%04X, 0x%04X},\n" % (a, b))
