#!/usr/bin/env python3
"""The PC-suite client's file transfers against a running `handset --at pty` (real time).

Each case is checked against zlib's crc32 and the packet protocol as the PC tool speaks it:
- 1,024 octets read back as two packets of 512, the third "##>" answered OK;
- 1,000 octets as 512 + 488, the header's CRC-32 equal to zlib's and the octets equal;
- an upload with a wrong CRC-32 answered +CME ERROR: 105 and nothing stored;
- "#END>" during an upload and during a download answered OK (the upload not stored);
- the listing of an empty folder answered OK without lines;
- twelve files listed in batches of 5, 5 and 2;
- a chunk crossing the announced size answered with an error and nothing stored;
- "../x" and "/x" refused with +CME ERROR: 50.
Exit 0 when all holds, 1 on a failure, 77 when the pty cannot be made.

usage: pcsuite_peer.py HANDSET
"""
import os
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from at_client import stop_handset, wait_at_line  # noqa: E402
from pcsuite_client import PcSuite  # noqa: E402

IMAGES = "Downloaded images"
SOUNDS = "Sounds/My sounds"


def octets(n, seed):
    """N pseudo-random octets (a linear congruential generator, so a run can be repeated)."""
    out = bytearray()
    for _ in range(n):
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((seed >> 16) & 0xFF)
    return bytes(out)


def names(pc, path):
    batches, result = pc.listing(path)
    return [e[1] for b in batches for e in b], result


def cases(pc, failures):
    def check(what, got, want):
        if got != want:
            failures.append("%s: got %r, want %r" % (what, got, want))

    check("AT+CMEE=1", pc.result("AT+CMEE=1"), "OK")
    check("an empty folder's listing", pc.listing(SOUNDS), ([], "OK"))
    check("AT+FSCD the images", pc.result('AT+FSCD="%s"' % IMAGES), "OK")

    # Whole packets, and a partial last one; the header's CRC-32 is zlib's.
    for size, want in ((1024, [(512, 0), (512, 1)]), (1000, [(512, 0), (488, 1)])):
        data = octets(size, size)
        name = "f%d.jpg" % size
        check("upload of %d octets (prompts, result)" % size, pc.write_file(0, name, data), (2, "OK"))
        header, packets, result = pc.read_file(0, name)
        if header is None:
            failures.append("download of %d octets: no header, %s" % (size, result))
            continue
        check("download of %d: size" % size, header["size"], size)
        check("download of %d: CRC-32" % size, header["crc"], zlib.crc32(data))
        check("download of %d: packets" % size, [(n, k) for n, k, _ in packets], want)
        check("download of %d: octets" % size, b"".join(b for _, _, b in packets) == data, True)
        check("download of %d: the last prompt's result" % size, result, "OK")

    # A wrong CRC-32: refused, nothing stored.
    data = octets(700, 7)
    check("upload with a wrong CRC", pc.write_file(0, "bad.jpg", data, crc=zlib.crc32(data) ^ 1),
          (2, "+CME ERROR: 105"))
    # "#END>" either way.
    check("#END> during an upload", pc.write_file(0, "cut.jpg", octets(1500, 3), cancel_after=1), (2, "OK"))
    header, packets, result = pc.read_file(0, "f1024.jpg", stop_after=1)
    check("#END> during a download", (header is not None, len(packets), result), (True, 1, "OK"))
    # A chunk crossing the announced size: an error, nothing stored.
    prompts, result = pc.write_file(0, "over.jpg", b"", size=600, crc=0, chunks=[octets(512, 1), octets(100, 2)])
    check("a chunk past the announced size", (prompts, result is not None and result.startswith("+CME ERROR")),
          (2, True))
    listed, result = names(pc, IMAGES)
    check("nothing stored of the refused uploads", (sorted(listed), result), (["f1000.jpg", "f1024.jpg"], "OK"))

    # Twelve files: batches of five, five and two.
    for n in range(10):
        check("upload of file %d" % n, pc.write_file(0, "g%02d.png" % n, octets(40 + n, n)), (1, "OK"))
    batches, result = pc.listing(IMAGES)
    check("twelve files in batches", ([len(b) for b in batches], result), ([5, 5, 2], "OK"))
    check("the listing's types", sorted({e[2] for b in batches for e in b}), [106, 109])

    # Paths that would leave the module's tree.
    for path in ("../x", "/x"):
        check("AT+FSCD %s" % path, pc.result('AT+FSCD="%s"' % path), "+CME ERROR: 50")
        check("AT+FSDL %s" % path, pc.listing(path), ([], "+CME ERROR: 50"))
    check("AT+FSFR of ../x", pc.read_file(0, "../x")[2], "+CME ERROR: 50")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix="pcsuite-peer-")
    err_path = os.path.join(work, "handset.err")
    failures = []
    err = open(err_path, "w")
    handset = subprocess.Popen([sys.argv[1], "--at", "pty", "--realtime", "--for", "10min", "--flash",
                                os.path.join(work, "flash.img")], stdout=subprocess.DEVNULL, stderr=err)
    try:
        device = wait_at_line(handset, err_path, seconds=60.0)
        if device is None:
            with open(err_path, errors="replace") as f:
                print("no AT pty could be made: skipped (%s)" % f.read().strip(), file=sys.stderr)
            return 77
        # Real time on a shared machine: generous waits for every answer.
        pc = PcSuite(device, timeout=60.0)
        try:
            if pc.wake():
                cases(pc, failures)
            else:
                failures.append("the handset never answered AT")
        except TimeoutError as e:
            failures.append("no answer: %s" % e)
        pc.close()
        if handset.poll() is not None:
            failures.append("the handset stopped (exit %s)" % handset.returncode)
    finally:
        stop_handset(handset, err, err_path, failures)
    for f in failures:
        print("FAIL:", f)
    print("pcsuite peer: %d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
