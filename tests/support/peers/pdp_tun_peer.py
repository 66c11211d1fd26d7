#!/usr/bin/env python3
"""The host kernel over the handset's PDP context: `handset --realtime --pdp-tun ms0` (the program's
stand-in of the data call manager) in a private network namespace on the built-in network, whose
first cell carries GPRS (its packet side, SGSN and GGSN); once it prints the granted address, ms0 gets that address (/32) and the default
route, and the host's own IP stack sends ICMP echo requests (RFC 792) and a UDP datagram to the echo
port (RFC 862) of 192.0.2.1 through it. The built-in network's GGSN answers them; the answers must
come back through the tun device to the host's sockets, with their payloads.

Usage: pdp_tun_peer.py HANDSET. Exit 0 passed, 1 failed, 77 skipped (no network namespaces or
no tun device on this machine)."""
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
HOST = "192.0.2.1"


def checksum(b):
    if len(b) % 2:
        b += b"\0"
    s = sum(struct.unpack("!%dH" % (len(b) // 2), b))
    while s >> 16:
        s = (s & 0xFFFF) + (s >> 16)
    return ~s & 0xFFFF


def ping(seq, payload):
    """One echo request through the kernel's raw ICMP socket; True when its reply came."""
    s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
    s.settimeout(8)
    head = struct.pack("!BBHHH", 8, 0, 0, 0x4844, seq)
    s.sendto(struct.pack("!BBHHH", 8, 0, checksum(head + payload), 0x4844, seq) + payload, (HOST, 0))
    end = time.time() + 8
    while time.time() < end:
        try:
            data, _ = s.recvfrom(2048)
        except socket.timeout:
            break
        icmp = data[(data[0] & 0x0F) * 4:]
        if len(icmp) >= 8 and icmp[0] == 0 and struct.unpack("!HH", icmp[4:8]) == (0x4844, seq):
            return icmp[8:] == payload
    return False


def udp_echo(payload):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(8)
    s.sendto(payload, (HOST, 7))
    try:
        data, peer = s.recvfrom(2048)
    except socket.timeout:
        return False
    return data == payload and peer == (HOST, 7)


def inside(handset):
    d = tempfile.mkdtemp(prefix="pdp_tun_")
    with open(os.path.join(d, "net.txt"), "w") as f:
        f.write("cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
                "subscriber card\nptmsi C0A1B2C3\n")
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    out = open(os.path.join(d, "out.txt"), "w")
    p = subprocess.Popen([handset, "--realtime", "--for", "60s", "--flash", os.path.join(d, "flash.img"), "--sim",
                          os.path.join(d, "sim.txt"), "--net", os.path.join(d, "net.txt"), "--register", "--gprs",
                          "--pin", "1234", "--pdp-tun", "ms0,apn=internet"], stdout=out, stderr=subprocess.STDOUT)
    address = None
    for _ in range(50):
        time.sleep(1)
        m = re.search(r"pdp-tun: context \d+ active at [0-9.]+ s, address ([0-9.]+) on ms0",
                      open(os.path.join(d, "out.txt")).read())
        if m:
            address = m.group(1)
            break
        if p.poll() is not None:
            break
    ok = address is not None
    if ok:
        subprocess.run(["sysctl", "-qw", "net.ipv6.conf.ms0.disable_ipv6=1"], check=False)
        subprocess.run(["ip", "addr", "add", address + "/32", "dev", "ms0"], check=True)
        subprocess.run(["ip", "link", "set", "ms0", "up"], check=True)
        subprocess.run(["ip", "route", "add", "default", "dev", "ms0"], check=True)
        answered = sum(ping(seq, bytes((seq + i) & 0xFF for i in range(56))) for seq in range(3))
        echoed = udp_echo(b"handset over gprs " * 3)
        print("pdp_tun_peer: address %s, %d of 3 pings answered, udp echo %s" % (address, answered, echoed))
        ok = answered == 3 and echoed
    else:
        print("pdp_tun_peer: no context became active")
    p.terminate()
    p.wait()
    out.close()
    text = open(os.path.join(d, "out.txt")).read()
    print("\n".join(l for l in text.splitlines() if l.startswith(("pdp-tun", "  ggsn:", "llc:"))))
    return 0 if ok else 1


def run(script, doc, inside_fn, needs=()):
    """The main of a peer script: `--inside HANDSET` runs inside_fn in the namespace; HANDSET alone
    checks root, /dev/net/tun, the programs `needs` and network namespaces (77 when one is
    missing), then runs the script again inside a new network namespace."""
    name = os.path.splitext(os.path.basename(script))[0]
    if len(sys.argv) == 3 and sys.argv[1] == "--inside":
        return inside_fn(sys.argv[2])
    if len(sys.argv) != 2:
        print(doc)
        return 2
    if os.geteuid() != 0 or not os.path.exists("/dev/net/tun"):
        print("%s: needs root and /dev/net/tun: skipped" % name)
        return SKIP
    for program in needs:
        if shutil.which(program) is None:
            print("%s: no %s: skipped" % (name, program))
            return SKIP
    probe = subprocess.run(["unshare", "-n", "true"], capture_output=True)
    if probe.returncode != 0:
        print("%s: no network namespaces here: skipped" % name)
        return SKIP
    return subprocess.run(["unshare", "-n", sys.executable, os.path.abspath(script), "--inside",
                           sys.argv[1]]).returncode


def main():
    return run(__file__, __doc__, inside)


if __name__ == "__main__":
    sys.exit(main())
