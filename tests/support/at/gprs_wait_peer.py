#!/usr/bin/env python3
"""Every wait on the GPRS road ends, seen from a PC on the AT line of the whole handset.

A small client types one command line at a time on the pty of `handset --net FILE --at pty`
(the built-in network: a GPRS cell of FILE carries the scripted SGSN) and reads up to the
line's final result code; each command must get its one final result in time and the next
command ("AT") its OK:

1. A cell without GPRS (a `cell` line without gprs=): AT+CGATT=1 is refused at
   once by the network supervisor (27.007 +CME ERROR: 3, operation not allowed) and
   AT*PROPRIETARYZ, which asks the same class change, ends with ERROR; both within 10 s. The
   handset's organiser and call logs are stand-ins that answer nothing: AT+LOXE=1 ends at the
   parser's limit (180 s) with +CME ERROR: 100, and the next request the user interface serves
   (AT+FSIF?, the media files' status) is still answered (+FSIF: ..., OK) within 10 s.
2. An SGSN that never answers the attach (`gprs-attach silent`): AT+CGATT=1 and ATD*99# get
   their error within T3310's five periods (3GPP TS 24.008 4.7.3.1.5: 5 x 15 s) and a margin.
3. An SGSN that never answers the context (`pdp-context silent`): AT+CGACT=1,1 gets its
   +CME ERROR within T3380's five periods (24.008 6.1.3.1.5: 5 x 30 s) and a margin.

The handset runs in real time (--realtime), so the limits are wall-clock seconds. Exit 0
when all holds, 1 on a failure, 77 when a program is missing.

usage: gprs_wait_peer.py HANDSET
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from at_client import AtClient, stop_handset, wait_at_line  # noqa: E402

FINAL_ERROR = re.compile(r"\r\n(ERROR|\+CME ERROR: [0-9]+|NO CARRIER)\r\n$")
CELL = "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60"
GPRS = " gprs=si13 rac=90 nmo=2"


def wait_registered(client, handset, seconds=60.0):
    """True once +CREG? reads the handset registered (27.007 <stat> 1 home or 5 roaming)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end and handset.poll() is None:
        try:
            answer = client.command("AT+CREG?").decode("latin-1")
        except TimeoutError:  # the line not served yet: its start still runs
            client.drain()
            continue
        if re.search(r"\+CREG: [0-9],[15]\b", answer):
            return True
        time.sleep(1.0)
    return False


class Run:
    """One handset on its own flash image and network file, its AT line open."""

    def __init__(self, work, name, program, net_lines, failures):
        self.failures = failures
        self.name = name
        net = os.path.join(work, name + ".net")
        with open(net, "w") as f:
            f.write("\n".join(net_lines) + "\n")
        self.err_path = os.path.join(work, name + ".out")
        self.err = open(self.err_path, "w")
        args = [program, "--at", "pty", "--realtime", "--for", "10min", "--flash", os.path.join(work, name + ".img"),
                "--net", net, "--register", "--gprs", "--pin", "1234"]
        self.handset = subprocess.Popen(args, stdout=self.err, stderr=subprocess.STDOUT)
        self.client = None
        device = wait_at_line(self.handset, self.err_path, seconds=60.0)
        if device is None:
            failures.append("%s: the handset named no AT line" % name)
            return
        client = AtClient(device)
        client.drain()
        if not wait_registered(client, self.handset):
            failures.append("%s: the handset did not register" % name)
            client.close()
            return
        self.client = client

    def command(self, line, final, within):
        """Sends LINE; its answer must end in a final result matching FINAL within WITHIN s."""
        if self.client is None:
            return
        self.client.timeout = within
        start = time.monotonic()
        try:
            answer = self.client.command(line).decode("latin-1")
        except TimeoutError as e:
            self.failures.append("%s: %s got no final result in %.0f s (%s)" % (self.name, line, within, e))
            return
        took = time.monotonic() - start
        if not final.search(answer):
            self.failures.append("%s: %s answered %r" % (self.name, line, answer))
        print("%s: %-22s %6.1f s  %r" % (self.name, line, took, answer.strip()))

    def next_command_answers(self):
        self.command("AT", re.compile(r"\r\nOK\r\n$"), 5.0)

    def stop(self):
        if self.client is not None:
            self.client.close()
        stop_handset(self.handset, self.err, self.err_path, self.failures)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    handset = sys.argv[1]
    if not os.access(handset, os.X_OK):
        print("gprs_wait_peer: %s is not there" % handset, file=sys.stderr)
        return 77
    failures = []
    ok = re.compile(r"\r\nOK\r\n$")
    with tempfile.TemporaryDirectory(prefix="gprs_wait_") as work:
        r = Run(work, "no-gprs-cell", handset, [CELL, "subscriber card"], failures)
        r.command("AT+CMEE=1", ok, 5.0)
        r.command("AT+CGATT=1", re.compile(r"\r\n\+CME ERROR: 3\r\n$"), 10.0)
        r.next_command_answers()
        r.command("AT*PROPRIETARYZ", re.compile(r"\r\nERROR\r\n$"), 10.0)
        r.next_command_answers()
        r.command("AT+CGATT?", re.compile(r"\r\n\+CGATT: 0\r\n\r\nOK\r\n$"), 5.0)
        r.command("AT+LOXE=1", re.compile(r"\r\n\+CME ERROR: 100\r\n$"), 180.0 + 15.0)
        r.command("AT+FSIF?", re.compile(r"\r\n\+FSIF: [^\r\n]+\r\n\r\nOK\r\n$"), 10.0)
        r.next_command_answers()
        r.stop()

        r = Run(work, "silent-attach", handset, [CELL + GPRS, "subscriber card", "gprs-attach silent"], failures)
        r.command("AT+CMEE=1", ok, 5.0)
        r.command("AT+CGATT=1", FINAL_ERROR, 5 * 15.0 + 15.0)
        r.next_command_answers()
        r.command('AT+CGDCONT=1,"IP","internet"', ok, 5.0)
        r.command("ATD*99#", FINAL_ERROR, 5 * 15.0 + 15.0)
        r.next_command_answers()
        r.stop()

        r = Run(work, "silent-context", handset, [CELL + GPRS, "subscriber card", "pdp-context silent"], failures)
        r.command("AT+CMEE=1", ok, 5.0)
        r.command('AT+CGDCONT=1,"IP","internet"', ok, 5.0)
        r.command("AT+CGACT=1,1", re.compile(r"\r\n\+CME ERROR: [0-9]+\r\n$"), 5 * 30.0 + 30.0)
        r.next_command_answers()
        r.stop()
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
