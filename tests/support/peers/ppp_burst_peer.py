#!/usr/bin/env python3
"""A PC on dial-up GPRS that sends faster than the radio carries: `handset --pace 4 --at pty`
(simulated time four times as fast as the wall clock, so the burst's minutes of radio take a
quarter of them) on the built-in network (four PDCHs, CS-1 both ways, a class 12 handset), ATD*99#, LCP, PAP and
IPCP up (the PC's side framed by ppp_scapy_peer.py's helpers), a first 100 datagrams, then N UDP
datagrams of 1,008 octets (IP length) to the echo port of 192.0.2.1 written to the AT pty in one
go, as fast as the pty takes them. Checked, the network's side read by tshark in the run's GSMTAP
capture:

- the line drains at the radio's rate: the burst's octets are all taken by the handset, within
  1.3 times the time the uplink timeslots in use (the capture's) need for its IP octets at 20
  octets per CS-1 block, plus 20 s (simulated time: the wall clock's times PACE); the pty holds the PC meanwhile (the handset's line flow
  control), nothing is refused;
- every datagram of the burst reaches the network or is dropped by the PPP server at its queue's
  bound (the handset shows each drop), and every echo the network sends comes to the PC;
- an LCP Echo-Request put between the burst's frames every 5 s, and one after the burst, are
  answered;
- after the burst a datagram still goes through and its echo comes back;
- the handset process's resident memory after the burst is within 1 MiB of before (measured after
  the first 100 datagrams, which fill the simulator's bounded records of the radio traffic).

Usage: ppp_burst_peer.py HANDSET N. Exit 0 passed, 1 failed, 77 skipped (no scapy or tshark)."""
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ppp_scapy_peer as base  # noqa: E402

SKIP = 77
IPV4, LCP = base.IPV4, base.LCP
DGRAM = 1008
WARM_UP = 100  # datagrams before the burst
# Sequence numbers (and IP identifications) of the datagrams outside the burst's 0..N-1.
WARM_SEQ, FIRST_SEQ, AFTER_SEQ = 60000, 0xFFFD, 0xFFFE
CS1_OCTETS, TIMESLOTS, BLOCK_PERIOD = 20, 4, 0.240 / 12
# Simulated seconds per second of the wall clock (handset --pace): the PC's own waits stay in wall
# seconds (they only need to be long enough), the radio's rates are simulated ones.
PACE = 4


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def datagram(address, seq):
    body = struct.pack("!I", seq) + bytes((seq + i) & 0xFF for i in range(DGRAM - 28 - 4))
    ip = base.IP(src=address, dst=base.ECHO_HOST, id=seq % 0xFFFF) / base.UDP(sport=41000, dport=7) / body
    raw = bytes(ip)
    assert len(raw) == DGRAM
    return raw


def echoes(link, address, got):
    """Takes the echoed datagrams out of the pending packets, their sequence numbers into `got`."""
    link.deframe()
    keep = []
    for p in link.pending:
        if p.proto == IPV4:
            raw = bytes(p.payload)
            if len(raw) >= 32 and raw[16:20] == bytes(map(int, address.split("."))) and raw[9] == 17:
                got.add(struct.unpack("!I", raw[28:32])[0])
                continue
        keep.append(p)
    link.pending = keep


def lcp_echo(link, ident, timeout):
    link.send(base.PPP(proto=LCP) / base.PPP_LCP_Echo(code=9, id=ident, magic_number=0, data=b"ping"))
    return link.expect(LCP, (10,), ident=ident, timeout=timeout) is not None


def run(handset, count):
    d = tempfile.mkdtemp(prefix="ppp_burst_")
    with open(os.path.join(d, "net.txt"), "w") as f:
        f.write("cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2 pdch=4,2,3,5\n"
                "subscriber card\nptmsi C0A1B2C3\npcu ms-class=12 cs-up=1 cs-down=1\n")
    budget = 4 * count * DGRAM / (TIMESLOTS * CS1_OCTETS / BLOCK_PERIOD) + 60
    out_path = os.path.join(d, "out.txt")
    out = open(out_path, "w")
    p = subprocess.Popen(["stdbuf", "-oL", handset, "--pace", str(PACE), "--for", "%ds" % int(budget + 200), "--flash",
                          os.path.join(d, "flash.img"), "--sim", os.path.join(d, "sim.txt"), "--net",
                          os.path.join(d, "net.txt"), "--register", "--gprs", "--pin", "1234", "--at", "pty",
                          "--multislot-class", "12", "--gsmtap", os.path.join(d, "air.pcap")],
                         stdout=out, stderr=subprocess.STDOUT)
    pts = None
    for _ in range(1200):
        m = re.search(r"AT commands on (/dev/pts/[0-9]+)", open(out_path).read())
        if m:
            pts = m.group(1)
            break
        if p.poll() is not None:
            break
        time.sleep(0.05)
    check = base.check
    if check(pts is not None, "the handset's AT line on a pty"):
        link = base.Link(pts, open(os.path.join(d, "link.log"), "w"))
        link.log = open(os.devnull, "w")  # the burst would make the octet log huge
        result = None
        if check(base.wait_attached(link), "the handset attached (+CGATT: 1)") and base.dial(link):
            result = burst(link, p.pid, count, budget / PACE, out_path)
        link.close()
    p.terminate()
    p.wait()
    out.close()
    text = open(out_path).read()
    check("restart" not in text, "the handset never restarted")
    if pts is not None and result is not None:
        on_the_air(os.path.join(d, "air.pcap"), count, *result)
    if base.FAILURES:
        print("\n".join(text.splitlines()[-40:]))
        print("ppp_burst_peer: %d checks failed (work directory %s)" % (len(base.FAILURES), d))
        return 1
    print("ppp_burst_peer: passed")
    shutil.rmtree(d, ignore_errors=True)
    return 0


