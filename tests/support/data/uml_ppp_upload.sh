#!/bin/sh
# init inside user-mode Linux for the PC's TCP upload over GPRS dial-up: pppd dials ATD*99# on
# ttyS1 (the handset's AT line on a pty) as uml_ppp_client.sh does (dialling again until the handset
# answers: the machine may start before the line does); the line holds pppd back while
# the handset holds it. Once the link is up, 1 MiB of random octets goes by TCP to port 5001 of
# 192.0.2.1 (a host server behind the built-in network's GGSN); its SHA-256 and socat's result
# are printed, then pppd's log, and the machine powers off.
. "$(dirname "$0")/uml_ppp_init.sh"
ip link set lo up 2>/dev/null
echo "===== PPPD DIALLING"
pppd /dev/ttyS1 115200 local noauth user web password web remotename handset noipdefault noipv6 \
     nodefaultroute debug logfile /run/client.log persist maxfail 10 holdoff 3 lcp-max-configure 30 \
     lcp-echo-interval 10 lcp-echo-failure 6 \
     connect "/usr/sbin/chat -v -t 20 '' AT OK 'AT+CGDCONT=1,\"IP\",\"internet\"' OK 'ATD*99#' CONNECT"
for i in $(seq 1 180); do grep -q "local  IP address" /run/client.log 2>/dev/null && break; sleep 1; done
ip route add default dev ppp0 2>/dev/null
head -c 1048576 /dev/urandom > /run/up.bin
echo "===== UPLOAD SHA256 $(sha256sum /run/up.bin | cut -d' ' -f1)"
start=$(date +%s)
socat -u FILE:/run/up.bin TCP4:192.0.2.1:5001,connect-timeout=30
rc=$?
# socat ends once the kernel has the octets: the machine stays up until the connection's send
# queue (tx_queue of /proc/net/tcp, port 5001 = 0x1389) has been acknowledged, at most 10 minutes.
for i in $(seq 1 600); do
  awk '$3 ~ /:1389$/ && substr($5, 1, 8) != "00000000" { q = 1 } END { exit !q }' /proc/net/tcp || break
  sleep 1
done
echo "===== UPLOAD DONE $rc in $(( $(date +%s) - start )) s"
echo "===== CLIENT LOG"; cat /run/client.log
poweroff -f
