#!/usr/bin/env python3
"""ping4.py ADDRESS COUNT: COUNT ICMP echo requests (RFC 792, 56 octets of data) to ADDRESS
through the kernel's raw socket, one a second; exit 0 when every one was answered (root)."""
import socket
import struct
import sys
import time


def csum(b):
    s = sum(struct.unpack("!%dH" % (len(b) // 2), b))
    while s >> 16:
        s = (s & 0xFFFF) + (s >> 16)
    return ~s & 0xFFFF


def main():
    address, count = sys.argv[1], int(sys.argv[2])
    ok = 0
    for seq in range(count):
        s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
        s.settimeout(10)
        data = bytes(range(56))
        head = struct.pack("!BBHHH", 8, 0, 0, 0x4844, seq)
        s.sendto(struct.pack("!BBHHH", 8, 0, csum(head + data), 0x4844, seq) + data, (address, 0))
        end = time.time() + 10
        while time.time() < end:
            try:
                r, _ = s.recvfrom(2048)
            except socket.timeout:
                break
            icmp = r[(r[0] & 0x0F) * 4:]
            if len(icmp) >= 8 and icmp[0] == 0 and struct.unpack("!HH", icmp[4:8]) == (0x4844, seq):
                ok += icmp[8:] == data
                break
        time.sleep(1)
    print("ping4: %d of %d answered" % (ok, count))
    return 0 if ok == count else 1


if __name__ == "__main__":
    sys.exit(main())