def dropped(out_path):
    """The PPP server's drops at its uplink bound so far, as the handset shows them."""
    return len(re.findall(r"ppp: uplink datagram dropped", open(out_path).read()))


def burst(link, pid, count, budget, out_path):
    """The burst on the link (`budget` wall seconds at most); returns the echoed sequence numbers,
    the simulated seconds the line took and the datagrams the PPP server dropped meanwhile."""
    check = base.check
    if base.lcp_up(link, [base.PPP_LCP_ACCM_Option(accm=0)]) is None:
        return
    pap = None
    for _ in range(5):
        link.send(base.PPP(proto=base.PAP) / base.PPP_PAP_Request(id=7, username=b"web", password=b"web"))
        pap = link.expect(base.PAP, (2, 3), ident=7, timeout=3)
        if pap is not None:
            break
    check(pap is not None, "PAP acknowledged")
    _, address = base.ipcp_up(link, first_dns=False, later_dns=False)
    base.answer_server_ipcp(link)
    if not check(address is not None, "IPCP up with the network's address"):
        return
    got = set()
    # One datagram first: the uplink TBF and the path are up before the burst is timed.
    link.write(base.frame(struct.pack("!H", IPV4) + datagram(address, FIRST_SEQ)))
    end = time.time() + 30
    while time.time() < end and FIRST_SEQ not in got:
        link.fill(0.2)
        echoes(link, address, got)
    check(FIRST_SEQ in got, "a first datagram echoed")
    got.clear()
    # The simulator keeps bounded records of the radio's traffic (its DSP's and network's logs);
    # a first run of traffic fills them, so that the memory compared is what the burst adds.
    warm = b"".join(base.frame(struct.pack("!H", IPV4) + datagram(address, WARM_SEQ + i)) for i in range(WARM_UP))
    for i in range(0, len(warm), 4096):
        link.write(warm[i:i + 4096])
        while link.fill(0):
            pass
    quiet = time.time()
    while time.time() - quiet < 10:
        if link.fill(0.2):
            quiet = time.time()
    link.pending = []
    before = rss_kib(pid)
    dropped_before = dropped(out_path)
    data = b"".join(base.frame(struct.pack("!H", IPV4) + datagram(address, i)) for i in range(count))
    start = time.time()
    sent, echo_ids, echo_ok, echo_tried = 0, 0x10, 0, 0
    next_echo = start + 5
    pending_echo = None
    shown = start
    while sent < len(data) and time.time() < start + budget:
        _, w, _ = select.select([], [link.fd], [], 0.05)
        if w:
            try:
                sent += os.write(link.fd, data[sent:sent + 4096])
            except BlockingIOError:
                pass
        while link.fill(0):
            pass
        echoes(link, address, got)
        now = time.time()
        if now - shown >= 10:
            shown = now
            print("  %3.0f s: %d of %d octets taken, %d echoed, rss %s kiB" % (
                (now - start) * PACE, sent, len(data), len(got), rss_kib(pid)), flush=True)
        if pending_echo is None and now >= next_echo:
            # The Echo-Request waits behind what the pty holds: it is answered once the line took it.
            echo_ids += 1
            echo_tried += 1
            pending_echo = (echo_ids, now)
            # Between two frames of the burst not yet taken (after a closing flag).
            at = data.find(b"\x7e\x7e", sent)
            at = len(data) if at < 0 else at + 1
            data = data[:at] + base.frame(bytes(base.PPP(proto=LCP) / base.PPP_LCP_Echo(
                code=9, id=echo_ids, magic_number=0, data=b"ping"))) + data[at:]
        if pending_echo is not None:
            link.deframe()
            for i, q in enumerate(link.pending):
                raw = bytes(q.payload)
                if q.proto == LCP and raw[:2] == bytes((10, pending_echo[0])):
                    link.pending.pop(i)
                    echo_ok += 1
                    pending_echo = None
                    next_echo = time.time() + 5
                    break
    drained = (time.time() - start) * PACE
    check(sent == len(data), "the line took the whole burst of %d datagrams (%d octets) in %.0f s" % (
        count, len(data), drained))
    # The rest of the echoes, then an Echo-Request after the burst.
    end = time.time() + 60
    quiet = time.time()
    while time.time() < end and time.time() - quiet < 15:
        n = len(got)
        link.fill(0.2)
        echoes(link, address, got)
        if len(got) != n:
            quiet = time.time()
    if pending_echo is not None:
        link.deframe()
        if any(q.proto == LCP and bytes(q.payload)[:2] == bytes((10, pending_echo[0])) for q in link.pending):
            echo_ok += 1
    check(echo_tried > 0 and echo_ok == echo_tried,
          "LCP Echo-Request answered during the burst (%d of %d)" % (echo_ok, echo_tried))
    check(lcp_echo(link, 0x60, 10),
          "LCP Echo-Request answered after the burst")
    lost = dropped(out_path) - dropped_before
    print("  burst %d: %d echoed, %d dropped by the PPP server, the line drained in %.1f s" % (
        count, len(got), lost, drained))
    later = set()
    link.write(base.frame(struct.pack("!H", IPV4) + datagram(address, AFTER_SEQ)))
    end = time.time() + 30
    while time.time() < end and AFTER_SEQ not in later:
        link.fill(0.2)
        echoes(link, address, later)
    check(AFTER_SEQ in later, "a datagram after the burst echoed")
    after = rss_kib(pid)
    check(before is not None and after is not None and after - before <= 1024,
          "resident memory after the burst %s kiB, before %s kiB" % (after, before))
    base.hang_up(link)
    return got, drained, lost


