#!/usr/bin/env python3
"""gammu (a real 27.007 client) against `handset --at pty`.

First types "AT" as soon as the handset names its line: exactly its echo and OK must come
back (nothing of the start-up). Then runs `gammu identify`, `gammu getsecuritystatus`, `gammu battery`, `gammu
networkinfo` and `gammu identify` again, one after the other over the pty of one handset (each run opens
and closes the line, as a second tool after a first does), and checks every
exchange gammu logged: each command gets an answer of 27.007 syntax (the echo,
information text framed by CR LF, a final result code). Exit 0 when all holds, 1
on a failure, 77 when gammu is not installed.

A second handset, its card's PIN given and registered on the program's network, then
runs `gammu getallsms` (the card's store, empty), `gammu getmemory ME 1` (the handset's
phonebook, empty) and `gammu sendsms TEXT 1234 -smscnumber ... -text hello` (the PDU-mode
send with its "> " prompt, answered +CMGS once the network's centre confirmed), then on the
handset's message store ("ME") `gammu getsmsfolders` (both storages), `gammu savesms` into
its outbox (+CMGW), `gammu getallsms` (the message listed from the handset's store), `gammu
deletesms 4 1` and `gammu getallsms` (empty again); then on the handset's phonebook `gammu addnew`
of a vCard (+CPBW), `gammu getmemory ME 1` (its number and name as gammu shows them), `gammu
deletememory ME 1` and `gammu getmemory ME 1` (empty again); `gammu getallmemory SM` (the card's
phonebook, after `gammu addnew` of the same vCard there: its range and growing +CPBR ranges), `gammu savesms` into the card's outbox, `gammu getsms 2 1`,
`gammu deletesms 2 1`, `gammu getallsms` (empty again) and last `gammu dialvoice 1234` (the call
handed to the handset, OK), each exchange checked the same way. The handset places that call on
the program's network: tshark reads the SETUP's called number 1234 on the handset's GSMTAP
capture (24.008 9.3.23); ATH then ends it (OK, and the handset's DISCONNECT on the air).

usage: gammu_peer.py HANDSET
"""
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from at_client import stop_handset, wait_at_line, wait_air  # noqa: E402

