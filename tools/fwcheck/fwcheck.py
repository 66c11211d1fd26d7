#!/usr/bin/env python3
"""Checks of the firmware's module boundaries, read from the tree itself.

  fwcheck.py includes   [--src DIR]   every header a module's files include comes from the module
                                      itself, from a module its CMakeLists names, or from outside
                                      the firmware (system and third-party headers)
  fwcheck.py prototypes [--src DIR]   no .cpp declares at file scope a function or variable that
                                      another file defines: such a declaration belongs in the
                                      owner's header (srce/ inside the module, incl/ for others)

The modules, their USES and PUBLIC_USES and their include directories come from the
handset_module(NAME USES ... PUBLIC_USES ...) calls of firmware/**/CMakeLists.txt (see
cmake/Handset.cmake): a module's sources see its srce/, its incl/, the incl/ of every module
it names and the directories its CMakeLists adds with target_include_directories(fw_NAME ...);
a header of its incl/ is compiled by its users too, so it may only include its own module's
and its PUBLIC_USES' headers. A named module's PUBLIC_USES come along (transitively), as CMake
passes them on: the basic types of rtke reach every module that names the kernel. "hw" is the board's hardware-access header (board_hw).

Exit status 0 when the tree passes, 1 with one line per finding otherwise, 2 when the tree
could not be read (no module or no include found: the check never passes on nothing).
"""
import argparse
import os
import re
import sys

SOURCE_EXT = ('.cpp', '.c', '.cc')
HEADER_EXT = ('.h', '.hpp', '.inc')


class Module:
    def __init__(self, name, directory, uses, public_uses):
        self.name = name
        self.dir = directory
        self.uses = set(uses)
        self.public_uses = set(public_uses)
        self.extra_dirs = []  # target_include_directories(fw_NAME ...) in the source tree

    @property
    def incl(self):
        return os.path.join(self.dir, 'incl')

    @property
    def srce(self):
        return os.path.join(self.dir, 'srce')


def fail(msg):
    print(f'fwcheck: {msg}', file=sys.stderr)
    sys.exit(2)


def read_modules(src):
    """Every handset_module() call below firmware/, with its include directories."""
    mods = {}
    fw = os.path.join(src, 'firmware')
    for root, _, files in os.walk(fw):
        if 'CMakeLists.txt' not in files:
            continue
        path = os.path.join(root, 'CMakeLists.txt')
        text = re.sub(r'#[^\n]*', '', open(path, encoding='utf-8').read())
        for m in re.finditer(r'\bhandset_module\s*\(([^)]*)\)', text):
            words = m.group(1).split()
            if not words:
                fail(f'{path}: handset_module() without a name')
            if any('$' in w for w in words):
                fail(f'{path}: handset_module() with a variable cannot be checked: {m.group(0)}')
            name, lists, key = words[0], {'USES': [], 'PUBLIC_USES': []}, None
            for w in words[1:]:
                if w in lists:
                    key = w
                elif key is None:
                    fail(f'{path}: unexpected word "{w}" in handset_module({name} ...)')
                else:
                    lists[key].append(w)
            if name in mods:
                fail(f'{path}: module {name} defined twice')
            mods[name] = Module(name, root, lists['USES'], lists['PUBLIC_USES'])
        for m in re.finditer(r'\btarget_include_directories\s*\(\s*fw_(\w+)\s+([^)]*)\)', text):
            mod = mods.get(m.group(1))
            if mod is None or mod.dir != root:
                fail(f'{path}: include directories of fw_{m.group(1)}, a module of another directory')
            for w in m.group(2).split():
                if w in ('PRIVATE', 'PUBLIC', 'INTERFACE', 'BEFORE', 'AFTER', 'SYSTEM'):
                    continue
                var = re.fullmatch(r'\$\{(_\w+)\}', w)  # a variable of this file
                if var:
                    v = re.search(r'\bset\(\s*' + var.group(1) + r'\s+(\S+)\s*\)', text)
                    w = v.group(1) if v else w
                if w.startswith('${CMAKE_CURRENT_SOURCE_DIR}'):
                    mod.extra_dirs.append(os.path.normpath(root + w[len('${CMAKE_CURRENT_SOURCE_DIR}'):]))
                elif not w.startswith(('${CMAKE_CURRENT_BINARY_DIR}', '${CMAKE_BINARY_DIR}')):
                    fail(f'{path}: include directory {w} of fw_{mod.name} cannot be checked')
                # A build-tree directory holds generated files: outside the modules, like system headers.
    if not mods:
        fail(f'no handset_module() found below {fw}')
    for mod in mods.values():
        for u in sorted(mod.uses | mod.public_uses):
            if u != 'hw' and u not in mods:
                fail(f'module {mod.name} names unknown module {u}')
    return mods


