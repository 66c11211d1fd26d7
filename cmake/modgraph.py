#!/usr/bin/env python3
"""The firmware's module graph, read from the handset_module(NAME USES ... PUBLIC_USES ...) calls of
firmware/**/CMakeLists.txt.

A module uses only modules below it, so the graph has no cycle. Configure runs this check and stops on:
  - a module that names a module that does not exist;
  - a cycle among modules that firmware/cycles.txt does not list (the cycles still being taken apart);
  - a module listed there that is no longer in any cycle (the list only shrinks).
--floors prints each module's floor: 0 for a module that uses none, else one above the highest it uses
(modules of one listed cycle share a floor).
--doc FILE writes the table of the layers and their modules (from the handset_module() calls and
cmake/layers.txt) between the table's two marker lines of FILE; --check-doc FILE fails when that table
is not what --doc would write."""
import argparse
import os
import re
import sys


def read_graph(src):
    graph, where, layer = {}, {}, {}
    for root, dirs, files in os.walk(os.path.join(src, 'firmware')):
        dirs.sort()
        if 'CMakeLists.txt' not in files:
            continue
        text = open(os.path.join(root, 'CMakeLists.txt')).read()
        text = re.sub(r'#[^\n]*', '', text)
        for m in re.finditer(r'handset_module\(\s*([^\s)]+)([^)]*)\)', text, re.S):
            name, words = m.group(1), m.group(2).split()
            layer[name] = words[0] if words else ''
            deps = {w for w in words[1:] if w not in ('USES', 'PUBLIC_USES')}
            graph.setdefault(name, set()).update(d for d in deps if d not in ('hw', name))
            where[name] = os.path.relpath(root, src)
    return graph, where, layer


def components(graph):
    """Strongly connected components (Tarjan), iterative."""
    index, low, stack, on, comps, counter = {}, {}, [], set(), [], [0]
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter[0]; counter[0] += 1; stack.append(start); on.add(start)
        while work:
            v, it = work[-1]
            advanced = False
            for w in it:
                if w not in graph:
                    continue
                if w not in index:
                    index[w] = low[w] = counter[0]; counter[0] += 1; stack.append(w); on.add(w)
                    work.append((w, iter(sorted(graph.get(w, ())))))
                    advanced = True
                    break
                if w in on:
                    low[v] = min(low[v], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                comp = []
                while True:
                    w = stack.pop(); on.discard(w); comp.append(w)
                    if w == v:
                        break
                comps.append(sorted(comp))
    return comps


def floors(graph, comps):
    comp_of = {v: i for i, c in enumerate(comps) for v in c}
    floor = {}
    for i, c in enumerate(comps):  # Tarjan yields components after everything they use
        f = 0
        for v in c:
            for w in graph.get(v, ()):
                if w in comp_of and comp_of[w] != i:
                    f = max(f, floor[comps[comp_of[w]][0]] + 1)
        for v in c:
            floor[v] = f
    return floor


DOC_BEGIN = '<!-- The layer table: made by `python3 cmake/modgraph.py --doc docs/architecture.md`. -->'
DOC_END = '<!-- End of the layer table. -->'


def layer_table(src, layer, where):
    """The markdown table of the layers, lowest first, each with its modules (linked to their page)."""
    layers = []
    for line in open(os.path.join(src, 'cmake', 'layers.txt')):
        if re.match(r'[a-z]', line):
            name, what = line.split(None, 1)
            layers.append((name, what.strip()))
    doc_dir = os.path.join(src, 'docs')
    rows = ['| Layer | What | Modules |', '|---|---|---|']
    for name, what in layers:
        cells = []
        for m in sorted(v for v in layer if layer[v] == name):
            d = os.path.join(src, where[m])
            cell = f'`{m}`'
            if os.path.exists(os.path.join(d, 'README.md')):
                cell = f'[`{m}`]({os.path.relpath(os.path.join(d, "README.md"), doc_dir)})'
            if not os.path.isdir(os.path.join(d, 'srce')):
                cell += '\\*' if os.path.isdir(os.path.join(d, 'stub')) else ' (header)'
            cells.append(cell)
        rows.append(f'| `{name}` | {what} | {", ".join(cells)} |')
    return '\n'.join(rows)


def with_table(text, table, path):
    if DOC_BEGIN not in text or DOC_END not in text:
        raise SystemExit(f'{path}: the marker lines of the layer table are missing')
    head, rest = text.split(DOC_BEGIN, 1)
    _, tail = rest.split(DOC_END, 1)
    return f'{head}{DOC_BEGIN}\n{table}\n{DOC_END}{tail}'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--src', default='.')
    ap.add_argument('--floors', action='store_true')
    ap.add_argument('--doc', metavar='FILE')
    ap.add_argument('--check-doc', metavar='FILE')
    a = ap.parse_args()
    graph, where, layer = read_graph(a.src)
    for path, write in ((a.doc, True), (a.check_doc, False)):
        if not path:
            continue
        text = open(path, encoding='utf-8').read()
        new = with_table(text, layer_table(a.src, layer, where), path)
        if write:
            open(path, 'w', encoding='utf-8').write(new)
        elif new != text:
            print(f'{path}: the layer table is not what the modules declare: '
                  f'run python3 cmake/modgraph.py --doc {path}', file=sys.stderr)
            return 1
        else:
            print(f'{path}: the layer table is what the modules declare')
        return 0
    errors = []
    for v in sorted(graph):
        for w in sorted(graph[v] - set(graph)):
            errors.append(f'{where[v]}: module {v} uses {w}, which is no module')
    known = set()
    listed = os.path.join(a.src, 'firmware', 'cycles.txt')
    if os.path.exists(listed):
        for line in open(listed):
            known.update(re.sub(r'#.*', '', line).split())
    comps = components(graph)
    in_cycle = set()
    for c in comps:
        if len(c) > 1:
            in_cycle.update(c)
            new = [v for v in c if v not in known]
            if new:
                errors.append(f'cycle of {len(c)} modules through {" ".join(new)}: {" ".join(c)}')
    for v in sorted(known - in_cycle):
        errors.append(f'{v} is in no cycle any more: take it off firmware/cycles.txt')
    if a.floors:
        fl = floors(graph, comps)
        for v in sorted(graph, key=lambda v: (fl[v], v)):
            print(f'{fl[v]:3} {v:16} {where[v]}{"  (cycle)" if v in in_cycle else ""}')
    for e in errors:
        print(f'module graph: {e}', file=sys.stderr)
    print(f'module graph: {len(graph)} modules, {len(in_cycle)} in cycles still listed in firmware/cycles.txt')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