# The answer to each command of gammu's init block and of identify, by the command line sent.
# A response is: the echo, then CR LF-framed information lines, then the final result.
INFO = r"(?:\r\n[^\r\n]+\r\n)*"
FINAL_OK = r"\r\nOK\r\n"
CME = r"\r\n\+CME ERROR: [0-9]+\r\n"
EXPECTED = [
    (r"AT", FINAL_OK),
    (r"ATE1", FINAL_OK),
    (r"AT\+MODE=2", r"(?:\r\nERROR\r\n|" + CME + ")"),
    (r"AT\+CMEE=1", FINAL_OK),
    (r"AT\+CSCS\?", r'\r\n\+CSCS: "GSM"\r\n' + FINAL_OK),
    (r"AT\+CSCS=\?", r'\r\n\+CSCS: \("GSM"\)\r\n' + FINAL_OK),
    (r"AT\+CGMM", r"\r\n[^\r\n]+\r\n" + FINAL_OK),
    (r"AT\+CGMI", r"\r\n[^\r\n]+\r\n" + FINAL_OK),
    (r"AT\+CGMR", r"\r\n[^\r\n]+\r\n" + FINAL_OK),
    (r"AT\+CGSN", r"\r\n[0-9]{15}\r\n" + FINAL_OK),
    (r"AT\+CIMI", r"\r\n[0-9]{6,15}\r\n" + FINAL_OK),
    (r"AT\+CPIN\?", r"\r\n\+CPIN: (?:READY|SIM PIN|SIM PUK|SIM PIN2|SIM PUK2)\r\n" + FINAL_OK),
    (r"AT\+CPROT=\?", "(?:" + INFO + FINAL_OK + "|" + CME + ")"),
    (r"AT\+SYNCML=\?", "(?:" + INFO + FINAL_OK + "|" + CME + ")"),
    (r"AT\$TSSPCSW=\?", "(?:" + INFO + FINAL_OK + "|" + CME + ")"),
    (r"AT\+CHUP=\?", "(?:" + INFO + FINAL_OK + "|" + CME + ")"),
    (r"AT\+CFUN=1", FINAL_OK),
    (r"AT\+CBC", r"\r\n\+CBC: [0-3],(?:[0-9]|[1-9][0-9]|100)\r\n" + FINAL_OK),
    (r"AT\+CGREG=2", FINAL_OK),
    (r"AT\+CGREG\?", r'\r\n\+CGREG: 2,[0-5](?:,"[0-9A-F]{4}","[0-9A-F]{4}")?\r\n' + FINAL_OK),
    (r"AT\+CGATT\?", r"\r\n\+CGATT: [01]\r\n" + FINAL_OK),
    (r"AT\+CMGF=0", FINAL_OK),
    # The storages offered: the card's and the handset's (27.005 3.2.2).
    (r"AT\+CPMS=\?", r'\r\n\+CPMS: \("SM","ME"\),\("SM","ME"\),\("SM","ME"\)\r\n' + FINAL_OK),
    (r"AT\+CPMS.*", "(?:" + INFO + FINAL_OK + "|\r\nERROR\r\n|\r\n\+CMS ERROR: [0-9]+\r\n)"),
    (r"AT\+CPBS.*", "(?:" + INFO + FINAL_OK + "|\r\nERROR\r\n|" + CME + ")"),
    # The handset's phonebook (the only one gammu reads here): its range and lengths; a deletion
    # and a write name the record.
    (r"AT\+CPBR=\?", r"\r\n\+CPBR: (?:\(1-300\),40,20,0,51,0|\(1-[0-9]+\),[0-9]+,[0-9]+)\r\n" + FINAL_OK),
    # A range of the card's phonebook: its used records (index, number, type, name), one
    # information line each (V.250: CR LF before the first, after each), then OK.
    (r"AT\+CPBR=[0-9]+,[0-9]+", r'(?:\r\n(?:\+CPBR: [0-9]+,"[0-9+*#]*",[0-9]+,"[^"\r\n]*"[^\r\n]*\r\n)+)?' + FINAL_OK),
    # A voice call handed to the handset (V.250: OK as soon as it is placed).
    (r"ATDT?[0-9+]+;", FINAL_OK),
    (r"AT\+CPBW=[0-9]+", r"\r\n\+CPBW: [0-9]+\r\n" + FINAL_OK),
    # (The card's lists name no record after a write to a given index: 27.007's plain OK.)
    (r"AT\+CPBW=[0-9]*,.*", r"(?:\r\n\+CPBW: [0-9]+\r\n)?" + FINAL_OK),
    # 27.005 on the handset's message store: the storages offered, a listing (index, stat, length,
    # then the PDU), a read, a deletion.
    (r"AT\+CMGL=4", r"(?:\r\n\+CMGL: [0-9]+,[0-3],,[0-9]+\r\n[0-9A-F]+\r\n)*" + FINAL_OK),
    (r"AT\+CMGR=[0-9]+", r"(?:\r\n\+CMGR: [0-3],,[0-9]+\r\n[0-9A-F]+\r\n" + FINAL_OK + r"|\r\n\+CMS ERROR: 321\r\n)"),
    (r"AT\+CMGD=[0-9]+", FINAL_OK),
]


def exchanges(log):
    """The byte strings gammu wrote and read, in order, from a textall log."""
    out = []
    for m in re.finditer(r"(SENDING|RECEIVED) frame type 0x00/length 0x[0-9A-F]+/(\d+)\n((?:[0-9A-F]{2}[^\n]{62,}\n)+)",
                         log):
        data = bytearray()
        for line in m.group(3).splitlines():
            # 16 cells of "XXc|" (hex, the character, a bar), then the text.
            for i in range(0, 64, 4):
                cell = line[i:i + 2]
                if not re.fullmatch(r"[0-9A-F]{2}", cell):
                    break
                data.append(int(cell, 16))
        out.append((m.group(1), bytes(data[:int(m.group(2))])))
    return out


