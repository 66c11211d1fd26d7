#!/usr/bin/env python3
"""A small AT command client over a serial device (a pty of `handset --at pty`).

Sends one command line at a time and reads until a final result code of
V.250 / 3GPP TS 27.007 / 27.005 arrives (OK, ERROR, +CME ERROR: n, +CMS ERROR: n,
NO CARRIER, BUSY, NO ANSWER, NO DIALTONE, CONNECT...), or a text-entry prompt "> ".

As a program: at_client.py DEVICE LINE... prints each answer as one JSON list
of the lines received (echo included), so a test can compare them.
"""
import json
import os
import re
import select
import subprocess
import sys
import termios
import time

FINAL = re.compile(rb"(?:^|\r\n)(OK|ERROR|\+CME ERROR: [^\r\n]*|\+CMS ERROR: [^\r\n]*|NO CARRIER|BUSY|"
                   rb"NO ANSWER|NO DIALTONE|CONNECT[^\r\n]*)\r\n$")


class AtClient:
    def __init__(self, device, timeout=10.0):
        self.fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
        attrs = termios.tcgetattr(self.fd)
        attrs[0] = 0  # raw: no input processing
        attrs[1] = 0
        attrs[3] = 0
        attrs[6][termios.VMIN] = 0
        attrs[6][termios.VTIME] = 0
        termios.tcsetattr(self.fd, termios.TCSANOW, attrs)
        self.timeout = timeout

    def close(self):
        os.close(self.fd)

    def read_until(self, done):
        data = b""
        end = time.monotonic() + self.timeout
        while not done(data):
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError("no final result; received %r" % data)
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                chunk = os.read(self.fd, 4096)
                data += chunk
        return data

    def drain(self, quiet=0.3):
        """Reads and returns what arrives until the line is quiet."""
        data = b""
        while True:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                return data
            data += os.read(self.fd, 4096)

    def command(self, line, numeric=False):
        """Sends LINE with CR; returns the raw answer up to its final result."""
        os.write(self.fd, line.encode("latin-1") + b"\r")
        if numeric:
            return self.read_until(lambda d: re.search(rb"(?:^|[^0-9])[0-9]+\r$", d) is not None)
        return self.read_until(lambda d: FINAL.search(d) is not None)

    def raw(self, data, until):
        os.write(self.fd, data)
        return self.read_until(until)


# The air, as tshark reads the handset's GSMTAP capture.
def air_fields(capture, display_filter, fields):
    """The rows tshark reads of the capture for the filter, one string of the fields each."""
    args = ["tshark", "-r", capture, "-Y", display_filter, "-T", "fields"]
    for f in fields:
        args += ["-e", f]
    r = subprocess.run(args, capture_output=True, text=True, timeout=60)
    return [row for row in r.stdout.splitlines() if row]


def wait_air(capture, display_filter, fields, want, seconds=30):
    """Reads the capture again until the rows are `want` (the capture is written as the frames go)."""
    end = time.monotonic() + seconds
    rows = []
    while time.monotonic() < end:
        rows = air_fields(capture, display_filter, fields)
        if rows == want:
            return rows
        time.sleep(0.5)
    return rows


def wait_at_line(handset, err_path, seconds=20.0):
    """The pty a starting `handset --at pty` names on its error output ("AT commands on DEVICE"),
    or None when it names none within SECONDS or ends first."""
    end = time.monotonic() + seconds
    while time.monotonic() < end and handset.poll() is None:
        with open(err_path, errors="replace") as f:
            m = re.search(r"AT commands on (\S+)", f.read())
        if m:
            return m.group(1)
        time.sleep(0.1)
    return None


def stop_handset(handset, err, err_path, failures):
    """Ends a `handset` run: terminated (killed when it does not end in 10 s), its error output
    ERR closed and read back; a restart it printed (watchdog reset, blocking error) is a failure."""
    handset.terminate()
    try:
        handset.wait(timeout=10)
    except subprocess.TimeoutExpired:
        handset.kill()
        handset.wait()
    err.close()
    with open(err_path, errors="replace") as f:
        rest = f.read()
    if "watchdog reset" in rest or "blocking error" in rest:
        failures.append("the handset restarted: %s" % rest)


def main():
    if len(sys.argv) < 3:
        print("usage: at_client.py DEVICE LINE...", file=sys.stderr)
        return 2
    c = AtClient(sys.argv[1])
    c.drain()
    for line in sys.argv[2:]:
        answer = c.command(line)
        print(json.dumps(answer.decode("latin-1")))
    c.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
