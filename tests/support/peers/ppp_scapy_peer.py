#!/usr/bin/env python3
"""A PC's dial-up negotiation against the handset's PPP server, the PC side written with scapy's
PPP layers (RFC 1661 LCP, RFC 1332 IPCP with the DNS options of RFC 1877, RFC 1334 PAP):
`handset --realtime --at pty` registers and attaches on the built-in network (its first cell
carries GPRS: packet side, SGSN and GGSN); once AT+CGATT? says attached, each row dials ATD*99# on
the AT pty, plays its exchange frame by frame (HDLC-like framing of RFC 1662, FCS-16 checked both
ways) and checks the server's answers:

- pap:  LCP MRU 1,400 rejected; magic number, PFC and ACFC rejected; ACCM 0 acknowledged and the
        server's own request (ACCM 0x000A0000, PAP) acknowledged; PAP "Login OK"; IPCP with VJ
        compression rejected alone; the first IPCP request (address and DNS 0.0.0.0) asks for
        the context; the repeated ones, without DNS options, get a Nak with the network's
        address 192.0.2.10 and, as the hint of the first request's wish, its name server
        192.0.2.53; the request with both acknowledged, and one without DNS then too (the
        hint comes once); Echo-Request answered with magic number 0; a UDP
        datagram to the echo port of 192.0.2.1 comes back through the context and an ICMP echo
        request is answered; Terminate-Request acknowledged, the AT line says NO CARRIER and the
        context is deactivated.
- none: the PC Naks the server's PAP proposing CHAP: the server stops asking for authentication
        (it never asks for CHAP itself) and ends the link with "peer refused to authenticate".

The GSMTAP capture of the run, read by tshark: each ACTIVATE PDP CONTEXT REQUEST carries the PC's
login in the protocol configuration options (a PAP container with user "web", password "web") and
the IPCP container with its DNS wishes; nothing malformed.

Usage: ppp_scapy_peer.py HANDSET. Exit 0 passed, 1 failed, 77 skipped (no scapy or tshark)."""
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

SKIP = 77
try:
    from scapy.layers.inet import ICMP, IP, UDP
    from scapy.layers.ppp import (PPP, PPP_IPCP, PPP_IPCP_Option,
                                  PPP_IPCP_Option_DNS1, PPP_IPCP_Option_DNS2, PPP_IPCP_Option_IPAddress,
                                  PPP_LCP_ACCM_Option, PPP_LCP_Auth_Protocol_Option, PPP_LCP_Configure,
                                  PPP_LCP_Echo, PPP_LCP_Magic_Number_Option, PPP_LCP_MRU_Option, PPP_LCP_Option,
                                  PPP_LCP_Terminate, PPP_PAP_Request)
except ImportError:  # pragma: no cover - the skip path
    PPP = None

LCP, PAP, CHAP, IPCP, IPV4 = 0xC021, 0xC023, 0xC223, 0x8021, 0x0021
NET_ADDRESS, NET_DNS, ECHO_HOST = "192.0.2.10", "192.0.2.53", "192.0.2.1"
FAILURES = []


def check(cond, what):
    print(("  ok   " if cond else "  FAIL ") + what)
    if not cond:
        FAILURES.append(what)
    return cond


# FCS-16 of RFC 1662 section C.2 (polynomial x^16 + x^12 + x^5 + 1, reflected: 0x8408).
def _fcs_table():
    t = []
    for b in range(256):
        v = b
        for _ in range(8):
            v = (v >> 1) ^ 0x8408 if v & 1 else v >> 1
        t.append(v)
    return t


FCS_TABLE = _fcs_table()


def fcs16(data, fcs=0xFFFF):
    for b in data:
        fcs = (fcs >> 8) ^ FCS_TABLE[(fcs ^ b) & 0xFF]
    return fcs


def frame(ppp_bytes):
    """Address, control, the PPP packet and its FCS, escaped (every control character: the PC
    keeps the default ACCM on what it sends) between flags."""
    body = b"\xff\x03" + ppp_bytes
    body += struct.pack("<H", fcs16(body) ^ 0xFFFF)
    out = bytearray(b"\x7e")
    for b in body:
        if b in (0x7E, 0x7D) or b < 0x20:
            out += bytes((0x7D, b ^ 0x20))
        else:
            out.append(b)
    return bytes(out + b"\x7e")