def check_log(log, failures, action):
    """Pairs each line gammu sent with what it received before its next line and checks that
    answer against EXPECTED (echo on: an answer starts with its line)."""
    pairs = []
    for kind, data in exchanges(log):
        if kind == "SENDING":
            pairs.append([data, b""])
        elif pairs:
            pairs[-1][1] += data
    seen = set()
    checked = 0
    previous = None
    for line, answer in pairs:
        cmd = line.decode("latin-1").rstrip("\r")
        a = answer.decode("latin-1")
        after = previous
        previous = cmd
        if cmd == "\x1b":  # gammu leaves a possible SMS entry: nothing to answer
            continue
        if re.fullmatch(r"AT\+CMG[SW]=[0-9]+(?:,[0-3])?", cmd):
            # 27.005 3.5.1 / 3.5.3: the prompt, then the PDU up to Ctrl-Z.
            if a != cmd + "\r\r\n> ":
                failures.append("%r answered %r" % (cmd, a))
            continue
        if re.fullmatch(r"[0-9A-F]+", cmd) and after is not None and re.match(r"AT\+CMG[SW]=", after):
            if a != "":
                failures.append("the PDU entry answered %r before Ctrl-Z" % a)
            continue
        if cmd == "\x1a":
            if not re.fullmatch(r"(?:AT\+CMG[SW]=[0-9]+(?:,[0-3])?\r\r\n> )?[0-9A-F]*\x1a\r\n\+CMG[SW]: [0-9]+\r\n\r\nOK\r\n",
                                a):
                failures.append("the PDU sent answered %r" % a)
            checked += 1
            continue
        if cmd == "AT" and after == "\x1b" and a == "":
            continue  # the wake-up line right after it: gammu sends the next without waiting
        for pattern, response in EXPECTED:
            if re.fullmatch(pattern, cmd):
                seen.add(pattern)
                break
        else:
            response = "(?:" + INFO + FINAL_OK + "|\r\nERROR\r\n|" + CME + ")"
        if not re.fullmatch(re.escape(cmd) + "\r" + response, a):
            failures.append("%r answered %r" % (cmd, a))
            continue
        checked += 1
    musts = [r"AT", r"ATE1", r"AT\+CMEE=1", r"AT\+CGMI"]
    musts += {"identify": [r"AT\+CGSN", r"AT\+CIMI"], "getsecuritystatus": [r"AT\+CPIN\?"],
              "battery": [r"AT\+CBC"], "networkinfo": [r"AT\+CGREG=2", r"AT\+CGREG\?"],
              "getallsms": [r"AT\+CPMS.*"], "getmemory": [r"AT\+CPBS.*"], "sendsms": [r"AT\+CMGF=0"],
              "getsmsfolders": [r"AT\+CPMS=\?"], "savesms": [r"AT\+CPMS.*"], "deletesms": [r"AT\+CMGD=[0-9]+"],
              "addnew": [r"AT\+CPBW=[0-9]*,.*"], "deletememory": [r"AT\+CPBW=[0-9]+"],
              "getallmemory": [r"AT\+CPBS.*", r"AT\+CPBR=\?", r"AT\+CPBR=[0-9]+,[0-9]+"],
              "getsms": [r"AT\+CMGR=[0-9]+"], "dialvoice": [r"ATDT?[0-9+]+;"]}[action[0]]
    for must in musts:
        if must not in seen:
            failures.append("gammu never sent %s" % must)
    return checked


# The runs (by number) of getallsms that come after gammu saved a message in the handset's store.
SAVED_RUNS = (15,)
# The runs of getmemory ME 1 that come after gammu added an entry to the handset's phonebook
# (from PHONEBOOK_CARD), and what gammu must show of it.
FILLED_RUNS = (20,)
PHONEBOOK_CARD = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Alice\r\nTEL:+33612345678\r\nEND:VCARD\r\n"
FILLED_ENTRY = (r'^Memory ME, Location 1\n', r'^General number\s*: "\+33612345678"$', r'^Name\s*: "Alice"$')


