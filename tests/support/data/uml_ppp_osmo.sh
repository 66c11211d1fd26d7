#!/bin/sh
# init inside user-mode Linux for the PC's dial-up through the handset on the Osmocom GPRS cell
# (scripts/peer-osmo.sh ppp-uml): the PPP modules, then pppd as the PC's client on ttyS1 (the
# handset's AT line on a pty), its chat script defining context 1 for APN "internet" and dialling
# ATD*99***1#, any login (user x, password y: the network checks what the PCO carries); the
# name servers from the peer (usepeerdns). Once the link is up, the name $NAME (kernel argument) is
# looked up at the first of them, then the file http://$SERVER:8000/$FILE
# (kernel arguments SERVER and FILE) is fetched through ppp0 and its SHA-256 compared with $WANT (the
# server's copy's); then pppd is ended (its hang-up: LCP Terminate),
# its log printed and the kernel powered off. Every wait is bounded.
. "$(dirname "$0")/uml_ppp_init.sh"
ip link set lo up 2>/dev/null
# The PC's TCP receive window held to about 3 kB: one PDCH at CS-1 carries under 1 kB/s, and osmo-pcu
# discards the LLC frames that waited beyond their PDU lifetime (osmo-sgsn's 10 s); a window the link
# drains in a few seconds keeps those losses (and TCP's waits to send again) few.
echo "4096 8192 8192" > /proc/sys/net/ipv4/tcp_rmem
echo "===== PPPD DIALLING"
pppd /dev/ttyS1 115200 local noauth user x password y remotename handset noipdefault usepeerdns noipv6 \
     defaultroute debug logfile /run/client.log maxfail 1 lcp-max-configure 30 \
     connect "/usr/sbin/chat -v -t 20 '' AT OK 'AT+CGDCONT=1,\"IP\",\"internet\"' OK 'ATD*99***1#' CONNECT"
up=0
for i in $(seq 1 90); do
  grep -q "local  IP address" /run/client.log 2>/dev/null && { up=1; break; }
  pidof pppd >/dev/null || break
  sleep 1
done
echo "===== LINK UP $up after $i s"
if [ "$up" = 1 ]; then
  echo "===== RESOLV"; cat /etc/ppp/resolv.conf 2>/dev/null
  # The name $NAME (kernel argument) looked up at the first name server pppd got from the peer: the
  # query and its answer go through ppp0 and the handset.
  echo "===== DNS"
  python3 - "$NAME" <<'DNS'
import socket, struct, sys
name = sys.argv[1]
servers = [l.split()[1] for l in open('/etc/ppp/resolv.conf') if l.startswith('nameserver')]
if not servers:
    print('dns: no name server from the peer')
    sys.exit(0)
query = struct.pack('>HHHHHH', 0x5A17, 0x0100, 1, 0, 0, 0)
query += b''.join(bytes([len(l)]) + l.encode() for l in name.split('.')) + b'\0' + struct.pack('>HH', 1, 1)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(10)
for attempt in range(3):  # a datagram may be lost on the radio link
    s.sendto(query, (servers[0], 53))
    try:
        reply = s.recv(512)
    except OSError:
        continue
    ident, flags, qd, an = struct.unpack('>HHHH', reply[:8])
    # One question, one answer: the A record's address is the reply's last 4 octets.
    if ident == 0x5A17 and flags & 0x800F == 0x8000 and an == 1:
        print('dns: %s A %s from %s' % (name, socket.inet_ntoa(reply[-4:]), servers[0]))
    else:
        print('dns: %s not answered (flags 0x%04x, %d answers) from %s' % (name, flags, an, servers[0]))
    sys.exit(0)
print('dns: %s: no answer from %s' % (name, servers[0]))
DNS
  echo "===== FETCH"
  python3 - "$SERVER" "$FILE" "$WANT" <<'EOF'
import hashlib, sys, time, urllib.request
server, name, want = sys.argv[1:4]
t0 = time.monotonic()
data = b''
try:
    with urllib.request.urlopen('http://%s:8000/%s' % (server, name), timeout=60) as r:
        status = r.status
        while time.monotonic() < t0 + 200:  # the whole fetch bounded too
            chunk = r.read(4096)
            if not chunk:
                break
            data += chunk
except Exception as e:  # the verdict line says why
    print('fetch: failed after %d octets: %r' % (len(data), e))
    sys.exit(0)
dt = time.monotonic() - t0
same = hashlib.sha256(data).hexdigest() == want
print('fetch: status %d, %d octets in %.1f s (%.0f octets/s), %s' %
      (status, len(data), dt, len(data) / dt if dt > 0 else 0, 'same as the server' if same else 'DIFFERENT'))
EOF
fi
echo "===== HANG-UP"
pid=$(pidof pppd)
[ -n "$pid" ] && kill -TERM $pid
for i in $(seq 1 20); do pidof pppd >/dev/null || break; sleep 1; done
echo "===== CLIENT LOG"; cat /run/client.log
poweroff -f
