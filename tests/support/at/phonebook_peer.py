#!/usr/bin/env python3
"""The dialler's Save flow on the whole handset, read back by tshark and gammu.

A handset in simulated time, its card's PIN given and registered, types 555123 in the idle
dialler, takes "Save" (the left soft key), types "Ann" in the name editor (multi-tap) and saves
it with OK: the card's phonebook supervisor writes the first free EF ADN record. tshark's gsm_sim
dissector reads the card log (`--sim-capture`): the UPDATE RECORD after the SELECT of EF ADN
(6F3A) is record 1 with the alpha identifier "Ann" in the GSM default alphabet padded with 0xFF
to the card's 14 octets, then the BCD number (3GPP TS 51.011 10.5.1). A second handset on the same
card, its AT line on a pty in real time, answers `gammu getmemory SM 1 5` once it has read the card: location 1 is "Ann"
with 555123, locations 2 to 5 empty.

Exit 0 when all holds, 1 on a failure, 77 when gammu or tshark is not installed.

usage: phonebook_peer.py HANDSET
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

# "Ann" by multi-tap: 2 (A), 6 6 (n), a pause, 6 6 (n).
NAME_KEYS = "wait:2s 2 wait:2s 6 6 wait:2s 6 6 wait:1s"
KEYS = "wait:12s UP 5 5 5 1 2 3 SOFT1 " + NAME_KEYS + " SOFT1 wait:3s"
# EF ADN record 1: "Ann" (41 6E 6E) and 11 octets 0xFF, length 4, TON/NPI 0x81, 55 15 32 (555123,
# low digit first), 7 octets 0xFF of number, CCP and EXT 0xFF.
RECORD = "416e6e" + "ff" * 11 + "04" + "81" + "551532" + "ff" * 7 + "ff" + "ff"


def record_updates(pcap):
    """The card's UPDATE RECORDs as "file/record data", the file the last SELECT named."""
    rows = subprocess.run(["tshark", "-r", pcap, "-Y", "gsm_sim", "-T", "fields", "-e", "gsm_sim.apdu.ins", "-e",
                           "gsm_sim.file_id", "-e", "gsm_sim.record_nr", "-e", "gsm_sim.apdu.data"],
                          capture_output=True, text=True, timeout=60).stdout.splitlines()
    out, current = [], ""
    for row in rows:
        cols = (row.split("\t") + ["", "", "", ""])[:4]
        ins, fid, rec, data = cols
        if ins == "0xa4" and fid:
            current = fid[2:] if fid.startswith("0x") else fid
        if ins == "0xdc":
            out.append("%s/%s %s" % (current, rec, data))
    return out


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    gammu, tshark = shutil.which("gammu"), shutil.which("tshark")
    if gammu is None or tshark is None:
        print("gammu or tshark is not installed: skipped", file=sys.stderr)
        return 77
    failures = []
    work = tempfile.mkdtemp(prefix="phonebook-peer-")
    sim = os.path.join(work, "sim.txt")
    pcap = os.path.join(work, "sim.pcap")
    r = subprocess.run([sys.argv[1], "--sim", sim, "--register", "--pin", "1234", "--for", "40s", "--sim-capture",
                        pcap, "--keys", KEYS], capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        failures.append("the keys run exited %d: %s" % (r.returncode, r.stderr[-2000:]))
    updates = [u for u in record_updates(pcap) if u.startswith("6f3a/")]
    print("EF ADN updates:", updates)
    if updates != ["6f3a/1 " + RECORD]:
        failures.append("EF ADN updates %r, wanted record 1 %s" % (updates, RECORD))

    err_path = os.path.join(work, "handset.err")
    err = open(err_path, "w")
    handset = subprocess.Popen([sys.argv[1], "--sim", sim, "--pin", "1234", "--register", "--at", "pty", "--realtime", "--for",
                                "5min", "--flash", os.path.join(work, "flash.img")], stdout=subprocess.DEVNULL,
                               stderr=err)
    try:
        device = wait_at_line(handset, err_path)
        if device is None:
            failures.append("the handset printed no AT line")
        else:
            rc = os.path.join(work, "gammurc")
            with open(rc, "w") as f:
                f.write("[gammu]\ndevice = %s\nconnection = at\nlogformat = textall\nlogfile = %s\n" %
                        (device, os.path.join(work, "gammu.log")))
            # The card's phonebook answers once the supervisor has read the card (before: SIM busy,
            # +CME ERROR 14, which gammu reports as "Can not access SIM card"); at most 20 tries.
            for _ in range(20):
                g = subprocess.run([gammu, "-c", rc, "getmemory", "SM", "1", "5"], capture_output=True, text=True,
                                   timeout=90)
                if "Can not access SIM card" not in g.stdout:
                    break
                time.sleep(2)
            print("gammu getmemory SM 1 5: exit %d\n%s" % (g.returncode, g.stdout.strip()))
            entries = re.split(r"^Memory SM, Location ", g.stdout, flags=re.M)[1:]
            first = [e for e in entries if e.startswith("1\n")]
            if not first or not re.search(r'^General number\s*: "555123"$', first[0], re.M) or \
                    not re.search(r'^Name\s*: "Ann"$', first[0], re.M):
                failures.append("location 1 is not Ann 555123: %r" % g.stdout)
            for n in range(2, 6):
                e = [x for x in entries if x.startswith("%d\n" % n)]
                if not e or "Empty entry" not in e[0] or re.search(r"number|Name\s*:", e[0]):
                    failures.append("location %d not shown empty: %r" % (n, e[0] if e else g.stdout))
    finally:
        stop_handset(handset, err, err_path, failures)
    for f in failures:
        print("FAIL:", f)
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("kept for a look:", work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
