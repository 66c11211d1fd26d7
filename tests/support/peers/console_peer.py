#!/usr/bin/env python3
"""The console of a running handset (`handset --console tcp:PORT`, real time) as a user drives it:
once the handset has registered on the built-in network of examples/net.txt, `sms 99 TEXT` has the
network deliver a short message, keys are pressed, bad commands get their ERROR lines, `call 5551234`
makes the network page the subscriber and offer a call, `screenshot FILE` saves the ringing screen,
`quit` ends the run. The handset's GSMTAP capture, read by tshark, must hold the message's text in an
SMS-DELIVER and the network's SETUP from 5551234.

Usage: console_peer.py HANDSET SOURCE_DIR. Exit 0 passed, 1 failed, 77 skipped (no tshark)."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 1
    handset, source = sys.argv[1], sys.argv[2]
    if shutil.which("tshark") is None:
        if os.environ.get("CI") == "true":
            print("FAIL: tshark missing and CI=true")
            return 1
        print("skipped: no tshark")
        return SKIP
    work = tempfile.mkdtemp(prefix="console_peer_")
    port = free_port()
    cap = os.path.join(work, "cap.pcap")
    shot = os.path.join(work, "ring.png")
    out = open(os.path.join(work, "out.txt"), "w")
    p = subprocess.Popen([handset, "--net", os.path.join(source, "examples", "net.txt"), "--register", "--pin",
                          "1234", "--for", "90s", "--console", "tcp:%d" % port, "--gsmtap", cap],
                         cwd=work, stdout=out, stderr=subprocess.STDOUT)
    failures = []
    try:
        end = time.time() + 20
        conn = None
        while conn is None and time.time() < end:
            try:
                conn = socket.create_connection(("127.0.0.1", port), timeout=10)
            except OSError:
                time.sleep(0.2)
        if conn is None:
            print("FAIL: no console on port %d" % port)
            return 1
        f = conn.makefile("rw")

        def command(line):
            f.write(line + "\n")
            f.flush()
            answer = f.readline().strip()
            print("%-28s -> %s" % (line, answer))
            return answer

        # The registration takes about 11 s of the run.
        time.sleep(14)
        for line, want in [("sms 99 Hello from the console", "OK"), ("bogus", "ERROR: unknown command 'bogus'"),
                           ("call 55a", "ERROR: call needs the caller's number (1..20 digits)"),
                           ("key NOSUCHKEY", "ERROR: unknown key 'NOSUCHKEY'"), ("key 1", "OK"),
                           ("key CLEAR", "OK")]:
            if command(line) != want:
                failures.append("%s: not %s" % (line, want))
        time.sleep(10)  # paged, the message delivered and acknowledged
        if command("call 5551234") != "OK":
            failures.append("call")
        time.sleep(8)  # paged, SETUP, ringing
        if command("screenshot " + shot) != "OK" or not os.path.getsize(shot):
            failures.append("no screenshot")
        if command("quit") != "OK":
            failures.append("quit")
        conn.close()
        p.wait(timeout=30)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        out.close()
    if p.returncode != 0:
        failures.append("handset exit %d" % p.returncode)

    def tshark(fields, filt):
        r = subprocess.run(["tshark", "-r", cap, "-Y", filt, "-T", "fields"] + sum([["-e", x] for x in fields], []),
                           capture_output=True, text=True, timeout=120)
        return [l for l in r.stdout.splitlines() if l.strip()]

    setup = tshark(["gsm_a.dtap.cld_party_bcd_num", "gsm_a.dtap.clg_party_bcd_num"],
                   "gsm_a.dtap.msg_cc_type == 0x05 && gsm_a.dtap.clg_party_bcd_num")
    if not any("5551234" in l for l in setup):
        failures.append("no SETUP from 5551234 on the air: %r" % setup)
    texts = tshark(["gsm_sms.sms_text"], "gsm_sms")
    if not any("Hello from the console" in t for t in texts):
        failures.append("no SMS-DELIVER with the text: %r" % texts)
    log = open(os.path.join(work, "out.txt")).read()
    for f_ in failures:
        print("FAIL:", f_)
    if failures:
        print(log[-3000:])
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
