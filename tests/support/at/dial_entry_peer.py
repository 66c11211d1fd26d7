#!/usr/bin/env python3
"""ATD> (3GPP TS 27.007 6.3: dial a phonebook entry) on the AT line of the whole handset, read back on the air.

The handset runs registered on the program's network (`handset --net FILE --register --gsmtap CAPTURE --at
pty`, real time). The PC writes an entry on the card's phonebook (AT+CPBW=3,"1234",129,"Bob", 27.007 8.14),
then dials it as a voice call twice: by its storage and index (ATD>SM3;) and by its name (ATD>"bob";, the
name in either case). Each dial answers OK (the call handed to the handset); tshark then reads the handset's
SETUP on the GSMTAP capture, uplink, with the entry's number as the called party BCD number (3GPP TS 24.008
9.3.23.1, 10.5.4.7), and ATH ends the call (OK, the handset's DISCONNECT on the air). Before the second dial
the line is given back to the PC (AT answers OK again).

Exit 0 when all holds, 1 on a failure, 77 when tshark is not installed.

usage: dial_entry_peer.py HANDSET
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from at_client import AtClient, stop_handset, wait_at_line, wait_air  # noqa: E402

NUMBER = "1234"
OK = b"\r\nOK\r\n"


def answer(client, line):
    """The line's answer up to its final result, without the echo; None when none came in time."""
    try:
        got = client.command(line)
    except TimeoutError:
        return None
    echo = line.encode("latin-1") + b"\r"
    return got[len(echo):] if got.startswith(echo) else got


def wait_for(client, line, want, seconds):
    """Sends LINE every second until its answer (echo left out) is WANT, at most SECONDS."""
    end = time.monotonic() + seconds
    got = None
    while time.monotonic() < end:
        got = answer(client, line)
        if got is not None and re.search(want, got):
            return True
        client.drain()
        time.sleep(1.0)
    return False


def dial_and_hang_up(client, capture, dial, calls, failures):
    """DIAL answers OK, the CALLS-th SETUP on the air carries the entry's number, ATH ends the call."""
    got = answer(client, dial)
    if got != OK:
        failures.append("%s answered %r" % (dial, got))
        return False
    want = ["1\t" + NUMBER] * calls
    setup = wait_air(capture, "gsm_a.dtap.msg_cc_type == 0x05", ["gsmtap.uplink", "gsm_a.dtap.cld_party_bcd_num"],
                     want)
    if setup != want:
        failures.append("%s: the SETUPs on the air read %r" % (dial, setup))
        return False
    print("%s: SETUP to %s on the air" % (dial, NUMBER))
    # Ended once the network has connected it (the handset's CONNECT ACKNOWLEDGE).
    connected = wait_air(capture, "gsm_a.dtap.msg_cc_type == 0x0f", ["gsmtap.uplink"], ["1"] * calls)
    if connected != ["1"] * calls:
        failures.append("%s: the CONNECT ACKNOWLEDGEs on the air read %r" % (dial, connected))
        return False
    got = answer(client, "ATH")
    if got != OK:
        failures.append("ATH after %s answered %r" % (dial, got))
        return False
    disconnect = wait_air(capture, "gsm_a.dtap.msg_cc_type == 0x25", ["gsmtap.uplink"], ["1"] * calls)
    if disconnect != ["1"] * calls:
        failures.append("ATH after %s: the DISCONNECTs on the air read %r" % (dial, disconnect))
        return False
    return True


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    if shutil.which("tshark") is None:
        print("tshark is not installed: skipped", file=sys.stderr)
        return 77
    failures = []
    work = tempfile.mkdtemp(prefix="dial-entry-peer-")
    net = os.path.join(work, "net.txt")
    with open(net, "w") as f:
        f.write("cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n")
    capture = os.path.join(work, "air.pcap")
    err_path = os.path.join(work, "handset.err")
    err = open(err_path, "w")
    handset = subprocess.Popen([sys.argv[1], "--at", "pty", "--realtime", "--for", "10min", "--flash",
                                os.path.join(work, "flash.img"), "--pin", "1234", "--register", "--net", net,
                                "--gsmtap", capture], stdout=subprocess.DEVNULL, stderr=err)
    try:
        device = wait_at_line(handset, err_path, seconds=60.0)
        if device is None:
            failures.append("the handset named no AT line")
        else:
            client = AtClient(device, timeout=20.0)
            client.drain()
            if not wait_for(client, "AT+CREG?", rb"\+CREG: 0,[15]\r\n", 60):
                failures.append("the handset did not register")
            else:
                for line in ("AT+CMEE=1", 'AT+CPBS="SM"', 'AT+CPBW=3,"%s",129,"Bob"' % NUMBER):
                    got = answer(client, line)
                    if got != OK:
                        failures.append("%s answered %r" % (line, got))
                if not failures and dial_and_hang_up(client, capture, "ATD>SM3;", 1, failures):
                    # The call over, the handset gives the line back.
                    if not wait_for(client, "AT", rb"^\r\nOK\r\n$", 30):
                        failures.append("the line was not given back after the call")
                    else:
                        dial_and_hang_up(client, capture, 'ATD>"bob";', 2, failures)
            client.close()
    finally:
        stop_handset(handset, err, err_path, failures)
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("kept for a look:", work)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