def run_gammu(gammu, device, work, n, action, failures):
    """One gammu action (its words) on the handset's line; its log is checked."""
    if isinstance(action, str):
        action = [action]
    logfile = os.path.join(work, "gammu%d.log" % n)
    rc_path = os.path.join(work, "gammurc%d" % n)
    with open(rc_path, "w") as f:
        f.write("[gammu]\ndevice = %s\nconnection = at\nlogformat = textall\nlogfile = %s\n" % (device, logfile))
    r = subprocess.run([gammu, "-c", rc_path] + action, capture_output=True, text=True, timeout=60)
    print("gammu %s on %s (run %d): exit %d\n%s" % (" ".join(action), device, n, r.returncode, r.stdout.strip()))
    if r.returncode != 0:
        failures.append("gammu %s (run %d) exited %d: %s %s" % (action, n, r.returncode, r.stdout, r.stderr))
    if action[0] == "getallsms":
        # The card of the handset holds no message yet; the handset's store the one gammu saved
        # there, if any (its outbox, stored sent: gammu's save asks stat 3).
        saved = n in SAVED_RUNS
        want = (r'^Location 100001, folder "Outbox", phone memory\n(?:.*\n)*?Status +: Sent\n\nhello\n(?:.*\n)*'
                r"^1 SMS parts in 1 SMS sequences") if saved else r"^0 SMS parts in 0 SMS sequences"
        if not re.search(want, r.stdout, re.M):
            failures.append("getallsms: %r" % r.stdout)
    elif action[0] == "getsmsfolders":
        # Both storages: the card's and the handset's inbox and outbox.
        for k, where in ((1, "SIM"), (3, "phone")):
            if not re.search(r'^%d\. ".*Inbox", %s memory, Inbox folder' % (k, where), r.stdout, re.M):
                failures.append("getsmsfolders: %r" % r.stdout)
    elif action[0] == "savesms":
        # Into the handset's outbox (folder 4) or the card's (folder 2, its first record).
        where = r"location 1, SIM" if action[action.index("-folder") + 1] == "2" else r"location 100001, phone"
        if not re.search(r'^Saved in folder .*' + where, r.stdout, re.M):
            failures.append("savesms: %r" % r.stdout)
    elif action[0] == "getmemory" and n in FILLED_RUNS:
        if any(not re.search(want, r.stdout, re.M) for want in FILLED_ENTRY) or "Empty entry" in r.stdout:
            failures.append("getmemory ME 1 after addnew: %r" % r.stdout)
    elif action[0] == "getmemory":
        if not re.search(r"^Memory ME, Location 1\n", r.stdout, re.M) or "Empty entry" not in r.stdout:
            failures.append("getmemory ME 1: %r" % r.stdout)
    elif action[0] == "getallmemory":
        # The entry added from PHONEBOOK_CARD, and no other.
        if (len(re.findall(r"^Memory SM, Location [0-9]+", r.stdout, re.M)) != 1
                or any(not re.search(w, r.stdout, re.M) for w in FILLED_ENTRY[1:])):
            failures.append("getallmemory SM: %r" % r.stdout)
    elif action[0] == "getsms":
        # The message saved on the card's outbox before: its text and its unsent state.
        if not re.search(r'^Location [0-9]+, folder "Outbox", SIM memory\n(?:.*\n)*?\nsaved on the card\n',
                         r.stdout, re.M):
            failures.append("getsms: %r" % r.stdout)
    elif action[0] == "sendsms":
        if not re.search(r"OK, message reference=[0-9]+", r.stdout):
            failures.append("sendsms: %r" % r.stdout)
    action = action[0]
    if action == "identify":
        for field in ("Manufacturer", "Model", "Firmware", "IMEI", "SIM IMSI"):
            if not re.search(r"^%s\s+: \S" % field, r.stdout, re.M):
                failures.append("identify (run %d) shows no %s" % (n, field))
    elif action == "getsecuritystatus":
        # The handset's default card has PIN1 enabled and nobody has entered it: +CPIN: SIM PIN,
        # which gammu shows as waiting for the PIN.
        if "Waiting for PIN." not in r.stdout:
            failures.append("getsecuritystatus: %r" % r.stdout)
    elif action == "battery":
        if not re.search(r"^Battery level\s+: [0-9]+ percent", r.stdout, re.M):
            failures.append("battery: %r" % r.stdout)
    elif action == "networkinfo":
        if not re.search(r"^GPRS\s+: ", r.stdout, re.M):
            failures.append("networkinfo shows no GPRS state: %r" % r.stdout)
    with open(logfile, errors="replace") as f:
        checked = check_log(f.read(), failures, [action])
    print("  %d exchanges checked" % checked)


