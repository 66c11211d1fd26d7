#!/usr/bin/env python3
"""gsmlib's gsmctl (a real 27.007 client library) against `handset --at pty`.

A pseudo-terminal has no modem-control lines, and gsmlib toggles DTR when it opens its device: on
the pty that fails with ENOTTY ("clearing DTR failed", errno 25, checked first, so the reason
stays known). The client runs with modemlines.c preloaded, which takes the modem-line requests
that the pty refused as done, and changes nothing else: every command and answer goes between
gsmlib and the handset. Then, on the handset registered on the program's network:

- gsmctl ME prints the manufacturer, model, revision and serial number, which are the handset's
  own answers to AT+CGMI, AT+CGMM, AT+CGMR and AT+CGSN (27.007 5.1-5.4);
- gsmctl BATT and SIG end without an error (+CBC, +CSQ).

Exit 0 when all holds, 1 on a failure, 77 when gsmctl or a C compiler is not installed.

usage: gsmlib_peer.py HANDSET
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from at_network_peer import Handset  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def gsmctl(device, args, preload):
    env = dict(os.environ)
    if preload:
        env["LD_PRELOAD"] = preload
    return subprocess.run(["gsmctl", "-d", device, "-b", "115200"] + args, capture_output=True, text=True,
                          timeout=120, env=env)


def answer_text(answer):
    """The information text of a one-line answer: 'AT+CGMI\\r\\r\\nTEXT\\r\\n\\r\\nOK\\r\\n' -> TEXT."""
    m = re.fullmatch(r"[^\r]*\r\r\n([^\r\n]*)\r\n\r\nOK\r\n", answer)
    return m.group(1) if m else None


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    cc = shutil.which("cc") or shutil.which("gcc")
    if not shutil.which("gsmctl") or not cc:
        print("gsmctl (gsm-utils) or a C compiler is not installed")
        return 77
    failures = []
    work = tempfile.mkdtemp(prefix="gsmlib-peer-")
    shim = os.path.join(work, "modemlines.so")
    subprocess.run([cc, "-shared", "-fPIC", "-O2", "-Wall", "-Werror", "-o", shim,
                    os.path.join(HERE, "modemlines.c"), "-ldl"], check=True)
    cell = "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\n"
    h = Handset(sys.argv[1], work, "gsmlib", cell + "subscriber card\n", [])
    try:
        if h.at is None:
            failures.append("the handset printed no AT line")
            return 1
        registered = h.wait_for("AT+CREG?", r"\+CREG: 0,[15]\r\n")
        if not re.search(r"\+CREG: 0,[15]\r\n", registered):
            failures.append("not registered: %r" % registered)
        own = {}
        for name, line in (("Manufacturer", "AT+CGMI"), ("Model", "AT+CGMM"), ("Revision", "AT+CGMR"),
                           ("Serial Number", "AT+CGSN")):
            own[name] = answer_text(h.command(line))
            if not own[name]:
                failures.append("%s gave no information text" % line)
        device = os.readlink("/proc/self/fd/%d" % h.at.fd)
        # gsmlib reads the line alone from here.
        h.at.close()
        h.at = None

        plain = gsmctl(device, ["ME"], None)
        print("gsmctl ME on the bare pty:", plain.returncode, repr(plain.stderr))
        if plain.returncode == 0 or "clearing DTR failed" not in plain.stderr:
            failures.append("without the modem lines gsmctl did not stop at the DTR toggle: %r" % plain.stderr)

        me = gsmctl(device, ["ME"], shim)
        print("gsmctl ME:", me.returncode, repr(me.stdout), repr(me.stderr))
        expected = "".join("<ME%d>  %s: %s\n" % (i, name, own[name])
                           for i, name in enumerate(("Manufacturer", "Model", "Revision", "Serial Number")))
        if me.returncode != 0 or me.stdout != expected:
            failures.append("gsmctl ME printed %r (rc %d, %r), not %r" % (me.stdout, me.returncode, me.stderr,
                                                                         expected))
        for what in ("BATT", "SIG"):
            r = gsmctl(device, [what], shim)
            print("gsmctl %s:" % what, r.returncode, repr(r.stdout), repr(r.stderr))
            if r.returncode != 0 or not r.stdout.startswith("<%s0>" % what):
                failures.append("gsmctl %s: rc %d, %r, %r" % (what, r.returncode, r.stdout, r.stderr))
    finally:
        h.stop(failures)
        for f in failures:
            print("FAIL:", f, file=sys.stderr)
        if failures:
            print("kept:", work, file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)
    if failures:
        return 1
    print("gsmctl ME, BATT and SIG answered by the handset over its AT pty")
    return 0


if __name__ == "__main__":
    sys.exit(main())