def tshark_rows(cap, display_filter, *fields):
    # -E occurrence=l: the inner layer (the GSMTAP records travel in IP/UDP themselves).
    out = subprocess.run(["tshark", "-n", "-r", cap, "-Y", display_filter, "-T", "fields", "-E", "occurrence=l"]
                         + [a for f in fields for a in ("-e", f)], capture_output=True, text=True).stdout
    return [l.split("\t") for l in out.splitlines() if l.strip()]


def on_the_air(cap, count, got, drained, lost):
    """The capture's account: what reached the network, what it echoed, the uplink's timeslots."""
    check = base.check
    burst_ids = set(range(count))
    up = {int(r[0], 0) for r in tshark_rows(cap, "gsmtap.uplink == 1 && udp.dstport == 7 && ip.len == %d" % DGRAM,
                                          "ip.id") if r[0]} & burst_ids
    down = {int(r[0], 0) for r in tshark_rows(cap, "gsmtap.uplink == 0 && udp.srcport == 7 && ip.len == %d" % DGRAM,
                                            "ip.id") if r[0]} & burst_ids
    # Held by the line, the PC loses nothing on the way up but what the PPP server drops at its
    # queue's bound (each drop shown by the handset).
    check(len(up) + lost == count, "every datagram of the burst reached the network (%d) or was dropped by the PPP"
          " server (%d) of %d" % (len(up), lost, count))
    after = AFTER_SEQ
    check(any(int(r[0], 0) == after for r in tshark_rows(cap, "gsmtap.uplink == 1 && udp.dstport == 7", "ip.id")
              if r[0]), "the datagram after the burst reached the network")
    echoed = {g % 0xFFFF for g in got} & burst_ids
    check(len(echoed) > 0 and echoed == down,
          "every echo the network sent came to the PC (%d sent, %d came)" % (len(down), len(echoed)))
    # The uplink's allocation: the timeslots that carried a tenth of its data blocks or more.
    blocks = {}
    for r in tshark_rows(cap, "gsmtap.uplink == 1 && gsmtap.chan_type == 13", "gsmtap.ts"):
        blocks[r[0]] = blocks.get(r[0], 0) + 1
    total = sum(blocks.values())
    timeslots = sum(1 for n in blocks.values() if n * 10 >= total)
    need = count * DGRAM / (max(timeslots, 1) * CS1_OCTETS / BLOCK_PERIOD)
    # The LLC, SNDCP and RLC headers, the polls' answers and the PPP escapes take the rest.
    check(drained <= 1.3 * need + 20, "the line drained in %.0f s, the allocation (%d uplink timeslots, CS-1) needs"
          " %.0f s for the IP octets" % (drained, timeslots, need))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    if base.PPP is None or shutil.which("tshark") is None:
        print("ppp_burst_peer: no scapy or no tshark: skipped")
        return SKIP
    return run(sys.argv[1], int(sys.argv[2]))


if __name__ == "__main__":
    sys.exit(main())
