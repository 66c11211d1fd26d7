#!/usr/bin/env python3
"""The firmware boundary checks (tools/fwcheck) on small trees made here: each fault they exist
for is found, and a tree without it passes."""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..')
TOOL = os.path.join(ROOT, 'tools', 'fwcheck', 'fwcheck.py')

# Two modules: `low` (public header low.h, private lowpriv.h) and `high`, which uses low.
# Every case starts from this tree, changes one file and runs one check.
BASE = {
    'firmware/A/low/CMakeLists.txt': 'handset_module(low drivers USES hw)\n',
    'firmware/A/low/incl/low.h': '#pragma once\nint low_Get();\n',
    'firmware/A/low/srce/lowpriv.h': '#pragma once\nint low_Helper();\nextern int v_low_Count;\n',
    'firmware/A/low/srce/low0.cpp': '#include "low.h"\n#include "lowpriv.h"\n#include "hw.h"\n'
                                    'int v_low_Count;\nint low_Get() { return low_Helper(); }\n',
    'firmware/A/low/srce/low1.cpp': '#include "lowpriv.h"\nint low_Helper() { return v_low_Count; }\n',
    'firmware/B/high/CMakeLists.txt': 'handset_module(high supervisors\n  USES low\n  PUBLIC_USES low)\n',
    'firmware/B/high/incl/high.h': '#pragma once\n#include "low.h"\n',
    'firmware/B/high/srce/high0.cpp': '#include <cstring>\n#include "high.h"\n#include "low.h"\n'
                                      'namespace {\nint high_Local();\nint high_Local() { return 1; }\n}  // namespace\n'
                                      'static int high_Static();\nstatic int high_Static() { return 2; }\n'
                                      'int high_Get() { return low_Get() + high_Local() + high_Static(); }\n',
    'board/CMakeLists.txt': 'add_library(board_hw INTERFACE)\n'
                            'target_include_directories(board_hw INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/hw)\n',
    'board/hw/hw.h': '#pragma once\n',
}


def write(d, files):
    for path, text in files.items():
        full = os.path.join(d, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)