class Link:
    """The PC's end of the handset's AT pty: AT commands, then PPP frames."""

    def __init__(self, pts, log):
        self.fd = os.open(pts, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(self.fd, termios.TCSANOW)
        self.buf = b""
        self.text = b""  # what came between frames
        self.pending = []  # the server's packets not yet taken, in arrival order
        self.frames = 0  # the server's frames seen
        self.log = log

    def write(self, data):
        self.log.write("PC %s\n" % data.hex())
        while data:
            try:
                n = os.write(self.fd, data)
                data = data[n:]
            except BlockingIOError:
                select.select([], [self.fd], [], 1)

    def fill(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if not r:
            return False
        try:
            data = os.read(self.fd, 4096)
        except (BlockingIOError, OSError):
            return False
        self.log.write("HS %s\n" % data.hex())
        self.buf += data
        return True

    def at(self, command, want, timeout=30, quiet=False):
        """Sends an AT command; True once `want` is on the line (else the line is shown unless
        `quiet`)."""
        self.buf = b""
        self.write(command.encode() + b"\r")
        end = time.time() + timeout
        while time.time() < end:
            if want.encode() in self.buf:
                return True
            self.fill(0.2)
        if not quiet:
            print("  line after %s: %r" % (command, self.buf))
        return False

    def wait_text(self, text, timeout):
        end = time.time() + timeout
        while time.time() < end and text not in self.text + self.buf:
            self.fill(0.2)
            self.deframe()
        return text in self.text + self.buf

    def send(self, pkt):
        self.write(frame(bytes(pkt)))

    def deframe(self):
        """Complete frames of the buffer into `pending` (address and control off, FCS checked);
        the text of the AT line between frames is left in the buffer."""
        while b"\x7e" in self.buf:
            raw, self.buf = self.buf.split(b"\x7e", 1)
            if not raw.startswith(b"\xff"):
                self.text += raw  # the AT line's text
                continue
            body = bytearray()
            it = iter(raw)
            for b in it:
                body.append(next(it, 0) ^ 0x20 if b == 0x7D else b)
            good = len(body) >= 6 and fcs16(bytes(body)) == 0xF0B8
            if not good:
                check(False, "FCS-16 good on the server's frame %s" % bytes(body).hex())
            self.frames += 1
            if good and body[:2] == b"\xff\x03":
                self.pending.append(PPP(bytes(body[2:-2])))

    def expect(self, proto, codes=None, timeout=10, ident=None):
        """The first server packet of `proto` with a code of `codes` (and identifier `ident`),
        taken out of the pending ones; None when none came within `timeout`."""
        end = time.time() + timeout
        while True:
            self.deframe()
            for i, p in enumerate(self.pending):
                raw = bytes(p.payload)
                if p.proto != proto or not raw:
                    continue
                if codes is not None and raw[0] not in codes:
                    continue
                if ident is not None and (len(raw) < 2 or raw[1] != ident):
                    continue
                return self.pending.pop(i)
            if time.time() >= end:
                return None
            self.fill(min(0.2, max(0.01, end - time.time())))

    def forget(self, proto, code):
        self.deframe()
        self.pending = [p for p in self.pending if not (p.proto == proto and bytes(p.payload)[:1] == bytes((code,)))]

    def close(self):
        os.close(self.fd)


def lcp_conf(code, ident, options):
    return PPP(proto=LCP) / PPP_LCP_Configure(code=code, id=ident, options=options)


def code_of(p):
    return bytes(p.payload)[0]


def opts_bytes(p):
    """The options octets of a Configure-* packet (after code, id and length)."""
    raw = bytes(p.payload)
    return raw[4:struct.unpack("!H", raw[2:4])[0]]


def lcp_up(link, pc_options, nak_auth=None):
    """The PC's request acknowledged and the server's own request answered: acknowledged, or
    first its authentication option naked with `nak_auth` (protocol, data). Returns the server's
    request that was acknowledged."""
    link.send(lcp_conf(1, 0x20, pc_options))
    ack = link.expect(LCP, (2,), ident=0x20)
    check(ack is not None, "the PC's LCP request acknowledged")
    req = link.expect(LCP, (1,))
    if not check(req is not None, "the server's LCP Configure-Request"):
        return None
    if nak_auth is not None:
        link.forget(LCP, 1)  # its retransmissions
        link.send(lcp_conf(3, req.id, [PPP_LCP_Auth_Protocol_Option(auth_protocol=nak_auth[0], data=nak_auth[1])]))
        nxt = link.expect(LCP, (1,))
        if not check(nxt is not None and nxt.id != req.id, "a new server request after the Nak of its authentication"):
            return None
        req = nxt
    link.send(lcp_conf(2, req.id, req.payload.options))
    link.forget(LCP, 1)
    return req


def ipcp_conf(code, ident, options):
    return PPP(proto=IPCP) / PPP_IPCP(code=code, id=ident, options=options)


def ipcp_up(link, first_dns, later_dns):
    """IPCP from zero addresses: the first request (with DNS options when `first_dns`) starts the
    context; the later ones (with DNS options when `later_dns`) are answered once it stands.
    Returns the first Nak's options and the agreed address."""
    zero = "0.0.0.0"

    def request(dns, address=zero, dns1=zero, dns2=zero):
        o = [PPP_IPCP_Option_IPAddress(data=address)]
        if dns:
            o += [PPP_IPCP_Option_DNS1(data=dns1), PPP_IPCP_Option_DNS2(data=dns2)]
        return o

    link.send(ipcp_conf(1, 1, request(first_dns)))
    nak = None
    for ident in range(2, 14):
        nak = link.expect(IPCP, (2, 3, 4), timeout=3)
        if nak is not None:
            break
        link.send(ipcp_conf(1, ident, request(later_dns)))
    if not check(nak is not None and code_of(nak) == 3, "IPCP Nak once the context stands"):
        return {}, None
    got = {o.type: o.data for o in nak.options}
    check(got.get(3) == NET_ADDRESS, "the Nak gives the network's address (%s)" % got.get(3))
    dns = later_dns or (first_dns and not later_dns)  # asked, or the hint of a first request's wish
    check((got.get(129) == NET_DNS) == bool(dns), "the Nak's name server %s" % got.get(129))
    # The network's values asked for; an option the server rejects (a secondary name server the
    # network gave none of) is left out of the next request, as RFC 1661 5.4 has it.
    options = request(bool(dns), got.get(3, zero), got.get(129, zero), got.get(131, zero))
    ack = None
    for ident in range(0x40, 0x44):
        link.send(ipcp_conf(1, ident, options))
        ack = link.expect(IPCP, (2, 3, 4), ident=ident)
        if ack is None or code_of(ack) != 4:
            break
        rejected = {o.type for o in ack.options}
        options = [o for o in options if o.type not in rejected]
    check(ack is not None and code_of(ack) == 2 and any(o.type == 129 for o in options) == bool(dns),
          "the request with the network's values acknowledged")
    if first_dns and not later_dns:
        link.send(ipcp_conf(1, 0x41, request(False, got.get(3, zero))))
        again = link.expect(IPCP, (2, 3, 4), ident=0x41)
        check(again is not None and code_of(again) == 2, "the DNS hint given once: a request without DNS then acked")
    return got, got.get(3)


def answer_server_ipcp(link):
    req = link.expect(IPCP, (1,), timeout=8)
    if check(req is not None, "the server's IPCP request"):
        check(dict((o.type, o.data) for o in req.options).get(3) is not None, "it names the server's address")
        link.send(ipcp_conf(2, req.id, req.options))
        link.forget(IPCP, 1)


def hang_up(link):
    link.send(PPP(proto=LCP) / PPP_LCP_Terminate(code=5, id=0x70, data=b"bye"))
    ack = link.expect(LCP, (6,), ident=0x70)
    check(ack is not None, "Terminate-Request acknowledged")
    check(link.wait_text(b"NO CARRIER", 15), "NO CARRIER on the AT line after the hang-up")


def wait_attached(link, timeout=90):
    """AT+CGATT? once a second until the handset says it is attached (27.007 10.1.9); before the
    serial link has opened the AT port the line stays silent."""
    end = time.time() + timeout
    while time.time() < end:
        if link.at("AT+CGATT?", "OK", 5, quiet=True) and b"+CGATT: 1" in link.buf:
            return True
        time.sleep(1)
    return False


def dial(link):
    link.pending, link.text = [], b""
    ok = link.at("AT+CGDCONT=1,\"IP\",\"internet\"", "OK") and link.at("ATD*99#", "CONNECT", 40)
    link.buf = link.buf.split(b"CONNECT", 1)[1] if b"CONNECT" in link.buf else b""
    return check(ok, "ATD*99# answered CONNECT")


def row_pap(link):
    print("row pap")
    if not dial(link):
        return
    link.send(lcp_conf(1, 1, [PPP_LCP_MRU_Option(max_recv_unit=1400), PPP_LCP_ACCM_Option(accm=0)]))
    rej = link.expect(LCP, (2, 3, 4), ident=1)
    check(rej is not None and code_of(rej) == 4 and opts_bytes(rej) == bytes.fromhex("01040578"),
          "MRU 1400 rejected alone")
    link.send(lcp_conf(1, 2, [PPP_LCP_Magic_Number_Option(magic_number=0x01020304), PPP_LCP_Option(type=7),
                              PPP_LCP_Option(type=8), PPP_LCP_ACCM_Option(accm=0)]))
    rej = link.expect(LCP, (2, 3, 4), ident=2)
    check(rej is not None and code_of(rej) == 4 and opts_bytes(rej) == bytes.fromhex("05060102030407020802"),
          "magic number, PFC and ACFC rejected (%s)" % (opts_bytes(rej).hex() if rej else None))
    req = lcp_up(link, [PPP_LCP_ACCM_Option(accm=0)])
    if req is None:
        return
    check(opts_bytes(req) == bytes.fromhex("0206000a00000304c023"),
          "the server asks ACCM 0x000A0000 and PAP (%s)" % opts_bytes(req).hex())
    # Sent again every 3 s until answered, as RFC 1334 3.2 has it (and pppd does).
    pap = None
    for _ in range(5):
        link.send(PPP(proto=PAP) / PPP_PAP_Request(id=7, username=b"web", password=b"web"))
        pap = link.expect(PAP, (2, 3), ident=7, timeout=3)
        if pap is not None:
            break
    check(pap is not None and code_of(pap) == 2 and bytes(pap.payload)[5:] == b"Login OK",
          "PAP acknowledged, \"Login OK\"")
    link.send(ipcp_conf(1, 0x30, [PPP_IPCP_Option_IPAddress(data="0.0.0.0"),
                                  PPP_IPCP_Option(type=2, data=b"\x00\x2d\x0f\x01")]))
    rej = link.expect(IPCP, (2, 3, 4), ident=0x30)
    check(rej is not None and code_of(rej) == 4 and opts_bytes(rej) == bytes.fromhex("0206002d0f01"),
          "VJ compression rejected alone")
    _, address = ipcp_up(link, first_dns=True, later_dns=False)
    answer_server_ipcp(link)
    link.send(PPP(proto=LCP) / PPP_LCP_Echo(code=9, id=0x55, magic_number=0xAABBCCDD, data=b"hi"))
    echo = link.expect(LCP, (10,), ident=0x55)
    check(echo is not None and bytes(echo.payload)[4:] == b"\0\0\0\0hi",
          "Echo-Reply with magic number 0 and the request's data")
    if address:
        dgram = IP(src=address, dst=ECHO_HOST, id=1) / UDP(sport=40000, dport=7) / b"scapy over gprs"
        link.write(frame(struct.pack("!H", IPV4) + bytes(dgram)))  # scapy would compress the field
        back = link.expect(IPV4, None, timeout=20)
        got = bytes(back.payload) if back is not None else b""
        check(b"scapy over gprs" in got and IP(got).dst == address, "the UDP echo came back through the context")
        ping = IP(src=address, dst=ECHO_HOST, id=2) / ICMP(id=0x5043, seq=1) / (b"ping" * 16)
        link.write(frame(struct.pack("!H", IPV4) + bytes(ping)))
        back = link.expect(IPV4, None, timeout=20)
        reply = IP(bytes(back.payload)) if back is not None else None
        check(reply is not None and reply.haslayer(ICMP) and reply[ICMP].type == 0 and reply[ICMP].id == 0x5043
              and bytes(reply[ICMP].payload) == b"ping" * 16, "the ICMP echo request answered through the context")
    hang_up(link)


def row_none(link):
    print("row none")
    if not dial(link):
        return
    if lcp_up(link, [PPP_LCP_ACCM_Option(accm=0)], nak_auth=(CHAP, b"\x05")) is None:
        return
    term = link.expect(LCP, (5,))
    check(term is not None and bytes(term.payload)[4:] == b"peer refused to authenticate",
          "Terminate-Request \"peer refused to authenticate\"")
    if term is not None:
        link.send(PPP(proto=LCP) / PPP_LCP_Terminate(code=6, id=term.id))
    check(link.wait_text(b"NO CARRIER", 15), "NO CARRIER on the AT line")


def check_capture(cap):
    """tshark's reading of the activation requests' protocol configuration options."""
    v = subprocess.run(["tshark", "-r", cap, "-V", "-Y", "gsm_a.dtap.msg_sm_type == 0x41"], capture_output=True,
                       text=True).stdout
    requests = v.count("Message Type: Activate PDP Context Request (0x41)")
    check(requests == 1, "%d ACTIVATE PDP CONTEXT REQUEST in the capture (the refused PC's dial asks none)"
          % requests)
    pco = v[v.find("Protocol Configuration Options"):]
    pap = pco.find("Protocol or Container ID: Password Authentication Protocol (0xc023)")
    ipcp = pco.find("Protocol or Container ID: Internet Protocol Control Protocol (0x8021)")
    check(pap >= 0 and all(t in pco[pap:ipcp] for t in ("Identifier: 7", "Peer-ID: web", "Password: web")),
          "the PC's PAP request in the PCO")
    check(ipcp > pap and all(t in pco[ipcp:] for t in ("Identifier: 1 ", "IP Address: 0.0.0.0",
                                                        "Primary DNS Address: 0.0.0.0")),
          "the PC's first IPCP request (its DNS wishes) in the PCO")
    down = subprocess.run(["tshark", "-r", cap, "-Y", "gsm_a.dtap.msg_sm_type == 0x46"], capture_output=True,
                          text=True).stdout
    check(down.count("Deactivate PDP Context Request") == 1, "the hang-up deactivates the context")
    bad = subprocess.run(["tshark", "-r", cap, "-Y", "_ws.malformed"], capture_output=True, text=True).stdout
    check(bad.strip() == "", "nothing malformed in the capture")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if PPP is None or shutil.which("tshark") is None:
        print("ppp_scapy_peer: no scapy or no tshark: skipped")
        return SKIP
    d = tempfile.mkdtemp(prefix="ppp_scapy_")
    with open(os.path.join(d, "net.txt"), "w") as f:
        f.write("cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
                "subscriber card\nptmsi C0A1B2C3\n")
    out_path, cap = os.path.join(d, "out.txt"), os.path.join(d, "ms.pcap")
    out = open(out_path, "w")
    p = subprocess.Popen(["stdbuf", "-oL", sys.argv[1], "--realtime", "--for", "240s", "--flash",
                          os.path.join(d, "flash.img"), "--sim", os.path.join(d, "sim.txt"), "--net",
                          os.path.join(d, "net.txt"), "--register", "--gprs", "--pin", "1234", "--at", "pty",
                          "--gsmtap", cap], stdout=out, stderr=subprocess.STDOUT)
    pts = None
    for _ in range(1200):
        text = open(out_path).read()
        m = re.search(r"AT commands on (/dev/pts/[0-9]+)", text)
        if m:
            pts = m.group(1)
            break
        if p.poll() is not None:
            break
        time.sleep(0.05)
    rc = 1
    if check(pts is not None, "the handset's AT line on a pty"):
        log = open(os.path.join(d, "link.log"), "w")
        link = Link(pts, log)
        if check(wait_attached(link), "the handset attached (+CGATT: 1)"):
            for row in (row_pap, row_none):
                row(link)
        check(link.frames >= 15, "%d frames of the server, each with a good FCS-16" % link.frames)
        link.close()
        log.close()
    p.terminate()
    p.wait()
    out.close()
    text = open(out_path).read()
    check("restart" not in text, "the handset never restarted")
    check("web" not in text.replace("--", ""), "no credentials in the handset's output")
    if os.path.exists(cap):
        check_capture(cap)
    rc = 0 if not FAILURES else 1
    if FAILURES:
        print("\n".join(l for l in text.splitlines()[-60:]))
        print("ppp_scapy_peer: %d checks failed (work directory %s)" % (len(FAILURES), d))
    else:
        print("ppp_scapy_peer: passed")
        shutil.rmtree(d, ignore_errors=True)
    return rc


if __name__ == "__main__":
    sys.exit(main())