def board_hw_dirs(src):
    """The include directories of the board's hardware-access header (target board_hw)."""
    path = os.path.join(src, 'board', 'CMakeLists.txt')
    if not os.path.exists(path):
        return []
    text = open(path, encoding='utf-8').read()
    dirs = []
    for m in re.finditer(r'\btarget_include_directories\s*\(\s*board_hw\s+([^)]*)\)', text):
        for w in m.group(1).split():
            if w.startswith('${CMAKE_CURRENT_SOURCE_DIR}'):
                dirs.append(os.path.normpath(os.path.dirname(path) + w[len('${CMAKE_CURRENT_SOURCE_DIR}'):]))
    return dirs


INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def module_of(path, mods):
    """(module, area) of a file below a module's directory; area is incl, srce or stub."""
    best = None
    for mod in mods.values():
        d = mod.dir + os.sep
        if path.startswith(d) and (best is None or len(mod.dir) > len(best.dir)):
            best = mod
    if best is None:
        return None, None
    rel = os.path.relpath(path, best.dir).split(os.sep)
    return best, rel[0]


def check_includes(src, allow=()):
    mods = read_modules(src)
    hw_dirs = board_hw_dirs(src)
    # Who provides each include name: (module name, directory) pairs.
    providers = {}

    def provide(directory, owner):
        for root, _, files in os.walk(directory):
            for f in files:
                if f.endswith(HEADER_EXT):
                    rel = os.path.relpath(os.path.join(root, f), directory).replace(os.sep, '/')
                    providers.setdefault(rel, set()).add(owner)

    for mod in mods.values():
        if os.path.isdir(mod.incl):
            provide(mod.incl, mod.name)
    for d in hw_dirs:
        provide(d, 'hw')
    public = providers
    providers = {}
    for mod in mods.values():
        if os.path.isdir(mod.srce):
            provide(mod.srce, mod.name)
    private, providers = providers, public

    findings, seen, used = [], 0, set()
    for mod in sorted(mods.values(), key=lambda m: m.name):
        for area in ('incl', 'srce', 'stub'):
            top = os.path.join(mod.dir, area)
            for root, _, files in os.walk(top):
                for f in sorted(files):
                    if not f.endswith(SOURCE_EXT + HEADER_EXT):
                        continue
                    path = os.path.join(root, f)
                    text = open(path, encoding='utf-8', errors='replace').read()
                    for m in INCLUDE_RE.finditer(text):
                        seen += 1
                        line = text.count('\n', 0, m.start()) + 1
                        why = judge(mod, area, path, m.group(1), m.group(2), mods, providers, private)
                        key = f'{os.path.relpath(path, src)}:{m.group(2)}'
                        if why and key in allow:
                            used.add(key)
                        elif why:
                            findings.append(f'{os.path.relpath(path, src)}:{line}: #include {m.group(1)}'
                                            f'{m.group(2)}{">" if m.group(1) == "<" else chr(34)}: {why}')
    if seen == 0:
        fail('no #include found in any module')
    # An allowance that no longer matches a finding is stale: it goes with what it allowed.
    findings += [f'{a}: allowed but no longer found: drop the allowance' for a in sorted(set(allow) - used)]
    for f in findings:
        print(f)
    print(f'fwcheck includes: {len(mods)} modules, {seen} includes, {len(used)} allowed, {len(findings)} findings')
    return 1 if findings else 0


