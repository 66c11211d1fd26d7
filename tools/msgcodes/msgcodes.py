#!/usr/bin/env python3
"""The message families of the firmware (APPI_*, MOBI_*, MAPI_*): each message name has one
definition, in the interface header of the module that owns it, and each code one name.

  msgcodes.py check --src DIR [--pending FILE]
      fails when a message name is defined twice (a constant, an enumerator or a #define), when a
      code has two names in one family, or when the pending list (names still defined twice while
      their copies are taken out, each with its reason; it only shrinks) names one defined once.
  msgcodes.py table --src DIR --out FILE
      writes the name table of every family (code -> name), made from those definitions, as C++
      rows for the trace reader: `{0x2709, "APPI_SMS_SEND_MSG_CNF"},` in code order.
"""
import argparse
import os
import re
import sys

FAMILIES = ('APPI', 'MOBI', 'MAPI')
NAME = r'\b((?:' + '|'.join(FAMILIES) + r')_[A-Z0-9_]+)'
NUMBER = r'(0[xX][0-9A-Fa-f]+|\d+)[uU]?\b'
# `NAME = 0x2709` (an enumerator or a constant), never `NAME == ...`; `#define NAME 0x2709`.
ASSIGNED = re.compile(NAME + r'\s*=(?!=)\s*' + NUMBER)
DEFINED = re.compile(r'^\s*#\s*define\s+' + NAME + r'\s+\(?\s*' + NUMBER, re.M)


def strip_comments(text):
    """The text with its comments blanked (line numbers kept) and its string literals emptied."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


# Constants of a family that are no message code: offsets and sizes in a message's body.
NOT_A_CODE = re.compile(r'_(BODY|INDEX|OFFSET|SIZE|LEN|LENGTH)$')


def definitions(src):
    """Every definition of a message name under firmware/: (name, code, path, line). A message code
    names its provider process in the high octet, so it is 0x0100 or more."""
    found = []
    root = os.path.join(src, 'firmware')
    for d, _, files in os.walk(root):
        for f in sorted(files):
            if not f.endswith(('.h', '.cpp', '.c')):
                continue
            path = os.path.join(d, f)
            with open(path, encoding='utf-8', errors='replace') as fh:
                text = strip_comments(fh.read())
            for rx in (ASSIGNED, DEFINED):
                for m in rx.finditer(text):
                    code = int(m.group(2), 0)
                    if code < 0x100 or code > 0xFFFF or NOT_A_CODE.search(m.group(1)):
                        continue
                    line = text.count('\n', 0, m.start()) + 1
                    found.append((m.group(1), code, os.path.relpath(path, src), line))
    return sorted(found, key=lambda x: (x[2], x[3], x[0]))


def read_pending(path):
    """The names the pending list holds: `NAME  reason`, # comments."""
    names = {}
    if path and os.path.exists(path):
        with open(path) as fh:
            for no, raw in enumerate(fh, 1):
                line = raw.split('#', 1)[0].strip()
                if not line:
                    continue
                parts = line.split(None, 1)
                if len(parts) < 2:
                    sys.exit(f'{path}:{no}: "{parts[0]}" gives no reason')
                names[parts[0]] = no
    return names


def check(src, pending_path):
    defs = definitions(src)
    if not defs:
        sys.exit(f'msgcodes: no message definition found under {src}/firmware')
    pending = read_pending(pending_path)
    by_name, by_code = {}, {}
    for name, code, path, line in defs:
        by_name.setdefault(name, []).append((code, path, line))
        by_code.setdefault((name.split('_', 1)[0], code), set()).add(name)
    findings = []
    for name, where in sorted(by_name.items()):
        codes = {c for c, _, _ in where}
        if len(codes) > 1:
            places = ', '.join(f'{p}:{l} = 0x{c:04X}' for c, p, l in where)
            findings.append(f'{name} has two codes: {places}')
        elif len(where) > 1 and name not in pending:
            places = ', '.join(f'{p}:{l}' for _, p, l in where)
            findings.append(f'{name} (0x{where[0][0]:04X}) is defined {len(where)} times: {places}; '
                            'keep the one in the interface header of its owner')
    for (family, code), names in sorted(by_code.items()):
        if len(names) > 1:
            findings.append(f'0x{code:04X} has two names in {family}: {", ".join(sorted(names))}')
    for name, no in sorted(pending.items(), key=lambda x: x[1]):
        if len(by_name.get(name, [])) < 2:
            findings.append(f'{pending_path}:{no}: {name} is defined once now: take it off the list')
    for f in findings:
        print(f)
    if findings:
        sys.exit(1)
    print(f'msgcodes: {len(by_name)} message names, {len(defs)} definitions, '
          f'{len(pending)} still defined twice (pending)')


def table(src, out):
    rows = {}
    for name, code, path, _ in definitions(src):
        # The interface header's definition names the code; a copy elsewhere has the same name.
        key = (0 if '/incl/' in path else 1, name)
        if code not in rows or key < rows[code]:
            rows[code] = key
    text = ['// Made by tools/msgcodes/msgcodes.py table from the firmware\'s message definitions: do not edit.',
            '// One row per message code of the families ' + ', '.join(f + '_*' for f in FAMILIES) + '.']
    text += [f'{{0x{code:04X}, "{rows[code][1]}"}},' for code in sorted(rows)]
    data = '\n'.join(text) + '\n'
    old = None
    if os.path.exists(out):
        with open(out) as fh:
            old = fh.read()
    if old != data:
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        with open(out, 'w') as fh:
            fh.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    sub = ap.add_subparsers(dest='cmd', required=True)
    c = sub.add_parser('check')
    c.add_argument('--src', required=True)
    c.add_argument('--pending')
    t = sub.add_parser('table')
    t.add_argument('--src', required=True)
    t.add_argument('--out', required=True)
    a = ap.parse_args()
    if a.cmd == 'check':
        check(a.src, a.pending)
    else:
        table(a.src, a.out)


if __name__ == '__main__':
    main()
