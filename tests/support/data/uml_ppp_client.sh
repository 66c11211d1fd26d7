#!/bin/sh
# init inside user-mode Linux for the PC's GPRS dial-up test: the PPP modules, then pppd as the
# PC's client on ttyS1 (the handset's AT line on a pty), its chat script dialling ATD*99# after
# AT+CGDCONT for APN "internet", PAP as user "web" / "web"; once the link is up a UDP datagram to
# the echo port of 192.0.2.1 (the network side echoes what the context's address sends), then
# pppd's log and power off.
. "$(dirname "$0")/uml_ppp_init.sh"
ip link set lo up 2>/dev/null
echo "===== PPPD DIALLING"
pppd /dev/ttyS1 115200 local noauth user web password web remotename handset noipdefault usepeerdns noipv6 \
     nodefaultroute debug logfile /run/client.log maxfail 1 lcp-max-configure 30 \
     connect "/usr/sbin/chat -v -t 20 '' AT OK 'AT+CGDCONT=1,\"IP\",\"internet\"' OK 'ATD*99#' CONNECT"
for i in $(seq 1 60); do grep -q "local  IP address" /run/client.log 2>/dev/null && break; sleep 1; done
ip route add default dev ppp0 2>/dev/null
echo "===== UDP ECHO"; echo "over-gprs" | socat -t 15 - UDP4:192.0.2.1:7
echo "===== CLIENT LOG"; cat /run/client.log
poweroff -f
