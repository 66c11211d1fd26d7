#!/usr/bin/env python3
"""The firmware boundary checks (tools/fwcheck) on small trees made here: each fault they exist
for is found, and a tree without it passes."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools', 'fwcheck', 'fwcheck.py')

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


def run(files, check, *args):
    with tempfile.TemporaryDirectory() as d:
        for path, text in files.items():
            full = os.path.join(d, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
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


if __name__ == '__main__':
    unittest.main()