def open_raw(device):
    """The pty opened without line processing, reads not blocking."""
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
    attrs = termios.tcgetattr(fd)
    attrs[0] = attrs[1] = attrs[3] = 0
    attrs[6][termios.VMIN] = 0
    attrs[6][termios.VTIME] = 0
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    return fd


def exchange(fd, line, wait=2.0):
    """Sends the line and reads until a final result code, or `wait` seconds pass."""
    os.write(fd, line)
    got = b""
    end = time.monotonic() + wait
    while time.monotonic() < end and not re.search(rb"\r\n(?:OK|ERROR|\+CME ERROR: [0-9]+)\r\n$", got):
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                got += os.read(fd, 256)
            except OSError:
                pass
    return got


def first_contact(device, failures):
    """The line as soon as the handset names it: nothing comes unasked (no start-up bytes), and
    the first "AT" typed, sent again after 2 s of silence while the handset is still starting,
    gets exactly its echo and OK (V.250), never ERROR or anything else."""
    fd = open_raw(device)
    try:
        got = b""
        for _ in range(10):
            got = exchange(fd, b"AT\r")
            if got:
                break
        if got != b"AT\r\r\nOK\r\n":
            failures.append("the first AT after connecting answered %r" % got)
    finally:
        os.close(fd)


def wait_registered(device, failures):
    """Asks AT+CREG? until the handset is registered on its home network (at most 60 s)."""
    fd = open_raw(device)
    try:
        end = time.monotonic() + 60
        while time.monotonic() < end:
            if re.search(rb"\+CREG: 0,1\r\n", exchange(fd, b"AT+CREG?\r")):
                return True
            time.sleep(1.0)
    finally:
        os.close(fd)
    failures.append("the handset did not register")
    return False


def check_voice_call(device, capture, failures):
    """The call gammu dialled is on the air: the SETUP's called number, uplink; ATH then ends it."""
    setup = wait_air(capture, "gsm_a.dtap.msg_cc_type == 0x05", ["gsmtap.uplink", "gsm_a.dtap.cld_party_bcd_num"],
                     ["1\t1234"])
    if setup != ["1\t1234"]:
        failures.append("dialvoice: the SETUPs on the air read %r" % setup)
        return
    # Ended once the network has connected it (the handset's CONNECT ACKNOWLEDGE): the call supervisor
    # releases only a call the network has taken.
    connected = wait_air(capture, "gsm_a.dtap.msg_cc_type == 0x0f", ["gsmtap.uplink"], ["1"])
    if connected != ["1"]:
        failures.append("dialvoice: the CONNECT ACKNOWLEDGEs on the air read %r" % connected)
        return
    fd = open_raw(device)
    try:
        got = exchange(fd, b"ATH\r", wait=10.0)
    finally:
        os.close(fd)
    if got != b"ATH\r\r\nOK\r\n":
        failures.append("ATH after dialvoice answered %r" % got)
    disconnect = wait_air(capture, "gsm_a.dtap.msg_cc_type == 0x25", ["gsmtap.uplink"], ["1"])
    if disconnect != ["1"]:
        failures.append("ATH after dialvoice: the DISCONNECTs on the air read %r" % disconnect)


