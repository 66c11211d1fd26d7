#!/usr/bin/env python3
"""efax (a real class 1 fax program) against `handset --at pty`.

The handset, its card's PIN given and registered on the program's network, is asked by efax to
send one page: efax's initialisation (ATQ0V1, ATE0, ATI3, AT+FCLASS=1, AT+FTM=?) must each be
answered OK, the dial must reach CONNECT and, after the session, every hang-up (ATH) OK. efax logs
every command and response (-v), which is what is checked; so is the SETUP's bearer capability in the
air capture (tshark: facsimile group 3). Exit 0 when all holds, 1 on a failure,
77 when efax is not installed or the network carries no fax call (the dial answered NO CARRIER:
said so, with the initialisation still checked).

usage: efax_peer.py HANDSET
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from at_client import stop_handset, wait_at_line  # noqa: E402

INIT = ["Q0V1", "E0", "I3", "+FCLASS=1", "+FTM=?"]


def exchanges(log):
    """(command, response) pairs of efax's log, in order."""
    out, cmd = [], None
    for line in log.splitlines():
        m = re.search(r'command\s+"([^"]*)"', line)
        if m:
            cmd = m.group(1)
            continue
        m = re.search(r'response\s+"([^"]*)"', line)
        if m and cmd is not None:
            out.append((cmd, m.group(1)))
            cmd = None
    return out


def check_setup_bearer(air, failures):
    """The call's SETUP (uplink, as tshark's gsm_a_dtap reads it) asks for a fax bearer, as
    +FCLASS=1 wants: information transfer capability 011, facsimile group 3 (24.008 10.5.4.5)."""
    tshark = shutil.which("tshark")
    if tshark is None:
        return
    if not os.path.exists(air):
        failures.append("the handset wrote no air capture")
        return
    r = subprocess.run([tshark, "-r", air, "-Y", "gsmtap.uplink == 1 && gsm_a.dtap.msg_cc_type == 0x05", "-T",
                        "fields", "-e", "gsm_a.dtap.itc"], capture_output=True, text=True, timeout=120)
    itcs = [line.split(",")[0] for line in r.stdout.split()]
    print("the SETUP's information transfer capability:", itcs)
    if itcs != ["0x03"]:
        failures.append("the SETUP's information transfer capabilities %r, not one facsimile group 3" % itcs)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    efax, efix = shutil.which("efax"), shutil.which("efix")
    if efax is None or efix is None:
        print("efax is not installed: skipped", file=sys.stderr)
        return 77
    work = tempfile.mkdtemp(prefix="efax-peer-")
    net = os.path.join(work, "net.txt")
    with open(net, "w") as f:
        f.write("cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n")
    with open(os.path.join(work, "page.txt"), "w") as f:
        f.write("one page from efax\n")
    page = os.path.join(work, "page.001")
    with open(page, "wb") as f:
        subprocess.run([efix, "-i", "text", "-o", "fax", os.path.join(work, "page.txt")], stdout=f,
                       stderr=subprocess.DEVNULL, check=True)
    err_path = os.path.join(work, "handset.err")
    err = open(err_path, "w")
    air = os.path.join(work, "air.pcap")
    handset = subprocess.Popen([sys.argv[1], "--at", "pty", "--realtime", "--for", "10min", "--flash",
                                os.path.join(work, "flash.img"), "--pin", "1234", "--register", "--net", net,
                                "--gsmtap", air],
                               stdout=subprocess.DEVNULL, stderr=err)
    failures, skipped = [], None
    try:
        device = wait_at_line(handset, err_path)
        if device is None:
            failures.append("the handset printed no AT line")
            return 1
        time.sleep(15)  # registration
        r = subprocess.run([efax, "-d", device, "-o1", "-vchewinrx", "-t", "1234", page], capture_output=True,
                           text=True, timeout=400)
        log = r.stdout + r.stderr
        pairs = exchanges(log)
        for cmd in INIT:
            got = [resp for c, resp in pairs if c == cmd]
            if not got or got[0] != "OK":
                failures.append("%s answered %r" % (cmd, got[0] if got else None))
        dial = [resp for c, resp in pairs if c.startswith("D")]
        if not dial:
            failures.append("efax never dialled")
        elif dial[0] == "NO CARRIER":
            skipped = "the network carries no fax call: the dial answered NO CARRIER"
        elif dial[0] != "CONNECT":
            failures.append("the dial answered %r" % dial[0])
        elif r.returncode != 0:
            failures.append("efax's session failed (exit %d)" % r.returncode)
        # V.250 6.3.6: every ATH answers OK once the call is gone (efax sends a second one
        # after a response it did not expect).
        hang = [resp for c, resp in pairs if c == "H"]
        if not hang or any(resp != "OK" for resp in hang):
            failures.append("ATH answered %r" % (hang if hang else None))
        if failures:
            print(log, file=sys.stderr)
    finally:
        stop_handset(handset, err, err_path, failures)
    check_setup_bearer(air, failures)
    for f in failures:
        print("FAIL:", f, file=sys.stderr)
    if failures:
        return 1
    shutil.rmtree(work, ignore_errors=True)
    if skipped:
        print("initialisation and hang-up answered; " + skipped + ": skipped", file=sys.stderr)
        return 77
    print("efax's initialisation, dial and hang-up answered")
    return 0


if __name__ == "__main__":
    sys.exit(main())
