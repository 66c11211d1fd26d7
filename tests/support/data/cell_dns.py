#!/usr/bin/env python3
"""A name server of the test cell: answers A queries for the names given on the command line.

Usage: cell_dns.py ADDRESS NAME=IPV4 [NAME=IPV4 ...]
Binds UDP port 53 on ADDRESS (the DNS address the GGSN hands out in its PCO) and answers each
standard query (RFC 1035 4.1) for class IN, type A of a known name with one A record (TTL 60);
any other name is answered NXDOMAIN, any other type with no records. Every query is logged on
stdout as "query NAME type T from ADDRESS", so a run can show that a look-up came through.
Malformed datagrams are dropped.
"""
import socket
import struct
import sys


def parse_name(msg, at):
    labels = []
    while True:
        if at >= len(msg):
            raise ValueError("name past the end")
        n = msg[at]
        at += 1
        if n == 0:
            return ".".join(labels).lower(), at
        if n & 0xC0:
            raise ValueError("compression in a query")
        labels.append(msg[at:at + n].decode("ascii", "replace"))
        at += n


def answer(msg, names):
    if len(msg) < 12:
        return None, None
    ident, flags, qd = struct.unpack(">HHH", msg[:6])
    if flags & 0x8000 or qd != 1:  # a response, or not one question
        return None, None
    name, at = parse_name(msg, 12)
    if at + 4 > len(msg):
        return None, None
    qtype, qclass = struct.unpack(">HH", msg[at:at + 4])
    question = msg[12:at + 4]
    known = name in names
    rcode = 0 if known else 3
    records = b""
    if known and qtype == 1 and qclass == 1:
        records = b"\xc0\x0c" + struct.pack(">HHIH", 1, 1, 60, 4) + socket.inet_aton(names[name])
    count = 1 if records else 0
    head = struct.pack(">HHHHHH", ident, 0x8400 | (flags & 0x0100) | rcode, 1, count, 0, 0)
    return head + question + records, (name, qtype)


def main():
    address = sys.argv[1]
    names = dict(a.lower().split("=", 1) for a in sys.argv[2:])
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((address, 53))
    while True:
        msg, peer = s.recvfrom(512)
        try:
            reply, asked = answer(msg, names)
        except ValueError:
            continue
        if reply is None:
            continue
        print("query %s type %d from %s" % (asked[0], asked[1], peer[0]), flush=True)
        s.sendto(reply, peer)


if __name__ == "__main__":
    main()
