#!/usr/bin/env python3
"""The AT line of `handset --at pty` registered on the program's built-in network, from a fresh
flash image each run, as a 27.007 client sees it:

- on network 001-01 (a two-digit MNC, GSM 04.08 10.5.1.3 filler 0xF), AT+COPS=? lists the
  current network once, with <stat> 2 and its numeric name "00101" (27.007 7.3); on network
  310-410 (a three-digit MNC) "310410";
- attached for GPRS as well (--gprs), AT+COPS=? typed at once after the attach (the packet
  transfer of the attach still running) gives the same list, and the handset stays attached
  and on the same run (no restart);
- with the packet domain registered alone (--gprs-only) on LAC 1, cell 1, AT+CGREG=2 then
  AT+CGREG? gives +CGREG: 2,1,"0001","0001" (27.007 10.1.20);
- there AT+CGSN gives a valid IMEI (3GPP TS 23.003 6.2.1: 14 digits and their Luhn check digit),
  and the IMEI the handset sends the SGSN's IDENTITY REQUEST (tshark on the --gsmtap capture,
  24.008 10.5.1.4, check digit sent as 0) has the same 14 digits.

Exit 0 when all holds, 1 on a failure.

usage: at_network_peer.py HANDSET
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from at_client import AtClient, stop_handset, wait_at_line  # noqa: E402


def luhn_ok(digits):
    """The check digit of 23.003 6.2.1 (the Luhn formula over the first 14 digits) is the 15th."""
    if not re.fullmatch(r"[0-9]{15}", digits):
        return False
    total = 0
    for i, c in enumerate(digits[:14]):
        d = int(c) * (2 if i % 2 == 1 else 1)
        total += d - 9 if d > 9 else d
    return (10 - total % 10) % 10 == int(digits[14])


class Handset:
    """One handset run on a network file of its own, from a fresh flash image."""

    def __init__(self, path, work, name, net, extra):
        self.dir = os.path.join(work, name)
        os.makedirs(self.dir)
        with open(os.path.join(self.dir, "net.txt"), "w") as f:
            f.write(net)
        self.air = os.path.join(self.dir, "air.pcap")
        self.err_path = os.path.join(self.dir, "handset.err")
        self.err = open(self.err_path, "w")
        self.proc = subprocess.Popen([path, "--at", "pty", "--realtime", "--for", "5min", "--flash",
                                      os.path.join(self.dir, "flash.img"), "--pin", "1234", "--register", "--net",
                                      os.path.join(self.dir, "net.txt"), "--gsmtap", self.air] + extra,
                                     stdout=subprocess.DEVNULL, stderr=self.err)
        device = wait_at_line(self.proc, self.err_path)
        self.at = AtClient(device, timeout=60) if device else None
        if self.at:
            self.ready()

    def ready(self, seconds=60):
        """Types AT until the line answers OK (the link is the PC's once the start is through)."""
        end = time.monotonic() + seconds
        self.at.timeout = 2
        while time.monotonic() < end:
            try:
                if self.at.command("AT").endswith(b"\r\nOK\r\n"):
                    break
            except TimeoutError:
                pass
        self.at.drain()
        self.at.timeout = 60

    def command(self, line):
        return self.at.command(line).decode("latin-1")

    def wait_for(self, line, pattern, seconds=90):
        """Repeats LINE until its answer matches PATTERN; the last answer."""
        end = time.monotonic() + seconds
        answer = ""
        while time.monotonic() < end:
            answer = self.command(line)
            if re.search(pattern, answer):
                break
            time.sleep(1)
        return answer

    def stop(self, failures):
        if self.at:
            self.at.close()
        stop_handset(self.proc, self.err, self.err_path, failures)


def air_imeis(capture):
    """The IMEIs of the mobile identities the handset sent (uplink), as tshark reads them."""
    r = subprocess.run(["tshark", "-r", capture, "-Y", "gsmtap.uplink == 1 && gsm_a.imei", "-T", "fields", "-e",
                        "gsm_a.imei"], capture_output=True, text=True, timeout=120)
    return [v for line in r.stdout.split() for v in line.split(",") if v]


def check_cops(h, want, failures):
    registered = h.wait_for("AT+CREG?", r"\+CREG: 0,[15]\r\n")
    if not re.search(r"\+CREG: 0,[15]\r\n", registered):
        failures.append("not registered: %r" % registered)
        return
    answer = h.command("AT+COPS=?")
    expected = "AT+COPS=?\r\r\n+COPS: (2,\"\",\"\",\"%s\"),,(0,1,3,4),(0,2)\r\n\r\nOK\r\n" % want
    print("AT+COPS=? on %s: %r" % (want, answer))
    if answer != expected:
        failures.append("AT+COPS=? answered %r, not %r" % (answer, expected))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    handset = sys.argv[1]
    failures = []
    work = tempfile.mkdtemp(prefix="at-network-peer-")
    cell = "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"

    # 001-01: a two-digit MNC.
    h = Handset(handset, work, "two-digit", cell + "subscriber card\n", [])
    try:
        if h.at is None:
            failures.append("the handset printed no AT line")
        else:
            check_cops(h, "00101", failures)
    finally:
        h.stop(failures)

    # 001-01 attached for GPRS too: the search interrupts the attach's packet transfer.
    h = Handset(handset, work, "gprs-attached", cell + "subscriber card\n", ["--gprs"])
    try:
        if h.at is None:
            failures.append("the handset printed no AT line")
        else:
            attached = h.wait_for("AT+CGATT?", r"\+CGATT: 1\r\n")
            if "+CGATT: 1\r\n" not in attached:
                failures.append("not attached: %r" % attached)
            else:
                check_cops(h, "00101", failures)
                answer = h.command("AT+CGATT?")
                print("AT+CGATT? after the search: %r" % answer)
                if answer != "AT+CGATT?\r\r\n+CGATT: 1\r\n\r\nOK\r\n":
                    failures.append("after the search AT+CGATT? answered %r" % answer)
    finally:
        h.stop(failures)
    with open(h.err_path) as f:
        restarts = [line for line in f if "reset" in line or "AT commands on" in line]
    # The AT line's path is printed once per start: twice would be a restart.
    if sum("AT commands on" in line for line in restarts) != 1 or any("reset" in line for line in restarts):
        failures.append("the GPRS-attached handset restarted: %r" % restarts)

    # 310-410: a three-digit MNC.
    h = Handset(handset, work, "three-digit", "cell arfcn=20 mcc=310 mnc=410 lac=1 ci=1 att=0 level=-60\n"
                "subscriber card\n", [])
    try:
        if h.at is None:
            failures.append("the handset printed no AT line")
        else:
            check_cops(h, "310410", failures)
    finally:
        h.stop(failures)

    # The packet domain alone on LAC 1, cell 1 (+CGREG's location and cell in %04X); the SGSN
    # asks for the IMEI at the attach.
    h = Handset(handset, work, "gprs-only", cell + "subscriber card\ngprs-identity imei\n", ["--gprs-only"])
    imei = ""
    try:
        if h.at is None:
            failures.append("the handset printed no AT line")
        else:
            h.command("AT+CGREG=2")
            answer = h.wait_for("AT+CGREG?", r"\+CGREG: 2,[15]")
            # The read form's answer, behind any unsolicited +CGREG report.
            answer = answer[answer.find("AT+CGREG?"):]
            expected = "AT+CGREG?\r\r\n+CGREG: 2,1,\"0001\",\"0001\"\r\n\r\nOK\r\n"
            print("AT+CGREG?: %r" % answer)
            if answer != expected:
                failures.append("AT+CGREG? answered %r, not %r" % (answer, expected))
            answer = h.command("AT+CGSN")
            m = re.fullmatch(r"AT\+CGSN\r\r\n([0-9]+)\r\n\r\nOK\r\n", answer)
            imei = m.group(1) if m else ""
            print("AT+CGSN: %r" % answer)
            if not luhn_ok(imei):
                failures.append("AT+CGSN gave %r: not 14 digits and their check digit" % answer)
    finally:
        h.stop(failures)
    if shutil.which("tshark"):
        seen = air_imeis(h.air)
        print("IMEIs sent on the air:", seen)
        if not seen:
            failures.append("no IMEI sent on the air")
        elif any(s[:14] != imei[:14] for s in seen):
            failures.append("the air's IMEIs %r are not AT+CGSN's %r" % (seen, imei))
    else:
        print("tshark is not installed: the IMEI on the air is not read back")

    for f in failures:
        print("FAIL:", f, file=sys.stderr)
    if failures:
        print("kept:", work, file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("+COPS=? on both networks and attached for GPRS, the IMEI on its paths and +CGREG's location answered")
    return 0


if __name__ == "__main__":
    sys.exit(main())