def visible(named, mods):
    """The modules whose headers a module naming `named` sees: those, and what their public
    headers bring along (their PUBLIC_USES, transitively), as CMake passes them on."""
    seen, todo = set(), list(named)
    while todo:
        n = todo.pop()
        if n in seen:
            continue
        seen.add(n)
        m = mods.get(n)
        if m is not None:
            todo.extend(m.public_uses)
    return seen


def judge(mod, area, path, kind, name, mods, providers, private):
    """None when the include is allowed, else the reason."""
    own_dirs = [mod.incl] + ([mod.srce] if area == 'srce' else []) + (mod.extra_dirs if area != 'incl' else [])
    if kind == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
        if os.path.isfile(beside):
            owner, where = module_of(beside, mods)
            if owner is None:
                return f'reaches out of the firmware modules ({beside})'
            if owner is not mod:
                return f'reaches into {where}/ of module {owner.name}'
            if area == 'incl' and where != 'incl':
                return f'a public header includes {where}/ of its own module'
            return None
    for d in own_dirs:
        if os.path.isfile(os.path.join(d, name)):
            return None
    owners = providers.get(name)
    if not owners:
        if name in private:
            return f'is a private header (srce/) of {", ".join(sorted(private[name]))}'
        return None  # outside the firmware: system, third-party or generated header
    named = set(mod.public_uses) if area == 'incl' else set(mod.uses) | set(mod.public_uses)
    allowed = visible(named, mods)
    if owners & allowed:
        return None
    listed = 'PUBLIC_USES' if area == 'incl' else 'USES or PUBLIC_USES'
    return f'comes from {", ".join(sorted(owners))}, which module {mod.name} does not name in its {listed}'


# ---- File-scope prototypes ------------------------------------------------------------------------


