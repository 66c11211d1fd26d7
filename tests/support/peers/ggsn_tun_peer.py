#!/usr/bin/env python3
"""A host server behind the built-in network's GGSN: in a private network namespace, `handset
--realtime --ggsn-tun gg0 --dcm-test gprs:apn=internet,user=web,password=web --http-get ...` makes
the GGSN route the PDP context's packets to the tun device gg0 (192.0.2.1/24 here) instead of
answering them, and the handset's own TCP (the firmware's data call manager, IP stack and SNDCP link
driver over the transaction the program starts as the manager's application) fetches a 100 kB file
from `python3 -m http.server` on 192.0.2.1. The file must arrive byte for byte; tshark reads the
handset's `--ip-pcap` capture and a capture of gg0: no malformed packets, no TCP segment with a bad
checksum on the tun.

Usage: ggsn_tun_peer.py HANDSET. Exit 0 passed, 1 failed, 77 skipped (no network namespaces,
no tun device or no tshark on this machine)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pdp_tun_peer

HOST = "192.0.2.1"


def tshark_count(capture, display_filter, *options):
    out = subprocess.run(["tshark", "-n", "-r", capture, *options, "-Y", display_filter, "-T", "fields", "-e",
                          "frame.number"], capture_output=True, text=True).stdout
    return len([l for l in out.splitlines() if l.strip()])


def inside(handset):
    d = tempfile.mkdtemp(prefix="ggsn_tun_")
    with open(os.path.join(d, "net.txt"), "w") as f:
        f.write("cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
                "subscriber card\nptmsi C0A1B2C3\n")
    served = os.path.join(d, "www")
    os.mkdir(served)
    data = os.urandom(100 * 1024)
    with open(os.path.join(served, "file.bin"), "wb") as f:
        f.write(data)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    got = os.path.join(d, "got.bin")
    out = open(os.path.join(d, "out.txt"), "w")
    p = subprocess.Popen(["stdbuf", "-oL", handset, "--realtime", "--for", "240s", "--flash", os.path.join(d, "flash.img"), "--sim",
                          os.path.join(d, "sim.txt"), "--net", os.path.join(d, "net.txt"), "--register", "--gprs",
                          "--pin", "1234", "--ggsn-tun", "gg0", "--dcm-test", "gprs:apn=internet,user=web,password=web", "--http-get",
                          HOST + ":8000/file.bin=" + got, "--ip-pcap", os.path.join(d, "ip.pcap")],
                         stdout=out, stderr=subprocess.STDOUT)
    def tun_there():
        return subprocess.run(["ip", "link", "show", "gg0"], capture_output=True).returncode == 0

    for _ in range(50):
        if tun_there() or p.poll() is not None:
            break
        time.sleep(0.1)
    server = capture = None
    ok = tun_there()
    if ok:
        subprocess.run(["sysctl", "-qw", "net.ipv6.conf.gg0.disable_ipv6=1"], check=False)
        subprocess.run(["ip", "addr", "add", HOST + "/24", "dev", "gg0"], check=True)
        subprocess.run(["ip", "link", "set", "gg0", "up"], check=True)
        server = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", HOST, "8000"], cwd=served,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        capture = subprocess.Popen(["tshark", "-q", "-i", "gg0", "-w", os.path.join(d, "tun.pcap")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The program stops its transaction once the fetch is over; its run ends at --for.
        end = time.time() + 230
        while time.time() < end and p.poll() is None:
            if "dcm-test: STOP_CNF" in open(os.path.join(d, "out.txt")).read():
                break
            time.sleep(0.5)
        time.sleep(1)
    p.terminate()
    p.wait()
    for q in (server, capture):
        if q is not None:
            q.terminate()
            q.wait()
    out.close()
    text = open(os.path.join(d, "out.txt")).read()
    print("\n".join(l for l in text.splitlines() if l.startswith(("dcm-test:", "http:", "ip:", "llc:", "ip-pcap", "  ggsn"))))
    same = os.path.exists(got) and open(got, "rb").read() == data
    print("ggsn_tun_peer: file %s" % ("equal" if same else "missing or different"))
    ok = ok and same
    for name in ("ip.pcap", "tun.pcap"):
        cap = os.path.join(d, name)
        if not os.path.exists(cap):
            print("ggsn_tun_peer: no %s" % name)
            ok = False
            continue
        bad = tshark_count(cap, "_ws.malformed")
        segments = tshark_count(cap, "tcp")
        print("ggsn_tun_peer: %s: %d TCP segments, %d malformed" % (name, segments, bad))
        ok = ok and bad == 0 and segments > 0
    bad_sum = tshark_count(os.path.join(d, "tun.pcap"), "tcp.checksum.status == 0", "-o", "tcp.check_checksum:TRUE")
    print("ggsn_tun_peer: tun.pcap: %d TCP segments with a bad checksum" % bad_sum)
    ok = ok and bad_sum == 0
    if ok:
        shutil.rmtree(d, ignore_errors=True)
    else:
        print("ggsn_tun_peer: kept " + d)
    return 0 if ok else 1


def main():
    return pdp_tun_peer.run(__file__, __doc__, inside, needs=("tshark",))


if __name__ == "__main__":
    sys.exit(main())