def run(files, check, *args):
    with tempfile.TemporaryDirectory() as d:
        write(d, files)
        p = subprocess.run([sys.executable, TOOL, check, '--src', d, *args], capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr


class Includes(unittest.TestCase):
    def test_clean_tree_passes(self):
        rc, out = run(BASE, 'includes')
        self.assertEqual(rc, 0, out)
        self.assertIn('2 modules', out)

    def test_faults_are_found(self):
        high, cmake = 'firmware/B/high/srce/high0.cpp', 'firmware/B/high/CMakeLists.txt'
        cases = [
            # (what, files changed, expected words of the finding)
            ('header of a module not named', {cmake: 'handset_module(high supervisors)\n'},
             'high0.cpp:3: #include "low.h": comes from low'),
            ('in angle brackets too', {cmake: 'handset_module(high supervisors)\n', high: '#include <low.h>\n'},
             'high0.cpp:1: #include <low.h>: comes from low'),
            ('public header including a module only in USES', {cmake: 'handset_module(high supervisors USES low)\n'},
             'high.h:2: #include "low.h": comes from low'),
            ('reach into another module\'s srce/', {high: '#include "../../../A/low/srce/lowpriv.h"\n'},
             'reaches into srce/ of module low'),
            ('another module\'s private header by name', {high: '#include "lowpriv.h"\n'},
             'is a private header (srce/) of low'),
            ('public header including its own srce/', {'firmware/B/high/incl/high.h': '#include "../srce/hp.h"\n',
                                                       'firmware/B/high/srce/hp.h': ''},
             'a public header includes srce/ of its own module'),
            ('the board\'s header without naming hw', {high: '#include "hw.h"\n'}, 'comes from hw'),
        ]
        for what, changes, expect in cases:
            with self.subTest(what):
                rc, out = run(dict(BASE, **changes), 'includes')
                self.assertEqual(rc, 1, out)
                self.assertIn(expect, out)

    def test_public_uses_come_along(self):
        # `top` names only `high`: the headers of `low` reach it through high's PUBLIC_USES, as
        # CMake passes them on; through USES alone they do not.
        top = {'firmware/C/top/CMakeLists.txt': 'handset_module(top applications USES high)\n',
               'firmware/C/top/srce/top0.cpp': '#include "low.h"\n'}
        rc, out = run(dict(BASE, **top), 'includes')
        self.assertEqual(rc, 0, out)
        private = dict(BASE, **top)
        private['firmware/B/high/CMakeLists.txt'] = 'handset_module(high supervisors USES low)\n'
        private['firmware/B/high/incl/high.h'] = '#pragma once\n'
        rc, out = run(private, 'includes')
        self.assertEqual(rc, 1, out)
        self.assertIn('top0.cpp:1: #include "low.h": comes from low', out)

    def test_allowance_accepts_one_include_and_goes_stale(self):
        files = dict(BASE)
        files['firmware/B/high/srce/high0.cpp'] = '#include "../../../A/low/srce/lowpriv.h"\n'
        allow = 'firmware/B/high/srce/high0.cpp:../../../A/low/srce/lowpriv.h'
        rc, out = run(files, 'includes', '--allow', allow)
        self.assertEqual(rc, 0, out)
        rc, out = run(BASE, 'includes', '--allow', allow)
        self.assertEqual(rc, 1, out)
        self.assertIn('no longer found', out)

    def test_unreadable_trees_fail(self):
        for what, files in [('no module', {'board/hw/hw.h': ''}),
                            ('a variable in the module list',
                             dict(BASE, **{'firmware/B/high/CMakeLists.txt': 'handset_module(high supervisors USES ${X})\n'})),
                            ('an unknown module named',
                             dict(BASE, **{'firmware/B/high/CMakeLists.txt': 'handset_module(high supervisors USES nobody)\n'}))]:
            with self.subTest(what):
                rc, out = run(files, 'includes')
                self.assertEqual(rc, 2, out)


class Prototypes(unittest.TestCase):
    def test_clean_tree_passes(self):
        rc, out = run(BASE, 'prototypes')
        self.assertEqual(rc, 0, out)

    def test_declarations_of_other_files_are_found(self):
        low1 = 'firmware/A/low/srce/low1.cpp'
        body = 'int low_Helper() { return 0; }\n'
        cases = [
            ('prototype', 'int low_Get();\n' + body, 'function low_Get'),
            ('prototype in a named namespace', 'namespace ns {\nvoid low_Get(int* p);\n}\n' + body, 'function low_Get'),
            ('prototype in extern "C"', 'extern "C" {\nint low_Get(void);\n}\n' + body, 'function low_Get'),
            ('extern variable', 'extern int v_low_Count;\n' + body, 'variable v_low_Count'),
            ('extern variables, one line', 'extern "C" unsigned char a_x[], a_y[];\n' + body, 'variable a_y'),
            ('extern inside a body', 'int low_Helper() {\n  extern int low_Get();\n  return low_Get();\n}\n',
             'function low_Get'),
            ('multi-line prototype', 'const char*\nlow_Name(int a,\n         int b);\n' + body, ':1: function low_Name'),
        ]
        for what, text, expect in cases:
            with self.subTest(what):
                rc, out = run(dict(BASE, **{low1: text}), 'prototypes')
                self.assertEqual(rc, 1, out)
                self.assertIn(expect, out)

    def test_file_local_declarations_pass(self):
        low1 = 'firmware/A/low/srce/low1.cpp'
        cases = [
            ('forward declaration of a later definition', 'int low_Helper();\nint f() { return low_Helper(); }\n'
                                                          'int low_Helper() { return 0; }\n'),
            ('forward declared table', 'extern const int a_t[];\nconst int* p = a_t;\nconst int a_t[] = {1};\n'),
            ('anonymous namespace', 'namespace {\nint g();\n}\nint low_Helper() { return 0; }\n'),
            ('static', 'static int g();\nint low_Helper() { return 0; }\n'),
            ('extern definition', 'extern const int k_x = 3;\nint low_Helper() { return 0; }\n'),
            ('calls, macros and comments', '// int low_Get();\n#define DECL(n) int n();\n'
                                           '#define LONG(n) \\\n  int n();\nint low_Helper() { return 0; }\n'
                                           'const char* s = "int low_Get();";\n'),
            ('typedef and using of function types', 'typedef int t_fn(int);\nusing t_g = int(int);\n'
                                                    'int low_Helper() { return 0; }\n'),
        ]
        for what, text in cases:
            with self.subTest(what):
                rc, out = run(dict(BASE, **{low1: text}), 'prototypes')
                self.assertEqual(rc, 0, out)


class Uses(unittest.TestCase):
    HIGH_CMAKE = 'firmware/B/high/CMakeLists.txt'
    LOW_CMAKE = 'firmware/A/low/CMakeLists.txt'

    def test_clean_tree_passes(self):
        rc, out = run(BASE, 'uses')
        self.assertEqual(rc, 0, out)
        self.assertIn('2 modules, 3 USES and PUBLIC_USES', out)

    def test_a_use_no_file_includes_is_found(self):
        cases = [
            ('USES', {self.HIGH_CMAKE: 'handset_module(high supervisors USES low)\n',
                      'firmware/B/high/incl/high.h': '#pragma once\n',
                      'firmware/B/high/srce/high0.cpp': 'int high_Get() { return 0; }\n'},
             'high USES low, but no source (srce/, stub/) includes a header of low'),
            ('PUBLIC_USES', {'firmware/B/high/incl/high.h': '#pragma once\n'},
             'high PUBLIC_USES low, but no header of its incl/ includes a header of low'),
            ('the board\'s header', {'firmware/A/low/srce/low0.cpp': '#include "low.h"\nint low_Get() { return 0; }\n'},
             'low USES hw, but no source'),
        ]
        for what, changes, expect in cases:
            with self.subTest(what):
                rc, out = run(dict(BASE, **changes), 'uses')
                self.assertEqual(rc, 1, out)
                self.assertIn(expect, out)

    def test_an_upward_use_is_found_and_a_listed_one_accepted(self):
        upward = dict(BASE, **{self.LOW_CMAKE: 'handset_module(low drivers USES high hw)\n',
                               'firmware/A/low/srce/low1.cpp': '#include "high.h"\n#include "lowpriv.h"\n'
                                                               'int low_Helper() { return v_low_Count; }\n'})
        rc, out = run(upward, 'uses')
        self.assertEqual(rc, 1, out)
        self.assertIn('low (drivers) USES high, which stands higher (supervisors)', out)
        listed = dict(upward, **{'firmware/uses-pending.txt': '# pending\nlow -> high  the store is to move down\n'})
        rc, out = run(listed, 'uses')
        self.assertEqual(rc, 0, out)
        self.assertIn('1 upward still listed', out)
        # Once the use is gone, its line must go too.
        rc, out = run(dict(BASE, **{'firmware/uses-pending.txt': 'low -> high  the store is to move down\n'}), 'uses')
        self.assertEqual(rc, 1, out)
        self.assertIn('low -> high is no upward USES any more', out)

    def test_interfaces_may_include_only_the_kernel_header_above_them(self):
        kernel = {'firmware/K/rtkgener/CMakeLists.txt': 'handset_module(rtkgener kernel)\n',
                  'firmware/K/rtkgener/incl/rtkgener.h': '#pragma once\n',
                  'firmware/I/lowif/CMakeLists.txt': 'handset_module(lowif interfaces PUBLIC_USES rtkgener)\n',
                  'firmware/I/lowif/incl/lowif.h': '#pragma once\n#include "rtkgener.h"\n'}
        rc, out = run(dict(BASE, **kernel), 'uses')
        self.assertEqual(rc, 0, out)
        other = dict(BASE, **kernel)
        other.update({'firmware/I/lowif/CMakeLists.txt': 'handset_module(lowif interfaces PUBLIC_USES low)\n',
                      'firmware/I/lowif/incl/lowif.h': '#pragma once\n#include "low.h"\n'})
        rc, out = run(other, 'uses')
        self.assertEqual(rc, 1, out)
        self.assertIn('lowif (interfaces) PUBLIC_USES low, which stands higher (drivers)', out)

    def test_a_module_without_a_known_layer_is_refused(self):
        for what, text in [('no layer', 'handset_module(high USES low PUBLIC_USES low)\n'),
                           ('a misspelt layer', 'handset_module(high supervisor USES low PUBLIC_USES low)\n')]:
            with self.subTest(what):
                rc, out = run(dict(BASE, **{self.HIGH_CMAKE: text}), 'uses')
                self.assertEqual(rc, 2, out)
                self.assertIn('names no layer', out)


@unittest.skipUnless(shutil.which('cmake'), 'cmake is needed')
class Configure(unittest.TestCase):
    """The configure step's check of the module graph (cmake/CheckModuleGraph.cmake, run alone)."""

    def configure(self, files):
        with tempfile.TemporaryDirectory() as d:
            write(d, files)
            p = subprocess.run(['cmake', f'-DHANDSET_SOURCE={d}', '-P',
                                os.path.join(ROOT, 'cmake', 'CheckModuleGraph.cmake')], capture_output=True, text=True)
            return p.returncode, p.stdout + p.stderr

    def test_configure_stops_on_a_stale_use_an_upward_use_and_a_wrong_layer(self):
        rc, out = self.configure(BASE)
        self.assertEqual(rc, 0, out)
        cases = [
            ('stale USES', {'firmware/B/high/srce/high0.cpp': 'int high_Get() { return 0; }\n',
                            Uses.HIGH_CMAKE: 'handset_module(high supervisors USES low PUBLIC_USES low)\n'},
             'high USES low, but no source'),
            ('upward USES', {Uses.LOW_CMAKE: 'handset_module(low drivers USES high hw)\n',
                             'firmware/A/low/srce/low1.cpp': '#include "high.h"\n',
                             Uses.HIGH_CMAKE: 'handset_module(high supervisors)\n',
                             'firmware/B/high/incl/high.h': '#pragma once\n',
                             'firmware/B/high/srce/high0.cpp': 'int high_Get() { return 0; }\n'},
             'which stands higher'),
            ('wrong layer', {Uses.HIGH_CMAKE: 'handset_module(high upstairs USES low PUBLIC_USES low)\n'},
             'names no layer'),
        ]
        for what, changes, expect in cases:
            with self.subTest(what):
                rc, out = self.configure(dict(BASE, **changes))
                self.assertNotEqual(rc, 0, out)
                self.assertIn(expect, out)


@unittest.skipUnless(shutil.which('cc') and shutil.which('nm'), 'a C compiler and nm are needed')
class Links(unittest.TestCase):
    """The link check on object files compiled here: what each module's objects call."""

    def tree(self, modules, listed=None):
        """modules: {name: (layer, C source)}; returns (src, build) directories of a fresh tree."""
        d = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, d)
        src, build = os.path.join(d, 'src'), os.path.join(d, 'build')
        files = {'board/CMakeLists.txt': BASE['board/CMakeLists.txt'], 'board/hw/hw.h': ''}
        for name, (layer, code) in modules.items():
            files[f'firmware/{name}/CMakeLists.txt'] = f'handset_module({name} {layer})\n'
            files[f'firmware/{name}/srce/{name}.c'] = code
        if listed is not None:
            files['firmware/links.txt'] = listed
        write(src, files)
        for name in modules:
            obj = os.path.join(build, 'firmware', name, 'CMakeFiles', f'fw_{name}.dir', 'srce', f'{name}.c.o')
            os.makedirs(os.path.dirname(obj))
            subprocess.run(['cc', '-c', '-o', obj, os.path.join(src, 'firmware', name, 'srce', f'{name}.c')], check=True)
        return src, build

    def links(self, src, build):
        p = subprocess.run([sys.executable, TOOL, 'links', '--src', src, '--build', build], capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr

    # low calls nothing above it; high calls low: a tree that passes.
    CLEAN = {'low': ('drivers', 'int low_Get(void) { return 1; }\n'),
             'high': ('supervisors', 'int low_Get(void);\nint high_Get(void) { return low_Get(); }\n')}
    # The same with a planted upward call: low calls a function of high.
    PLANTED = {'low': ('drivers', 'int high_Get(void);\nint low_Get(void) { return 1; }\n'
                                  'int low_Peek(void) { return high_Get(); }\n'),
               'high': CLEAN['high']}

    def test_clean_tree_passes(self):
        rc, out = self.links(*self.tree(self.CLEAN))
        self.assertEqual(rc, 0, out)
        self.assertIn('2 modules with objects, 1 calling pairs, 0 upward', out)

    def test_a_planted_upward_call_is_found(self):
        rc, out = self.links(*self.tree(self.PLANTED))
        self.assertEqual(rc, 1, out)
        self.assertIn('low (drivers) calls high (supervisors), a higher layer: high_Get', out)

    def test_a_listed_pair_is_accepted_and_must_go_with_the_call(self):
        listed = '# pending\nlow -> high  the peek is to become a registration\n'
        rc, out = self.links(*self.tree(self.PLANTED, listed))
        self.assertEqual(rc, 0, out)
        self.assertIn('1 pairs allowed', out)
        rc, out = self.links(*self.tree(self.CLEAN, listed))
        self.assertEqual(rc, 1, out)
        self.assertIn('low -> high neither calls upward nor inside a group any more', out)

    def test_a_registration_slot_of_the_lower_module_is_no_upward_call(self):
        # The lower module defines the slot and calls through it; the higher one fills it.
        tree = {'low': ('drivers', 'int (*p_low_Hook)(void);\nint low_Peek(void) { return p_low_Hook ? p_low_Hook() : 0; }\n'),
                'high': ('supervisors', 'extern int (*p_low_Hook)(void);\nstatic int high_Hook(void) { return 2; }\n'
                                        'void high_Start(void) { p_low_Hook = high_Hook; }\n')}
        rc, out = self.links(*self.tree(tree))
        self.assertEqual(rc, 0, out)
        self.assertIn('1 calling pairs, 0 upward', out)

    def ring(self, n):
        """n modules of one layer, each calling the next, the last the first."""
        return {f'm{i}': ('drivers', f'int f{(i + 1) % n}(void);\nint f{i}(void) {{ return f{(i + 1) % n}(); }}\n')
                for i in range(n)}

    def test_a_group_of_one_layer_is_bounded_and_its_calls_listed(self):
        # Eight modules calling round about are accepted once each call is listed with its reason.
        small = self.ring(8)
        rc, out = self.links(*self.tree(small))
        self.assertEqual(rc, 1, out)
        self.assertIn('m0 (drivers) calls m1 in a cycle of calls of its layer', out)
        listed = ''.join(f'm{i} -> m{(i + 1) % 8}  protocol peers\n' for i in range(8))
        rc, out = self.links(*self.tree(small, listed))
        self.assertEqual(rc, 0, out)
        self.assertIn('largest group of one layer 8', out)
        # Nine are too many, listed or not, unless a `largest` line accepts them for now; the line goes
        # down as the group does.
        big = self.ring(9)
        listed = ''.join(f'm{i} -> m{(i + 1) % 9}  protocol peers\n' for i in range(9))
        rc, out = self.links(*self.tree(big, listed))
        self.assertEqual(rc, 1, out)
        self.assertIn('a cycle of calls through 9 modules of one layer (at most 8)', out)
        rc, out = self.links(*self.tree(big, 'largest 9\n' + listed))
        self.assertEqual(rc, 0, out)
        rc, out = self.links(*self.tree(big, 'largest 10\n' + listed))
        self.assertEqual(rc, 1, out)
        self.assertIn('largest 10, but the largest group is 9 now: lower it', out)


if __name__ == '__main__':
    unittest.main()