def strip_code(text):
    """The text without comments, string and character literals and preprocessor lines (with their
    continuations); line breaks are kept so that offsets give line numbers."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
            continue
        if text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
            continue
        if c in '"\'':
            # A raw string R"d(...)d".
            if c == '"' and i > 0 and text[i - 1] == 'R':
                m = re.match(r'"([^(\s]*)\(', text[i:])
                if m:
                    end = text.find(')' + m.group(1) + '"', i)
                    end = n if end < 0 else end + len(m.group(1)) + 2
                    out.append('""' + '\n' * text.count('\n', i, end))
                    i = end
                    continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    lines = ''.join(out).split('\n')
    cont = False
    for k, l in enumerate(lines):
        if cont or l.lstrip().startswith('#'):
            cont = l.endswith('\\')
            lines[k] = ''
    return '\n'.join(lines)


NOT_DECL = re.compile(r'^(using|typedef|static_assert|template|struct|class|enum|union|friend|namespace|return)\b')
FUNC_RE = re.compile(r'^(?P<head>.*?)\b(?P<name>[A-Za-z_]\w*)\s*\((?P<params>.*)\)\s*(?:const\s*)?(?:noexcept\s*)?$', re.S)


def file_scope(text):
    """(kind, offset, text) of the file-scope statements and block heads, and of the extern
    declarations inside bodies; kind is 'stmt' or 'block'. Named namespaces and extern "C" blocks
    are file scope; anonymous namespaces are not (what they declare is the file's own)."""
    items, stack, start, depth = [], [], 0, 0
    for i, c in enumerate(text):
        if c in '([':
            depth += 1
        elif c in ')]':
            depth -= 1
        elif depth:
            continue
        elif c == '{':
            head = text[start:i].strip()
            at_file = all(s == 'T' for s in stack)
            if at_file and (re.match(r'^(inline\s+)?namespace\s+[\w:]+$', head) or head == 'extern ""'):
                stack.append('T')
            else:
                if at_file and head:
                    items.append(('block', start, head))
                stack.append('O')
            start = i + 1
        elif c == '}':
            if stack:
                stack.pop()
            start = i + 1
        elif c == ';':
            stmt = text[start:i].strip()
            if all(s == 'T' for s in stack):
                items.append(('stmt', start, stmt))
            elif stmt.startswith('extern'):
                items.append(('stmt', start, stmt))  # a declaration of another file's inside a body
            start = i + 1
    return items


def split_top(s, sep=','):
    parts, depth, cur = [], 0, []
    for c in s:
        if c in '([{<':
            depth += 1
        elif c in ')]}>':
            depth -= 1
        if c == sep and depth == 0:
            parts.append(''.join(cur))
            cur = []
        else:
            cur.append(c)
    parts.append(''.join(cur))
    return parts


def declared(stmt):
    """(kind, names) of a file-scope statement that declares without defining: 'function' for a
    prototype, 'variable' for an extern variable; None for anything else."""
    s = ' '.join(stmt.split())
    if not s or NOT_DECL.match(s):
        return None
    if s.startswith('extern') and '=' not in s:
        body = re.sub(r'^extern\s*(""\s*)?', '', s)
        m = FUNC_RE.match(body)
        if m and m.group('head').strip() and '[' not in m.group('name'):
            return 'function', [m.group('name')]
        names = []
        for d in split_top(body):
            d = re.sub(r'\[.*$', '', d).strip()
            m = re.search(r'([A-Za-z_]\w*)\s*$', d)
            if m:
                names.append(m.group(1))
        return 'variable', names
    if re.match(r'^(static|constexpr)\b', s):
        return None  # file-local
    m = FUNC_RE.match(s)
    if not m or '=' in m.group('head') or not m.group('head').strip():
        return None
    head = m.group('head').strip()
    if head.endswith(('return', 'new', 'delete', 'throw', 'case')) or re.search(r'[^\w\s:*&<>,]', head):
        return None
    return 'function', [m.group('name')]


def defined(items):
    """Names the file defines at file scope: functions with a body, variables without extern."""
    names = set()
    for kind, _, text in items:
        s = ' '.join(text.split())
        if kind == 'block':
            m = FUNC_RE.match(re.sub(r'\s*:[^:].*$', '', s)) if '(' in s else None
            if m:
                names.add(m.group('name'))
            m = re.search(r'([A-Za-z_]\w*)\s*(\[[^\]]*\])*\s*=?\s*$', s)
            if m:
                names.add(m.group(1))
        elif not s.startswith('extern') or '=' in s:
            for d in split_top(s):
                m = re.match(r'^[^=(]*?([A-Za-z_]\w*)\s*(\[[^\]]*\])*\s*(=|\{|$)', d.strip())
                if m:
                    names.add(m.group(1))
    return names


def check_prototypes(src):
    fw = os.path.join(src, 'firmware')
    findings, files = [], 0
    for root, _, fs in os.walk(fw):
        for f in sorted(fs):
            if not f.endswith(SOURCE_EXT):
                continue
            files += 1
            path = os.path.join(root, f)
            text = strip_code(open(path, encoding='utf-8', errors='replace').read())
            items = file_scope(text)
            own = defined(items)
            for kind, start, stmt in items:
                if kind != 'stmt':
                    continue
                d = declared(stmt)
                if not d:
                    continue
                what, names = d
                for name in names:
                    if name in own:
                        continue  # a forward declaration of the file's own
                    lead = len(text[start:]) - len(text[start:].lstrip())
                    line = text.count('\n', 0, start + lead) + 1
                    findings.append(f'{os.path.relpath(path, src)}:{line}: {what} {name} declared here but defined '
                                    'elsewhere: declare it in the header of the module that defines it')
    if files == 0:
        fail(f'no source file found below {fw}')
    for f in findings:
        print(f)
    print(f'fwcheck prototypes: {files} files, {len(findings)} findings')
    return 1 if findings else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('check', choices=('includes', 'prototypes'))
    ap.add_argument('--src', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
    ap.add_argument('--allow', action='append', default=[], metavar='FILE:INCLUDE',
                    help='includes: accept this include of this file (relative to --src) for now')
    a = ap.parse_args()
    src = os.path.normpath(os.path.abspath(a.src))
    sys.exit(check_includes(src, set(a.allow)) if a.check == 'includes' else check_prototypes(src))


if __name__ == '__main__':
    main()