def run_all(gammu, handset_path, work, actions, failures, extra=(), registered=False, after=None):
    """The actions one after the other on the line of one handset; then `after` (the line's device)."""
    # The handset's messages go to a file: a pipe nobody reads would stop it once full.
    err_path = os.path.join(work, "handset%s.err" % ("-net" if extra else ""))
    err = open(err_path, "w")
    flash = os.path.join(work, "flash%s.img" % ("-net" if extra else ""))
    handset = subprocess.Popen([handset_path, "--at", "pty", "--realtime", "--for", "10min", "--flash", flash] +
                               list(extra), stdout=subprocess.DEVNULL, stderr=err)
    try:
        device = wait_at_line(handset, err_path)
        if device is None:
            failures.append("the handset printed no AT line")
            return
        first_contact(device, failures)
        if registered and not wait_registered(device, failures):
            return
        for n, action in enumerate(actions, 1 if not extra else 10):
            run_gammu(gammu, device, work, n, action, failures)
            if handset.poll() is not None:
                failures.append("the handset stopped (exit %s)" % handset.returncode)
                return
        if after is not None:
            after(device)
    finally:
        stop_handset(handset, err, err_path, failures)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    gammu = shutil.which("gammu")
    if gammu is None:
        print("gammu is not installed: skipped", file=sys.stderr)
        return 77
    failures = []
    work = tempfile.mkdtemp(prefix="gammu-peer-")
    run_all(gammu, sys.argv[1], work, ["identify", "getsecuritystatus", "battery", "networkinfo", "identify"], failures)
    # The card's PIN given and registered on the program's network (a cell of 001-01): the card's
    # messages, the handset's phonebook and a message sent to the network's centre.
    card = os.path.join(work, "alice.vcf")
    with open(card, "w", newline="") as f:
        f.write(PHONEBOOK_CARD)
    net = os.path.join(work, "net.txt")
    with open(net, "w") as f:
        f.write("cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n")
    capture = os.path.join(work, "air.pcap")
    # The voice call's messages read back by tshark when it is installed.
    air = ("--gsmtap", capture) if shutil.which("tshark") else ()
    after = (lambda device: check_voice_call(device, capture, failures)) if air else None
    if not air:
        print("tshark is not installed: the voice call's SETUP is not read back")
    run_all(gammu, sys.argv[1], work,
            [["getallsms"], ["getmemory", "ME", "1"],
             ["sendsms", "TEXT", "1234", "-smscnumber", "+3162400000", "-text", "hello"],
             # The handset's message store: its folders, a message saved in its outbox, listed,
             # deleted, the store empty again.
             ["getsmsfolders"],
             ["savesms", "TEXT", "-folder", "4", "-text", "hello", "-sender", "1234", "-smscnumber", "+3162400000"],
             ["getallsms"], ["deletesms", "4", "1"], ["getallsms"],
             # Registered: the packet domain's attach state (+CGATT?) as networkinfo reads it.
             ["networkinfo"],
             # The handset's phonebook: an entry added from a vCard, read back, deleted, empty again.
             ["addnew", card, "-yes", "-memory", "ME"], ["getmemory", "ME", "1"], ["deletememory", "ME", "1"],
             ["getmemory", "ME", "1"],
             # The card's phonebook: the vCard's entry added (+CPBW on ADN), the whole list read
             # (its range, then growing +CPBR ranges); a message saved in the card's outbox (+CMGW
             # on EF SMS), read alone, deleted.
             ["addnew", card, "-yes", "-memory", "SM"], ["getallmemory", "SM"],
             ["savesms", "TEXT", "-folder", "2", "-text", "saved on the card", "-sender", "1234", "-smscnumber",
              "+3162400000"],
             ["getsms", "2", "1"], ["deletesms", "2", "1"], ["getallsms"],
             # A voice call: handed to the handset, OK at once; the line then stays lent to it (only
             # H and +CHUP run), so it comes last.
             ["dialvoice", "1234"]], failures,
            extra=("--pin", "1234", "--register", "--net", net) + air, registered=True, after=after)
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("kept for a look:", work)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
