#!/usr/bin/env python3
"""Checks of the firmware's module boundaries, read from the tree itself.

  fwcheck.py includes   [--src DIR]   every header a module's files include comes from the module
                                      itself, from a module its CMakeLists names, or from outside
                                      the firmware (system and third-party headers)
  fwcheck.py prototypes [--src DIR]   no .cpp declares at file scope a function or variable that
                                      another file defines: such a declaration belongs in the
                                      owner's header (srce/ inside the module, incl/ for others)
  fwcheck.py uses       [--src DIR]   every USES is included by a source of the module, every
                                      PUBLIC_USES by a header of its incl/, and none names a higher
                                      layer unless firmware/uses-pending.txt lists the pair
                                      (configure runs it)
  fwcheck.py links --build DIR [--why] what the built objects call: no call reaches a higher layer
                                      and no group of one layer calling round about exceeds 8
                                      modules, except the pairs firmware/links.txt lists

The modules, their layers (cmake/layers.txt), their USES and PUBLIC_USES and their include
directories come from the handset_module(NAME LAYER USES ... PUBLIC_USES ...) calls of firmware/**/CMakeLists.txt (see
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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'cmake'))
from modgraph import components  # noqa: E402

SOURCE_EXT = ('.cpp', '.c', '.cc')
LAYERS = [l.split()[0] for l in open(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'cmake',
                                                  'layers.txt')) if re.match(r'[a-z]', l)]
HEADER_EXT = ('.h', '.hpp', '.inc')


class Module:
    def __init__(self, name, layer, directory, uses, public_uses):
        self.name = name
        self.layer = layer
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
            if len(words) < 2 or words[1] not in LAYERS:
                fail(f'{path}: handset_module({name} ...) names no layer (one of: {" ".join(LAYERS)})')
            for w in words[2:]:
                if w in lists:
                    key = w
                elif key is None:
                    fail(f'{path}: unexpected word "{w}" in handset_module({name} ...)')
                else:
                    lists[key].append(w)
            if name in mods:
                fail(f'{path}: module {name} defined twice')
            mods[name] = Module(name, words[1], root, lists['USES'], lists['PUBLIC_USES'])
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


# ---- USES: needed, and on the module's layer or below ----------------------------------------------

# A module on `interfaces` may name the kernel in its PUBLIC_USES: every primitive is a kernel message,
# so the contracts between the layers include the kernel's message record and process identity
# (rtkgener.h, declarations only; the kernel's code stands above the interfaces it includes).
INTERFACE_KERNEL = 'rtkgener'


def read_listed(path, what):
    """The lines 'A -> B  reason' of an allow-list: {(A, B): reason}. A line without a reason fails."""
    listed = {}
    if not os.path.exists(path):
        return listed
    for n, line in enumerate(open(path, encoding='utf-8'), 1):
        line = line.split('#', 1)[0].rstrip()
        if not line.strip():
            continue
        m = re.match(r'^\s*(\w+)\s*->\s*(\w+)\s+(\S.*)$', line)
        if not m:
            fail(f'{path}:{n}: not "MODULE -> MODULE  reason": {line.strip()}')
        listed[(m.group(1), m.group(2))] = m.group(3)
    if not listed and what:
        return listed
    return listed


def included_modules(mod, areas, providers):
    """The modules whose headers the files of the module's areas include, by the include's name."""
    found = set()
    for area in areas:
        for root, _, files in os.walk(os.path.join(mod.dir, area)):
            for f in files:
                if not f.endswith(SOURCE_EXT + HEADER_EXT + ('.def',)):
                    continue
                text = open(os.path.join(root, f), encoding='utf-8', errors='replace').read()
                for m in INCLUDE_RE.finditer(text):
                    found |= providers.get(m.group(2), set())
    return found - {mod.name}


def check_uses(src, pending_path):
    """Every USES is included by a source of the module (srce/ or stub/), every PUBLIC_USES by a header
    of its incl/; every named module stands on the module's layer or below, unless the pending list
    (firmware/uses-pending.txt) names the pair; a listed pair that is no longer upward is a finding."""
    mods = read_modules(src)
    rank = {l: i for i, l in enumerate(LAYERS)}
    providers = {}
    for mod in mods.values():
        for root, _, files in os.walk(mod.incl):
            for f in files:
                rel = os.path.relpath(os.path.join(root, f), mod.incl).replace(os.sep, '/')
                providers.setdefault(rel, set()).add(mod.name)
    for d in board_hw_dirs(src):
        for f in os.listdir(d):
            providers.setdefault(f, set()).add('hw')
    pending = read_listed(pending_path, 'uses')
    findings, used, pairs = [], set(), 0
    for mod in sorted(mods.values(), key=lambda m: m.name):
        rel = os.path.relpath(mod.dir, src)
        in_sources = included_modules(mod, ('srce', 'stub'), providers)
        in_headers = included_modules(mod, ('incl',), providers)
        for kind, named, found in (('USES', mod.uses, in_sources), ('PUBLIC_USES', mod.public_uses, in_headers)):
            for u in sorted(named - {mod.name}):
                pairs += 1
                if u not in found:
                    where = 'source (srce/, stub/)' if kind == 'USES' else 'header of its incl/'
                    findings.append(f'{rel}: {mod.name} {kind} {u}, but no {where} includes a header of {u}: '
                                    f'take it off')
                if u == 'hw':
                    continue
                if rank[mods[u].layer] <= rank[mod.layer]:
                    continue
                if kind == 'PUBLIC_USES' and mod.layer == LAYERS[0] and u == INTERFACE_KERNEL:
                    continue
                if (mod.name, u) in pending:
                    used.add((mod.name, u))
                    continue
                findings.append(f'{rel}: {mod.name} ({mod.layer}) {kind} {u}, which stands higher ({mods[u].layer}): '
                                'a module uses only its own layer and those below')
    for a, b in sorted(set(pending) - used):
        findings.append(f'{os.path.relpath(pending_path, src)}: {a} -> {b} is no upward USES any more: '
                        'take it off the list')
    for f in findings:
        print(f)
    print(f'fwcheck uses: {len(mods)} modules, {pairs} USES and PUBLIC_USES, {len(used)} upward still listed, '
          f'{len(findings)} findings')
    return 1 if findings else 0


# ---- Links: what the objects call --------------------------------------------------------------------

# The largest group of modules of one layer that call each other in a cycle (directly or round about)
# that the design accepts: protocol peers that the standards have call each other.
MAX_CALL_GROUP = 8


def module_objects(build):
    objs = {}
    for root, _, files in os.walk(os.path.join(build, 'firmware')):
        m = re.search(r'/fw_(\w+)\.dir', root)
        if m:
            objs.setdefault(m.group(1), []).extend(os.path.join(root, f) for f in files if f.endswith('.o'))
    return {k: sorted(v) for k, v in objs.items() if v}


def nm_symbols(files):
    """(defined, undefined) global symbol names of object files."""
    import subprocess
    defined_, undefined = set(), set()
    out = subprocess.run(['nm', '-g'] + files, capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        p = line.split()
        if len(p) == 3 and p[1] in 'TDBRVWuGS':
            defined_.add(p[2])
        elif len(p) == 2 and p[0] == 'U':
            undefined.add(p[1])
    return defined_, undefined


def link_edges(mods, objs):
    """{(caller, callee): symbols}: each module's undefined symbols, matched to the one module whose
    objects define them (inline and template copies defined in several modules say nothing)."""
    defs, undef = {}, {}
    for name, files in objs.items():
        d, u = nm_symbols(files)
        undef[name] = u
        for s in d:
            defs.setdefault(s, set()).add(name)
    edges = {}
    for name, us in undef.items():
        for s in us:
            owners = defs.get(s, ())
            if len(owners) == 1:
                (o,) = owners
                if o != name:
                    edges.setdefault((name, o), set()).add(s)
    return edges


def groups(nodes, edges):
    """The strongly connected groups of the call graph (the module graph's Tarjan, cmake/modgraph.py)."""
    g = {n: set() for n in nodes}
    for a, b in edges:
        g.setdefault(a, set()).add(b)
    return components(g)


def demangle(symbols):
    import subprocess
    out = subprocess.run(['c++filt'], input='\n'.join(symbols), capture_output=True, text=True).stdout
    return [re.sub(r'\(.*', '', s) for s in out.splitlines()]


def read_links(path):
    """The allow-list of the link check: ({(A, B): reason}, the largest group it accepts or None)."""
    largest = None
    lines = []
    if os.path.exists(path):
        for n, line in enumerate(open(path, encoding='utf-8'), 1):
            m = re.match(r'^\s*largest\s+(\d+)\s*(#.*)?$', line)
            if m:
                largest = int(m.group(1))
            else:
                lines.append(line)
    import tempfile
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
        f.writelines(lines)
    try:
        return read_listed(f.name, 'links'), largest
    finally:
        os.unlink(f.name)


def check_links(src, build, allow_path, why=False):
    """Each module's calls (its undefined symbols, matched to the module whose objects define them)
    reach modules of its own layer or below; modules of one layer that call each other in a cycle form
    groups of at most MAX_CALL_GROUP modules. The allow-list (firmware/links.txt) names each call to a
    higher layer and each call inside such a group, with its reason; a line `largest N` accepts groups
    of up to N modules while a larger one is taken apart. The list only shrinks: a listed pair that no
    longer calls upward or inside a group, or a `largest` above the largest group, is a finding."""
    mods = read_modules(src)
    rank = {l: i for i, l in enumerate(LAYERS)}
    objs = module_objects(build)
    if not objs:
        fail(f'no module objects below {build}/firmware: build the firmware first')
    for name in objs:
        if name not in mods:
            fail(f'objects of fw_{name}, which is no module')
    edges = link_edges(mods, objs)
    allowed, accepted = read_links(allow_path)
    limit = MAX_CALL_GROUP if accepted is None else max(accepted, MAX_CALL_GROUP)
    upward = {e for e in edges if rank[mods[e[1]].layer] > rank[mods[e[0]].layer]}
    # The groups of one layer: the cycles that remain without the upward calls.
    level = {e: s for e, s in edges.items() if e not in upward}
    comps = groups(objs, level)
    group_of = {v: i for i, c in enumerate(comps) for v in c}
    findings, used = [], set()
    rel = os.path.relpath(allow_path, src)
    for (a, b), syms in sorted(edges.items()):
        cyclic = (a, b) not in upward and group_of[a] == group_of[b]
        if (a, b) not in upward and not cyclic:
            continue
        if (a, b) in allowed:
            used.add((a, b))
            continue
        what = (f'calls {b} ({mods[b].layer}), a higher layer' if (a, b) in upward
                else f'calls {b} in a cycle of calls of its layer')
        names = ', '.join(sorted(demangle(sorted(syms)))[:4])
        findings.append(f'{a} ({mods[a].layer}) {what}: {names}{" ..." if len(syms) > 4 else ""}')
    for a, b in sorted(set(allowed) - used):
        findings.append(f'{rel}: {a} -> {b} neither calls upward nor inside a group any more: take it off the list')
    big = sorted((c for c in comps if len(c) > 1), key=len, reverse=True)
    largest = len(big[0]) if big else 0
    for c in big:
        if len(c) > limit:
            findings.append(f'a cycle of calls through {len(c)} modules of one layer (at most {limit}): {" ".join(c)}')
    if accepted is not None and accepted > MAX_CALL_GROUP and largest < accepted:
        findings.append(f'{rel}: largest {accepted}, but the largest group is {largest} now: lower it'
                        + (' or take the line off' if largest <= MAX_CALL_GROUP else ''))
    whole = max((len(c) for c in groups(objs, edges)), default=0)
    if why:
        for c in big:
            print(f'cycle of calls through {len(c)} modules: {" ".join(c)}')
            for a, b in sorted(e for e in level if e[0] in c and e[1] in c):
                print(f'    {a} -> {b}: {", ".join(sorted(demangle(sorted(edges[(a, b)])))[:4])}')
        for a, b in sorted(upward):
            print(f'upward {a} ({mods[a].layer}) -> {b} ({mods[b].layer}): '
                  f'{", ".join(sorted(demangle(sorted(edges[(a, b)])))[:4])}')
    for f in findings:
        print(f)
    print(f'fwcheck links: {len(objs)} modules with objects, {len(edges)} calling pairs, {len(upward)} upward, '
          f'largest group of one layer {largest}, largest cycle of calls with the upward ones {whole if whole > 1 else 0}, '
          f'{len(used)} pairs allowed, {len(findings)} findings')
    return 1 if findings else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('check', choices=('includes', 'prototypes', 'uses', 'links'))
    ap.add_argument('--src', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
    ap.add_argument('--build', help='links: the build tree whose firmware objects are read')
    ap.add_argument('--list', help='uses, links: the allow-list (default firmware/uses-pending.txt, '
                    'firmware/links.txt)')
    ap.add_argument('--why', action='store_true', help='links: print every cycle of calls with its pairs')
    ap.add_argument('--allow', action='append', default=[], metavar='FILE:INCLUDE',
                    help='includes: accept this include of this file (relative to --src) for now')
    a = ap.parse_args()
    src = os.path.normpath(os.path.abspath(a.src))
    if a.check == 'includes':
        sys.exit(check_includes(src, set(a.allow)))
    if a.check == 'prototypes':
        sys.exit(check_prototypes(src))
    if a.check == 'uses':
        sys.exit(check_uses(src, a.list or os.path.join(src, 'firmware', 'uses-pending.txt')))
    if not a.build:
        fail('links needs --build DIR')
    sys.exit(check_links(src, os.path.abspath(a.build), a.list or os.path.join(src, 'firmware', 'links.txt'), a.why))


if __name__ == '__main__':
    main()
