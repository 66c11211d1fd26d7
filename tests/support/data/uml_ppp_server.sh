#!/bin/sh
# init inside user-mode Linux for the PPP client's interop test: the PPP modules, a pppd server
# on ttyS1 (the handset's byte stream on a pty) asking for $AUTH (pap, chap, mschap or none) of
# user "web" with password $SECRET (with $HANGUP: pppd ends the link that many seconds after it is
# up), a socat UDP echo on port 7, then pppd's log and power off.
. "$(dirname "$0")/uml_ppp_init.sh"
printf 'web * %s *\n' "${SECRET:-secret}" > /etc/ppp/pap-secrets
printf 'web * %s *\n' "${SECRET:-secret}" > /etc/ppp/chap-secrets
chmod 600 /etc/ppp/*-secrets
if [ "${AUTH:-pap}" = none ]; then A="noauth"; else A="auth require-${AUTH:-pap}"; fi
ip link set lo up 2>/dev/null
socat UDP4-RECVFROM:7,fork EXEC:cat 2>/dev/null &
echo "===== PPPD READY"
pppd /dev/ttyS1 115200 local nodetach passive $A name handset 192.0.2.1:192.0.2.2 ms-dns 192.0.2.53 \
     nodefaultroute noipv6 debug logfile /run/server.log maxfail 1 lcp-max-configure 30 ${HANGUP:+maxconnect $HANGUP}
echo "===== SERVER LOG"; cat /run/server.log
poweroff -f
