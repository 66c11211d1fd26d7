#!/usr/bin/env python3
"""A PC-suite client: the PC tool's media file commands over the AT line of `handset --at pty`.

Speaks the packet protocol of the file commands: a directory listing comes in batches of
five "+FSDL: " lines, the last of a batch ending "#OK#", and "##>" asks for the next one; a file
read (AT+FSFR) is announced by a line with the file's CRC-32, then every "##>" brings the
next packet "+FSFR: <length %6d>,<number %4d>,<octets>#OK#" of at most 512 octets, and the
"##>" after the last one is answered OK; a file write (AT+FSFW) is answered "##>" when the
handset is ready, then the PC sends the octets, 512 at a time, each full packet that does not
end the file answered with another "##>"; "#END>" ends a transfer at once. CRC-32 is zlib's.
"""
import os
import re
import zlib

from at_client import FINAL, AtClient

PACKET = 512
PROMPT = b"##>"
END = b"#END>"
ENTRY = re.compile(rb'\+FSDL: (\d+),"([^"]*)",(\d+),"([^"]*)",(\d+),(\d+),(\d+),(\d+),"([^"]*)","([^"]*)","([^"]*)"')
HEADER = re.compile(rb'\+FSFR: (\d+),"([^"]*)",(\d+),"([^"]*)",(\d+),(\d+),(\d+),"([^"]*)","([^"]*)","([^"]*)",(\d+)#OK#\r\n')
PACKET_HEAD = re.compile(rb"\+FSFR: ([ 0-9]{6}),([ 0-9]{4}),")


class ProtocolError(Exception):
    pass


def final(data):
    """The final result code at the end of DATA, or None."""
    m = FINAL.search(data)
    return m.group(1).decode("latin-1") if m else None


class PcSuite(AtClient):
    def send(self, data):
        os.write(self.fd, data)

    def wake(self, tries=30):
        """Types "AT" until the handset, still starting, answers OK; whether it did."""
        for _ in range(tries):
            os.write(self.fd, b"AT\r")
            if final(self.drain(quiet=2.0)) == "OK":
                return True
        return False

    def result(self, line):
        """A command's final result (the answer's last line)."""
        return final(self.command(line))

    # ---- Listing ------------------------------------------------------------------------------
    def listing(self, path):
        """AT+FSDL of PATH: (the batches, each a list of (id, name, type, size), the final result)."""
        self.send(b'AT+FSDL="' + path.encode("latin-1") + b'"\r')
        batches = []
        while True:
            data = self.read_until(lambda d: d.endswith(b"#OK#\r\n") or final(d) is not None)
            entries = [(int(m.group(1)), m.group(2).decode("latin-1"), int(m.group(3)), int(m.group(7)))
                       for m in ENTRY.finditer(data)]
            if entries:
                batches.append(entries)
            if not data.endswith(b"#OK#\r\n"):
                return batches, final(data)
            self.send(PROMPT)

    # ---- File to the PC -----------------------------------------------------------------------
    def read_file(self, file_id, name, stop_after=None):
        """AT+FSFR: (the header's fields, the packets as (length, number, octets), the final
        result). With STOP_AFTER packets received the PC sends "#END>" instead of "##>"."""
        self.send(b"AT+FSFR=%d,\"%s\"\r" % (file_id, name.encode("latin-1")))
        data = self.read_until(lambda d: HEADER.search(d) is not None or final(d) is not None)
        m = HEADER.search(data)
        if m is None:
            return None, [], final(data)
        header = {"size": int(m.group(6)), "crc": int(m.group(11)), "type": int(m.group(3)),
                  "name": m.group(2).decode("latin-1")}
        packets = []
        while True:
            if stop_after is not None and len(packets) == stop_after:
                self.send(END)
                return header, packets, final(self.read_until(lambda d: final(d) is not None))
            self.send(PROMPT)
            packet = self.read_packet()
            if isinstance(packet, str):
                return header, packets, packet
            packets.append(packet)

    def read_packet(self):
        """One packet (length, number, octets), or the final result that came instead."""
        def complete(d):
            m = PACKET_HEAD.search(d)
            if m is not None:
                return len(d) >= m.end() + int(m.group(1)) + len(b"#OK#\r\n")
            return final(d) is not None
        data = self.read_until(complete)
        m = PACKET_HEAD.search(data)
        if m is None:
            return final(data)
        length, number = int(m.group(1)), int(m.group(2))
        body = data[m.end():m.end() + length]
        if data[m.end() + length:m.end() + length + 6] != b"#OK#\r\n":
            raise ProtocolError("packet %d not ended by #OK#: %r" % (number, data[m.end() + length:]))
        return length, number, body

    # ---- File from the PC ---------------------------------------------------------------------
    def write_file(self, file_id, name, data, crc=None, file_type=106, comment="", size=None, cancel_after=None,
                   chunks=None):
        """AT+FSFW: (the number of "##>" prompts received, the final result). CRC defaults to zlib's
        of DATA, SIZE to its length; CANCEL_AFTER packets sent the PC sends "#END>"; CHUNKS, when
        given, are the pieces sent after each prompt instead of 512-octet packets of DATA."""
        crc = zlib.crc32(data) if crc is None else crc
        size = len(data) if size is None else size
        self.send(b'AT+FSFW=%d,"%s",%d,"%s",%d,%d\r' % (file_id, name.encode("latin-1"), file_type,
                                                      comment.encode("latin-1"), size, crc))
        answer = self.read_until(lambda d: d.endswith(PROMPT + b"\r\n") or final(d) is not None)
        if not answer.endswith(PROMPT + b"\r\n"):
            return 0, final(answer)
        prompts = 1
        pieces = chunks if chunks is not None else [data[i:i + PACKET] for i in range(0, len(data), PACKET)]
        for n, piece in enumerate(pieces):
            if cancel_after is not None and n == cancel_after:
                self.send(END)
                return prompts, final(self.read_until(lambda d: final(d) is not None))
            self.send(piece)
            answer = self.read_until(lambda d: d.endswith(PROMPT + b"\r\n") or final(d) is not None)
            if not answer.endswith(PROMPT + b"\r\n"):
                return prompts, final(answer)
            prompts += 1
        return prompts, None
