#!/usr/bin/env python3
"""The message-code check and the name table (tools/msgcodes) on small trees made here: a planted
second definition of a message is found, and so is a code with two names, a stale pending entry
and a pending entry without its reason; the tree without a fault passes, and the table names each
code once, from the owner's interface header."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..')
TOOL = os.path.join(ROOT, 'tools', 'msgcodes', 'msgcodes.py')

# The owner's interface header defines its family; the user's source includes it.
BASE = {
    'firmware/PROT/spv/owner/incl/owner.h':
        '#pragma once\n#include "basictypes.h"\n'
        '// The owner\'s family (APPI_SMS_X_REQ == 0x2700 is no definition).\n'
        'inline constexpr u16 APPI_SMS_SEND_MSG_CNF = 0x2709, APPI_SMS_RECEIVE_MSG_IND = 0x2723;\n'
        'inline constexpr u16 APPI_SMS_BODY_OFFSET = 12;\n'
        'enum : u16 { MOBI_CLK_EVENT_IND = 0x211B };\n'
        '#define MAPI_ATP_CONNECT_IND 0x3403\n',
    'firmware/MMI/user/srce/user.cpp':
        '#include "owner.h"\n'
        'bool user_Is(u16 op) { return op == APPI_SMS_RECEIVE_MSG_IND || op == 0x2709; }\n'
        '/* APPI_SMS_SEND_MSG_CNF = 0x2709 in a comment is no definition */\n'
        'const char* const s = "APPI_SMS_RECEIVE_MSG_IND = 0x2723";\n',
}


def run(files, *args, pending=None):
    with tempfile.TemporaryDirectory() as d:
        for path, text in files.items():
            full = os.path.join(d, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        cmd = [sys.executable, TOOL, *args, '--src', d]
        if pending is not None:
            with open(os.path.join(d, 'pending.txt'), 'w') as f:
                f.write(pending)
            cmd += ['--pending', os.path.join(d, 'pending.txt')]
        out = os.path.join(d, 'names.inc')
        if args[0] == 'table':
            cmd += ['--out', out]
        p = subprocess.run(cmd, capture_output=True, text=True)
        table = ''
        if os.path.exists(out):
            with open(out) as f:
                table = f.read()
        return p.returncode, p.stdout + p.stderr, table


def changed(path, text):
    files = dict(BASE)
    files[path] = text
    return files


class Check(unittest.TestCase):
    def test_tree_without_fault_passes(self):
        rc, out, _ = run(BASE, 'check')
        self.assertEqual(rc, 0, out)
        self.assertIn('4 message names, 4 definitions', out)

    def test_planted_second_definition_fails(self):
        files = changed('firmware/MMI/user/srce/copy.cpp',
                        'namespace {\nenum : unsigned short { APPI_SMS_RECEIVE_MSG_IND = 0x2723 };\n}\n')
        rc, out, _ = run(files, 'check')
        self.assertEqual(rc, 1, out)
        self.assertIn('APPI_SMS_RECEIVE_MSG_IND (0x2723) is defined 2 times', out)
        self.assertIn('firmware/MMI/user/srce/copy.cpp:2', out)
        self.assertIn('firmware/PROT/spv/owner/incl/owner.h:4', out)

    def test_planted_define_fails(self):
        files = changed('firmware/MMI/user/incl/user.h', '#pragma once\n#define MOBI_CLK_EVENT_IND 0x211B\n')
        rc, out, _ = run(files, 'check')
        self.assertEqual(rc, 1, out)
        self.assertIn('MOBI_CLK_EVENT_IND (0x211B) is defined 2 times', out)

    def test_second_name_for_a_code_fails(self):
        files = changed('firmware/MMI/user/incl/user.h', '#pragma once\nconstexpr int APPI_SMS_ARRIVED_IND = 0x2723;\n')
        rc, out, _ = run(files, 'check')
        self.assertEqual(rc, 1, out)
        self.assertIn('0x2723 has two names in APPI: APPI_SMS_ARRIVED_IND, APPI_SMS_RECEIVE_MSG_IND', out)

    def test_one_name_with_two_codes_fails(self):
        files = changed('firmware/MMI/user/incl/user.h', '#pragma once\nconstexpr int MAPI_ATP_CONNECT_IND = 0x3404;\n')
        rc, out, _ = run(files, 'check')
        self.assertEqual(rc, 1, out)
        self.assertIn('MAPI_ATP_CONNECT_IND has two codes', out)

    def test_pending_copy_passes_and_stale_entry_fails(self):
        files = changed('firmware/MMI/user/srce/copy.cpp', 'enum { APPI_SMS_SEND_MSG_CNF = 0x2709 };\n')
        rc, out, _ = run(files, 'check', pending='APPI_SMS_SEND_MSG_CNF  the sender stands above\n')
        self.assertEqual(rc, 0, out)
        self.assertIn('1 still defined twice', out)
        rc, out, _ = run(BASE, 'check', pending='# copies\nAPPI_SMS_SEND_MSG_CNF  the sender stands above\n')
        self.assertEqual(rc, 1, out)
        self.assertIn('pending.txt:2: APPI_SMS_SEND_MSG_CNF is defined once now', out)

    def test_pending_entry_needs_a_reason(self):
        rc, out, _ = run(BASE, 'check', pending='APPI_SMS_SEND_MSG_CNF\n')
        self.assertNotEqual(rc, 0, out)
        self.assertIn('gives no reason', out)

    def test_empty_tree_fails(self):
        rc, out, _ = run({'firmware/A/a/incl/a.h': '#pragma once\n'}, 'check')
        self.assertNotEqual(rc, 0, out)
        self.assertIn('no message definition', out)


class Table(unittest.TestCase):
    def test_rows_in_code_order_each_code_once(self):
        files = changed('firmware/MMI/user/srce/copy.cpp', 'enum { APPI_SMS_SEND_MSG_CNF = 0x2709 };\n')
        rc, out, table = run(files, 'table')
        self.assertEqual(rc, 0, out)
        rows = [l for l in table.splitlines() if l.startswith('{')]
        self.assertEqual(rows, ['{0x211B, "MOBI_CLK_EVENT_IND"},', '{0x2709, "APPI_SMS_SEND_MSG_CNF"},',
                                '{0x2723, "APPI_SMS_RECEIVE_MSG_IND"},', '{0x3403, "MAPI_ATP_CONNECT_IND"},'])


if __name__ == '__main__':
    unittest.main()
