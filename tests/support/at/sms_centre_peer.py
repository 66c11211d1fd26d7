#!/usr/bin/env python3
"""The card's service centre on the AT line of the whole handset, and a message sent to it.

`handset --at pty --realtime --net FILE` runs with the default test card, whose PIN1 is asked at
start and whose first EF SMSP record holds the centre +15550100 (international, ISDN). A small
client types on the pty: AT+CPIN="1234", then AT+CREG? until the handset is registered on the
built-in network; AT+CSCA? must then read the card's centre (3GPP TS 27.005 3.3.1:
+CSCA: "+15550100",145), and a text-mode AT+CMGS must be answered +CMGS: <mr> and OK once the
network's centre took it. The network's log of the run shows the RP-DATA and its RP-ACK; with
tshark installed, the RP-DATA read from the handset's GSMTAP capture goes to +15550100
(24.011 8.2.5.2, the RP destination address).

The handset runs in real time (--realtime), so the waits are wall-clock seconds. Exit 0 when
all holds, 1 on a failure, 77 when the handset program is missing.

usage: sms_centre_peer.py HANDSET
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from at_client import AtClient, wait_at_line  # noqa: E402

NET = "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n"
RUN_SECONDS = 90


def wait_registered(client, handset, seconds=60.0):
    """True once +CREG? reads the handset registered (27.007 <stat> 1 home or 5 roaming)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end and handset.poll() is None:
        answer = client.command("AT+CREG?").decode("latin-1")
        if re.search(r"\+CREG: [0-9],[15]\r\n", answer):
            return True
        time.sleep(1.0)
    return False


def wait_line(client, handset, seconds=30.0):
    """True once the line answers "AT" with OK (the parser serves it once its start has run)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end and handset.poll() is None:
        try:
            if client.command("AT").endswith(b"\r\nOK\r\n"):
                return True
        except TimeoutError:
            client.drain()
    return False


def main():
    if len(sys.argv) < 2 or not os.access(sys.argv[1], os.X_OK):
        print("usage: sms_centre_peer.py HANDSET", file=sys.stderr)
        return 77
    failures = []
    with tempfile.TemporaryDirectory(prefix="sms_centre_") as work:
        net = os.path.join(work, "card.net")
        with open(net, "w") as f:
            f.write(NET)
        out_path = os.path.join(work, "handset.out")
        capture = os.path.join(work, "air.pcap")
        args = [sys.argv[1], "--at", "pty", "--realtime", "--for", "%ds" % RUN_SECONDS, "--flash",
                os.path.join(work, "flash.img"), "--net", net, "--gsmtap", capture]
        with open(out_path, "w") as out:
            handset = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT)
            try:
                device = wait_at_line(handset, out_path, seconds=30.0)
                if device is None:
                    failures.append("the handset named no AT line")
                else:
                    client = AtClient(device, timeout=2.0)
                    client.drain()
                    if not wait_line(client, handset):
                        failures.append("the AT line never answered")
                    client.timeout = 20.0
                    answer = client.command('AT+CPIN="1234"').decode("latin-1")
                    if not answer.endswith("\r\nOK\r\n"):
                        failures.append("AT+CPIN: %r" % answer)
                    if not wait_registered(client, handset):
                        failures.append("the handset did not register")
                    else:
                        answer = client.command("AT+CSCA?").decode("latin-1")
                        if answer != 'AT+CSCA?\r\r\n+CSCA: "+15550100",145\r\n\r\nOK\r\n':
                            failures.append("AT+CSCA?: %r" % answer)
                        client.command("AT+CMGF=1")
                        prompt = client.raw(b'AT+CMGS="1234"\r', lambda d: d.endswith(b"\r\n> "))
                        if not prompt.endswith(b"\r\n> "):
                            failures.append("AT+CMGS: %r" % prompt)
                        client.timeout = 60.0
                        answer = client.command("hello\x1a").decode("latin-1")
                        if not re.search(r"\r\n\+CMGS: [0-9]+\r\n\r\nOK\r\n$", answer):
                            failures.append("the message: %r" % answer)
                    client.close()
                handset.wait(timeout=RUN_SECONDS + 30)
            except (TimeoutError, subprocess.TimeoutExpired) as e:
                failures.append("no answer in time: %s" % e)
                handset.kill()
                handset.wait()
        with open(out_path, errors="replace") as f:
            log = f.read()
        if "watchdog reset" in log or "blocking error" in log:
            failures.append("the handset restarted")
        if not re.search(r"CP-DATA RP-DATA ref=[0-9]+ tpdu=", log) or "CP-DATA RP-ACK" not in log:
            failures.append("the network's log has no RP-DATA and RP-ACK")
        if shutil.which("tshark"):
            # The RP-DATA, MS to network (message type 0), decoded whole.
            r = subprocess.run(["tshark", "-r", capture, "-Y", "gsm_a.rp.msg_type == 0x00", "-V"], capture_output=True,
                               text=True, timeout=60)
            if not re.search(r"RP-Destination Address - \(15550100\)", r.stdout):
                failures.append("the RP-DATA on the air does not go to +15550100:\n%s" % r.stdout[-2000:])
        if failures:
            print(log[-4000:])
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
