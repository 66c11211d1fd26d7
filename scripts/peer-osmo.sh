#!/usr/bin/env bash
# The handset against a real network: Osmocom's virtual base station and core,
# reached through the GSMTAP bridge (`handset --air osmo:...`) in a network
# namespace of their own. Run as root (CTest labels peer-osmo and peer-osmo-cs).
#
#   peer-osmo.sh camp HANDSET         the GPRS cell of peers/osmo without MSC: camping,
#                                     system information, LU request reaching osmo-bsc
#   peer-osmo.sh gprs HANDSET         the handset's GPRS on the same cell: attach with identity, the
#                                     data call manager's PDP context "internet" (--dcm-test gprs:)
#   peer-osmo.sh gprs-tun HANDSET     IP over the PDP context on the same cell: `--pdp-tun ms0`, the
#                                     tun device moved to a namespace of its own, ping and an HTTP
#                                     fetch of 2 kB from the GGSN's side through it
#   peer-osmo.sh ppp-uml HANDSET      a PC's dial-up through the handset on the same cell: pppd in
#                                     user-mode Linux dials ATD*99***1# on the handset's AT pty (its
#                                     PPP server, the data call manager's context), gets the GGSN's
#                                     address and name server, looks a name up at that server,
#                                     fetches 100 kB over HTTP from the
#                                     GGSN's side through ppp0, hangs up: the context is deactivated
#   peer-osmo.sh vbts TEST_PROGRAM    the program's GoogleTest cases named *VirtualBts.* (the GSMTAP
#                                     bridge and the DSP model's jobs) against the cell of peers/osmo,
#                                     with HANDSET_VIRTUAL_BTS=1 in its namespace
#   peer-osmo.sh cell-up WORKDIR      brings up the GPRS cell of peers/osmo, PCU at CS-1 (for use by hand)
#   peer-osmo.sh cs-up WORKDIR        brings up the circuit-switched core of peers/osmo-cs
#   peer-osmo.sh cs-register HANDSET WORKDIR   LU with authentication, TMSI, IMSI detach
#   peer-osmo.sh cs-mo-call HANDSET WORKDIR    call to ms.py (MSISDN 1002), SETUP to RELEASE COMPLETE
#   peer-osmo.sh cs-mt-call HANDSET WORKDIR    call from ms.py, answered
#   peer-osmo.sh cs-mo-sms HANDSET WORKDIR     short message to ms.py
#   peer-osmo.sh cs-mt-sms HANDSET WORKDIR     short message from the MSC's VTY
#   peer-osmo.sh cs-up2 WORKDIR       the same core with two cells in its BSC (cell-up2: the same):
#                                     868 (BSIC 63, LAC 1, CI 1) and 870 (BSIC 62, LAC 2, CI 2), each
#                                     its own osmo-bts-virtual, neighbour lists naming each other,
#                                     handover algorithm 1
#   peer-osmo.sh cs2-reselect HANDSET WORKDIR  idle: no reselection while 870 is stronger by less than the
#                                     hysteresis; 868 fades below 870, reselection and LU on LAC 2
#   peer-osmo.sh cs2-handover HANDSET WORKDIR  call to ms.py; 868 fades, osmo-bsc orders the handover to
#                                     870 (osmo-bts-virtual detects no handover access: back on 868
#                                     with HANDOVER FAILURE), the call goes on and is cleared
#   peer-osmo.sh down WORKDIR         stops what cell-up, cs-up or cs-up2 started (cs-down: the same)
#
# Every run has names of its own, so that runs from several checkouts at once never
# meet: a work directory and a network namespace "handset-<random token>", recorded
# in WORKDIR/netns. Whatever the peers bind or write lives in one of the two: their
# TCP and UDP ports, the GSMTAP multicast groups on lo (the handset's GSMTAP bridge
# too) and the GGSN's tun device in the namespace; the peers' configuration, the
# PCU socket (/tmp/pcu_bts by default), the GGSN's state file, the databases, logs
# and captures in the directory. The peers' files are copied there first (their
# directory may be read-only) and the daemons started as their up.sh does, with
# these names. Stopping ends every process still in the namespace (all of them
# were started by this run) and deletes it, also when a check fails or the run is
# interrupted (traps). Exit 77 (skipped, with the reason) only where the machine
# has no network namespaces (ppp-uml: or no user-mode Linux or pppd). Every wait is bounded.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
# The peers' files: shared/peers beside the checkout (or one level up, beside a worktree's parent).
PEERS=${HANDSET_PEERS:-$ROOT/../shared/peers}
[ -d "$PEERS" ] || [ -n "${HANDSET_PEERS:-}" ] || PEERS=$ROOT/../../shared/peers
AIR=osmo:arfcn=868,bsic=63,level=-60
KI1=000102030405060708090a0b0c0d0e0f
KI2=0f0e0d0c0b0a09080706050403020100
failures=0

say() { echo "peer-osmo: $*"; }
check() {  # check "what" COMMAND...: one verdict line per check
  local what=$1; shift
  if "$@"; then say "ok   $what"; else say "FAIL $what"; failures=$((failures + 1)); fi
}
has() { grep -q -- "$2" "$1"; }
# tshark's fields of the packets of a capture matching a filter.
fields() { tshark -r "$1" -Y "$2" -T fields $3 2>/dev/null; }
no_malformed() { [ -z "$(fields "$1" '_ws.malformed || _ws.expert.severity == error' '-e frame.number')" ]; }
found() { [ -n "$(fields "$1" "$2" '-e frame.number')" ]; }  # found PCAP FILTER: a packet matches

need_netns() {
  local probe=handset-probe-$$
  if ! ip netns add "$probe" 2>/dev/null; then
    echo "peer-osmo: skipped: this machine has no network namespaces (ip netns add failed)"
    exit 77
  fi
  ip netns del "$probe"
}
need_tools() {
  local t missing=()
  for t in "$@"; do command -v "$t" >/dev/null || missing+=("$t"); done
  if ((${#missing[@]})); then
    say "missing ${missing[*]} (scripts/setup.sh installs them)"
    exit 1
  fi
}
finish() {
  if ((failures)); then
    say "$failures check(s) failed; logs in $1"
    exit 1
  fi
  say "all checks passed"
}

# The peers of the work directory in $stop_dir are stopped when the script ends, whatever
# the way: a failed check, an error, or an interruption (INT, TERM, HUP end it through exit).
stop_dir=
trap '[ -n "$stop_dir" ] && peers_down "$stop_dir"' EXIT
trap 'say "interrupted"; exit 130' INT TERM HUP

ns_of() { cat "$1/netns"; }  # ns_of WORKDIR: the namespace of the peers started there

# A namespace of this run, lo only, with the multicast routes of osmo-bts-virtual's
# GSMTAP groups over lo; recorded in WORKDIR/netns.
net_up() {  # net_up WORKDIR
  local ns
  ns=handset-$(od -An -N4 -tx1 /dev/urandom | tr -d ' \n')
  ip netns add "$ns" || return 1
  echo "$ns" >"$1/netns"
  # The route's source 127.0.0.1: without it a multicast sender on lo has no address to send from and
  # osmo-bts-virtual's downlink stays silent.
  ip -n "$ns" link set lo up && ip -n "$ns" link set lo multicast on &&
    ip -n "$ns" route add 224.0.0.0/4 dev lo src 127.0.0.1
}

# A daemon in the namespace, started from the current (work) directory; its output in
# NAME.log, its PID (`ip netns exec` and `env` exec: the daemon's own) in the file daemons.
daemon() {  # daemon NAME COMMAND...
  local name=$1; shift
  ip netns exec "$NS" "$@" >"$name.log" 2>&1 &
  echo "$! $name" >>daemons
}
# Every daemon started is still running (one that stopped on its configuration is named, with its log).
daemons_running() {
  local pid name ok=0
  while read -r pid name; do
    kill -0 "$pid" 2>/dev/null && continue
    say "$name stopped at the start:"
    tail -n 5 "$name.log"
    ok=1
  done <daemons
  return $ok
}

# Stops every process in the work directory's namespace (each was started by this
# run: the daemons, the handset, ms.py), politely first, then deletes the namespace.
peers_down() {  # peers_down WORKDIR
  local dir=$1 ns pids i
  [ -f "$dir/netns" ] || return 0
  ns=$(ns_of "$dir")
  pids=$(ip netns pids "$ns" 2>/dev/null)
  [ -n "$pids" ] && kill $pids 2>/dev/null
  # Up to 3 s to end on SIGTERM (osmo-bts shuts its transceiver down first), then SIGKILL.
  for ((i = 0; i < 50; i++)); do
    pids=$(ip netns pids "$ns" 2>/dev/null)
    [ -z "$pids" ] && break
    ((i == 30)) && kill -9 $pids 2>/dev/null
    sleep 0.1
  done
  ip netns del "$ns" 2>/dev/null
  rm -f "$dir/netns" "$dir/daemons" "$dir/pcu_bts" "$dir/pcu_bts2"
}

# The GPRS cell of peers/osmo (osmo-bts-virtual, osmo-bsc, osmo-pcu, osmo-sgsn,
# osmo-ggsn), its files in WORKDIR: cell_files copies them, so that a test can
# adjust them, and cell_up starts it.
cell_files() {  # cell_files WORKDIR
  local dir=$1
  cp "$PEERS"/osmo/*.cfg "$dir"/ || { say "no peer files in $PEERS/osmo"; return 1; }
  chmod u+w "$dir"/*.cfg  # (copies of read-only files, adjusted below)
  # The PCU socket between osmo-bts-virtual and osmo-pcu, and the GGSN's state file, in the work directory.
  sed -i "/^bts 0\$/a\\ pcu-socket $dir/pcu_bts" "$dir/bts.cfg"
  printf ' pcu-socket %s\n' "$dir/pcu_bts" >>"$dir/pcu.cfg"
  sed -i "s|^ gtp state-dir .*| gtp state-dir $dir|" "$dir/ggsn.cfg"
}
# The board's radio model carries CS-1 blocks only: the PCU is held to CS-1 both ways.
pcu_cs1() {  # pcu_cs1 WORKDIR
  sed -i '/^ cs /d' "$1/pcu.cfg" && printf ' cs 1\n cs max 1\n' >>"$1/pcu.cfg"
}
cell_up() {  # cell_up WORKDIR
  local dir=$1
  net_up "$dir" || return 1
  (
    cd "$dir" && NS=$(ns_of "$dir")
    daemon tcpdump tcpdump -U -i lo -n -w cell.pcap udp port 4729 or udp port 23000 or udp port 2123 or udp port 2152
    daemon ggsn osmo-ggsn -c ggsn.cfg
    daemon sgsn osmo-sgsn -c sgsn.cfg
    sleep 0.5
    daemon bsc osmo-bsc -c bsc-gprs.cfg
    sleep 1
    daemon bts osmo-bts-virtual -c bts.cfg
    sleep 1
    daemon pcu osmo-pcu -c pcu.cfg
    sleep 5
    daemons_running
  )
}

# The circuit-switched core of peers/osmo-cs (osmo-hlr, osmo-mgw, osmo-stp, osmo-msc,
# osmo-bsc, osmo-bts-virtual) with its two subscribers; stp, msc and bsc under the
# sctp2tcp.so shim (M3UA over TCP: this kernel has no SCTP).
core_up() {  # core_up WORKDIR [CELLS]
  local dir=$1 cells=${2:-1} n ki
  cp "$PEERS"/osmo-cs/*.cfg "$PEERS"/osmo-cs/*.py "$PEERS"/osmo-cs/sctp2tcp.c "$dir"/ ||
    { say "no peer files in $PEERS/osmo-cs"; return 1; }
  chmod u+w "$dir"/*.cfg
  if [ "$cells" = 2 ]; then second_cell "$dir" || return 1; fi
  gcc -shared -fPIC -O2 -o "$dir/sctp2tcp.so" "$dir/sctp2tcp.c" -ldl || return 1
  net_up "$dir" || return 1
  (
    cd "$dir" && NS=$(ns_of "$dir")
    daemon tcpdump tcpdump -U -i lo -n -s 0 -w cs.pcap \
      'udp port 4729 or udp port 4730 or udp port 4731 or tcp port 2905 or tcp port 4222 or udp port 2427'
    daemon hlr osmo-hlr -c hlr.cfg -l hlr.db
    daemon mgw osmo-mgw -c mgw.cfg
    sleep 1
    # osmo-hlr's VTY listening (up to 10 s more on a busy machine).
    local i
    for ((i = 0; i < 20; i++)); do
      ip netns exec "$NS" python3 -c "import socket; socket.create_connection(('127.0.0.1', 4258), timeout=1).close()" \
        2>/dev/null && break
      sleep 0.5
    done
    # The subscribers, by osmo-hlr's VTY (port 4258): IMSI 00101000000000n, MSISDN 100n, COMP128v1.
    for n in 1 2; do
      ki=$KI1; [ $n = 2 ] && ki=$KI2
      ip netns exec "$NS" timeout 10 python3 vty.py 4258 "subscriber imsi 00101000000000$n create" \
        "subscriber imsi 00101000000000$n update msisdn 100$n" \
        "subscriber imsi 00101000000000$n update aud2g comp128v1 ki $ki" >>hlr-vty.log || exit 1
    done
    daemon stp env LD_PRELOAD="$dir/sctp2tcp.so" osmo-stp -c stp.cfg
    sleep 0.5
    daemon msc env LD_PRELOAD="$dir/sctp2tcp.so" osmo-msc -c msc.cfg
    sleep 1
    daemon bsc env LD_PRELOAD="$dir/sctp2tcp.so" osmo-bsc -c bsc.cfg
    sleep 1
    daemon bts osmo-bts-virtual -c bts.cfg
    if [ "$cells" = 2 ]; then
      daemon bts2 osmo-bts-virtual -c bts2.cfg
    fi
    sleep 4
    daemons_running
  )
}

# The second cell of the two-cell core, in WORKDIR's copies of the peer files: bts 1 of the BSC
# (bts 0's block with ARFCN 870, BSIC 62, LAC 2, CI 2, unit 6970), the two naming each other as
# neighbours, handover algorithm 1 over short averaging windows, and a cell reselection hysteresis
# of 6 dB; its osmo-bts-virtual (bts2.cfg) on groups and ports of its own (downlink
# 239.193.23.3:4730, uplink 239.193.23.4:4731: ms.py on 868 hears nothing of it, and each base
# station only its own uplink), its VTY and CTRL on 127.0.0.2, its PCU socket in WORKDIR.
CELL2_LINK=down=239.193.23.3:4730,up=239.193.23.4:4731
second_cell() {  # second_cell WORKDIR
  local dir=$1 bsc=$1/bsc.cfg block
  block=$(awk '/^ bts 0$/ {on = 1} /^!/ {on = 0} on' "$bsc" | sed -e 's/^ bts 0$/ bts 1/' \
    -e 's/^  cell_identity 1$/  cell_identity 2/' -e 's/^  location_area_code 1$/  location_area_code 2/' \
    -e 's/^  base_station_id_code 63$/  base_station_id_code 62/' -e 's/^  ipa unit-id 6969 0$/  ipa unit-id 6970 0/' \
    -e 's/^   arfcn 868$/   arfcn 870/')
  grep -q '^   arfcn 870$' <<<"$block" && grep -q '^  location_area_code 2$' <<<"$block" ||
    { say "bsc.cfg of $PEERS/osmo-cs has no bts 0 block of the known form"; return 1; }
  awk -v block="$block" '/^!/ && !done {print block; done = 1} {print}' "$bsc" >"$bsc.new" && mv "$bsc.new" "$bsc"
  sed -i -e '/^  base_station_id_code 63$/a\  neighbor bts 1\n  cell reselection hysteresis 6' \
    -e '/^  base_station_id_code 62$/a\  neighbor bts 0\n  cell reselection hysteresis 6' \
    -e '/^ encryption a5 0$/a\ handover 1\n handover algorithm 1\n handover1 window rxlev averaging 2\n handover1 window rxlev neighbor averaging 2\n handover1 power budget interval 2\n handover1 power budget hysteresis 3' \
    -e '/^ logging level set-all notice$/a\ logging level ho info\n logging level hodec info\n logging level meas notice' "$bsc"
  sed -e 's/^ ipa unit-id 6969 0$/ ipa unit-id 6970 0/' \
    -e 's/^ virtual-um ms-multicast-group 239.193.23.1$/ virtual-um ms-multicast-group 239.193.23.3\n virtual-um ms-udp-port 4730/' \
    -e 's/^ virtual-um bts-multicast-group 239.193.23.2$/ virtual-um bts-multicast-group 239.193.23.4\n virtual-um bts-udp-port 4731/' \
    -e 's/^ bind 127.0.0.1$/ bind 127.0.0.2/' "$dir/bts.cfg" >"$dir/bts2.cfg"
  sed -i "/^bts 0\$/a\\ pcu-socket $dir/pcu_bts" "$dir/bts.cfg"
  sed -i "/^bts 0\$/a\\ pcu-socket $dir/pcu_bts2" "$dir/bts2.cfg"
  printf 'ctrl\n bind 127.0.0.2\n' >>"$dir/bts2.cfg"
  grep -q 'ms-udp-port 4730' "$dir/bts2.cfg" && grep -q 'bts-udp-port 4731' "$dir/bts2.cfg" ||
    { say "bts.cfg of $PEERS/osmo-cs has no virtual-um groups of the known form"; return 1; }
}

# The handset in the namespace, bounded in wall time; its output in $out.
handset() {  # handset NETNS HANDSET WORKDIR NAME ARGS...
  local ns=$1 bin=$2 dir=$3 name=$4; shift 4
  out=$dir/$name.out
  local t0=$SECONDS
  ip netns exec "$ns" timeout 120 "$bin" --air "$AIR" --flash "$dir/$name.img" --sim "$dir/sim.txt" \
    --gsmtap "$dir/$name.pcap" --register --pin 1234 "$@" >"$out" 2>"$dir/$name.err" &
  wait $!  # (a signal to the script ends this wait at once, where a foreground run would hold it)
  local rc=$?
  say "handset $name: exit $rc after $((SECONDS - t0)) s"
  check "handset $name ends normally (no restart)" test "$rc" = 0
  check "handset $name reports no reset" bash -c "! grep -qi 'reset\|blocking error' '$dir/$name.err'"
}

# SRES of the card's Ki for the RAND of the capture's AUTHENTICATION REQUEST, by osmo-auc-gen.
sres_matches() {  # sres_matches PCAP KI
  local rand sres want
  rand=$(fields "$1" 'gsm_a.dtap.msg_mm_type == 0x12' '-e gsm_a.dtap.rand' | head -n1 | tr -d ':')
  sres=$(fields "$1" 'gsm_a.dtap.msg_mm_type == 0x14' '-e gsm_a.dtap.sres' | head -n1 | tr -d ':')
  [ -n "$rand" ] && [ -n "$sres" ] || return 1
  want=$(osmo-auc-gen -2 -a COMP128v1 -k "$2" -r "$rand" 2>/dev/null | awk '/SRES:/ {print $2}')
  say "RAND $rand: SRES sent $sres, osmo-auc-gen $want"
  [ "$sres" = "$want" ]
}

camp() {
  local bin=$1
  need_netns
  need_tools tshark tcpdump osmo-bts-virtual osmo-bsc osmo-pcu osmo-sgsn osmo-ggsn
  local dir
  dir=$(mktemp -d /tmp/peer-osmo.XXXXXX)
  stop_dir=$dir
  cell_files "$dir" && cell_up "$dir" || { say "the cell did not come up"; exit 1; }
  # Registered for circuit-switched and GPRS service: RR camps in packet idle on
  # the cell's SI13 and reports its network operation mode in RR_ACT_CNF.
  handset "$(ns_of "$dir")" "$bin" "$dir" camp --gprs --for 20s
  # Camped on the cell of the peer's configuration: 001-01, LAC 1, CI 1 (RR's
  # RR_ACT_CNF as MM keeps it), with the network operation mode of the cell's
  # SI13 as tshark reads it (0 I, 1 II, 2 III). RR reports a cell without PBCCH
  # in mode III as mode II, and one whose priority access threshold (0 to 2)
  # allows no packet access as having no known mode (255).
  local si13 nmo thr pbcch want got
  si13=$(fields "$dir/camp.pcap" 'gsmtap.uplink == 0 && gsm_a.rr.nmo' \
    '-e gsm_a.rr.nmo -e gsm_a.rr.priority_access_thr -e gsm_a.rr.pbcch_tsc' | head -n1)
  IFS=$'\t' read -r nmo thr pbcch <<<"$si13"
  want=$nmo
  [ "$nmo" = 2 ] && [ -z "$pbcch" ] && want=1
  case "$thr" in 0 | 1 | 2) want=255 ;; esac
  got=$(grep -o 'camped: lai 001-01 lac 1 ci 1 nmo [0-9]*' "$out" | tail -n1 | awk '{print $NF}')
  say "SI13 network operation mode '$nmo', priority access threshold '$thr'; RR_ACT_CNF: '$got'"
  check "camped on 001-01 LAC 1 CI 1" has "$out" "camped: lai 001-01 lac 1 ci 1 "
  check "SI13 decoded by tshark carries a network operation mode" test -n "$nmo"
  check "RR_ACT_CNF reports the network operation mode of SI13" test -n "$nmo" -a "$got" = "$want"
  local si
  for si in 0x19:SI1 0x1a:SI2 0x1b:SI3 0x1c:SI4 0x00:SI13; do
    check "${si#*:} read" test -n "$(fields "$dir/camp.pcap" "gsmtap.uplink == 0 && gsm_a.dtap.msg_rr_type == ${si%:*}" '-e frame.number')"
  done
  check "nothing malformed in the handset's capture" no_malformed "$dir/camp.pcap"
  # The access reaches the BSC; with no MSC the BSC gives up the channel and the
  # handset, after its retransmissions, returns to idle: it reads the CCCH again.
  check "osmo-bsc logs LOC_UPD_REQUEST" has "$dir/bsc.log" "LOC_UPD_REQUEST"
  local first_up idle_after
  first_up=$(fields "$dir/camp.pcap" 'gsmtap.uplink == 1 && gsm_a.dtap.msg_mm_type == 0x08' '-e frame.time_relative' |
    head -n1)
  idle_after=$(fields "$dir/camp.pcap" "frame.time_relative > ${first_up:-0} + 3 && gsmtap.uplink == 0 &&
    (gsmtap.chan_type == 1 || gsmtap.chan_type == 5)" '-e frame.number' | wc -l)
  check "back in idle after the failed access (BCCH/CCCH read again)" test -n "$first_up" -a "$idle_after" -gt 0
  check "MM reports the failed registration" has "$out" "registration: not registered"
  finish "$dir"
  stop_dir=
  peers_down "$dir"
  rm -rf "$dir"
}

# osmo-pcu 1.1 takes the network's frame number from the uplink blocks the base station hands
# it, and osmo-bts-virtual hands it only the blocks that arrive: until the first one the PCU
# places an access burst 256 frames early, and its IMMEDIATE ASSIGNMENT then answers no access
# (a real base station reports every uplink block, empty or not). One uplink block on the PDCH
# (a PACKET UPLINK DUMMY CONTROL BLOCK, TLLI 0) sets the PCU's clock first.
prime_pcu() {  # prime_pcu NETNS
  ip netns exec "$1" timeout 10 python3 - <<'EOF'
import socket, struct
DL, UL, PORT = '239.193.23.1', '239.193.23.2', 4729
rx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
rx.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
rx.bind((DL, PORT))
rx.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton(DL) + socket.inet_aton('127.0.0.1'))
rx.settimeout(5)
tx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
tx.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton('127.0.0.1'))
fn = struct.unpack('!BBBBHbbIBBBB', rx.recv(512)[:16])[7]
fn = fn + 26 - (fn + 26) % 13  # a radio block a little ahead (blocks start at 0, 4, 8 of 13)
block = bytes([0x40, 0x0C, 0, 0, 0, 0]) + b'\x2b' * 17
tx.sendto(struct.pack('!BBBBHbbIBBBB', 2, 4, 1, 7, 868 | 0x4000, -60, 20, fn, 13, 0, 0, 0) + block, (UL, PORT))
EOF
}

# The GPRS cell (BTS, BSC, PCU, SGSN, GGSN) of a run of its own, up, with the PCU's clock set;
# the run's directory in the caller's `dir`.
gprs_cell_up() {
  need_netns
  need_tools tshark tcpdump python3 osmo-bts-virtual osmo-bsc osmo-pcu osmo-sgsn osmo-ggsn
  dir=$(mktemp -d /tmp/peer-osmo.XXXXXX)
  stop_dir=$dir
  cell_files "$dir" && pcu_cs1 "$dir" || exit 1
  cell_up "$dir" || { say "the cell did not come up"; exit 1; }
  check "the PCU's clock set by an uplink block" prime_pcu "$(ns_of "$dir")"
}

gprs() {
  local bin=$1
  local dir
  gprs_cell_up
  # Registered for GPRS alone (the network has no circuit-switched core): the attach, then the
  # PDP context for APN "internet" of a data call manager transaction, 2 s after the packet
  # service is available.
  handset "$(ns_of "$dir")" "$bin" "$dir" gprs --gprs-only --dcm-test gprs:apn=internet --for 45s
  local sgsn=$dir/sgsn.log pcap=$dir/gprs.pcap
  check "osmo-sgsn logs GMM ATTACH REQUEST" has "$sgsn" "GMM ATTACH REQUEST"
  # The SGSN asks the identity and the handset answers it (tshark over the LLC frames of its capture).
  local course
  course=$(fields "$pcap" 'gsmtap.type == 8 && gsm_a.dtap.msg_gmm_type' '-e gsmtap.uplink -e gsm_a.dtap.msg_gmm_type' |
    tr '\t\n' ': ')
  say "GMM course: $course"
  check "IDENTITY REQUEST answered with IDENTITY RESPONSE" grep -q "0:0x15 1:0x16" <<<"$course"
  check "ATTACH ACCEPT, then ATTACH COMPLETE" grep -q "0:0x02 1:0x03" <<<"$course"
  check "osmo-sgsn logs ATTACH ACCEPT and ATTACH COMPLETE" \
    bash -c "grep -q '<- GMM ATTACH ACCEPT' '$sgsn' && grep -q -- '-> GMM ATTACH COMPLETE' '$sgsn'"
  check "osmo-sgsn takes ACTIVATE PDP CONTEXT REQUEST to the GGSN" \
    bash -c "grep -q -- '-> ACTIVATE PDP CONTEXT REQ' '$sgsn' && grep -q 'Create PDP Context' '$sgsn'"
  course=$(fields "$pcap" 'gsmtap.type == 8 && gsm_a.dtap.msg_sm_type' '-e gsmtap.uplink -e gsm_a.dtap.msg_sm_type' |
    tr '\t\n' ': ')
  say "SM course: $course"
  check "ACTIVATE PDP CONTEXT REQUEST, then ACCEPT" grep -q "1:0x41 0:0x42" <<<"$course"
  local address
  address=$(grep -o 'dcm-test: CNF at [0-9.]* s, stack mode 0, address [0-9.]*' "$out" | awk '{print $NF}')
  say "PDP context address: '${address:-none}'"
  check "the data call manager's confirmation with an address of the GGSN's 192.0.2.0/24" \
    bash -c "[[ '$address' =~ ^192\.0\.2\.[0-9]+$ ]]"
  check "nothing malformed in the handset's capture" no_malformed "$pcap"
  # Every LLC frame both ways, the handset's LLC's and osmo-sgsn's, in clear with the FCS tshark
  # computes (44.064 5.5a; none ciphered: this SGSN does not authenticate). osmo-pcu's LLC dummy
  # frames (padding, no FCS) are no llcgprs frames; the handset's LLC drops them by their FCS.
  local llc_frames fcs_correct
  llc_frames=$(fields "$pcap" 'gsmtap.type == 8 && llcgprs' '-e frame.number' | wc -l)
  fcs_correct=$(tshark -r "$pcap" -Y 'gsmtap.type == 8 && llcgprs' -V 2>/dev/null |
    grep -c 'FCS: 0x[0-9a-f]* (correct)')
  say "LLC frames in the handset's capture: $llc_frames, FCS correct: $fcs_correct"
  check "every LLC frame of the handset's capture has a correct FCS" \
    bash -c "[ '$llc_frames' -ge 5 ] && [ '$llc_frames' = '$fcs_correct' ]"
  # The XID exchange on SAPI 3 once the PDP context is active (C/R 0 for the MS's commands and the
  # SGSN's responses, 1 the other way; 44.064 6.2.2, 8.9): SNDCP's own XID command (uplink 1:0:1)
  # is answered by osmo-sgsn's XID response (0:0:1); an XID command of osmo-sgsn (0:1:1) is
  # answered by the handset's response (1:1:1) unless it met the handset's own command still
  # unanswered, which it then yields to (the collision rule of the handset's LLC).
  course=$(fields "$pcap" 'gsmtap.type == 8 && llcgprs.sapi == 3 && llcgprs.ucom == 0x0b' \
    '-e gsmtap.uplink -e llcgprs.cr -e llcgprs.pf' | tr '\t\n' ': ')
  say "SAPI 3 XID course: $course"
  check "the handset's XID command on SAPI 3 answered by osmo-sgsn's XID response" \
    grep -Eq "1:0:1 (0:1:1 )?0:0:1" <<<"$course"
  check "osmo-sgsn's XID command on SAPI 3 answered, or met the handset's own" \
    bash -c "grep -q '0:1:1 1:1:1' <<<'$course' || grep -q '1:0:1 0:1:1 0:0:1' <<<'$course' || ! grep -q '0:1:1' <<<'$course'"
  check "nothing malformed on the air, Gb and GTP in cell.pcap" no_malformed "$dir/cell.pcap"
  finish "$dir"
  stop_dir=
  peers_down "$dir"
  rm -rf "$dir"
}

cs_up() {  # cs_up WORKDIR [CELLS]
  local dir=$1 cells=${2:-1}
  need_netns
  need_tools tshark tcpdump gcc osmo-bts-virtual osmo-bsc osmo-msc osmo-hlr osmo-mgw osmo-stp osmo-auc-gen
  # A core left behind by an interrupted run in this directory is stopped first.
  peers_down "$dir"
  rm -rf "$dir"
  mkdir -p "$dir"
  # The core stays up for the tests that follow (until down); stopped here only when it fails to start.
  stop_dir=$dir
  core_up "$dir" "$cells" || { say "the core did not come up"; exit 1; }
  stop_dir=
  # The BSC and the MSC reset their link at the start.
  sleep 5
  if [ "$cells" = 2 ]; then
    # Both cells' base stations on the air (their OML and RSL up at the BSC): each one's downlink heard.
    local ns i ok=
    ns=$(ns_of "$dir")
    for ((i = 0; i < 10; i++)); do
      ok=$(ip netns exec "$ns" timeout 5 python3 - <<'EOF2'
import socket, time
seen = set()
socks = []
for group, port in (('239.193.23.1', 4729), ('239.193.23.3', 4730)):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((group, port))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton(group) + socket.inet_aton('127.0.0.1'))
    s.setblocking(False)
    socks.append(s)
end = time.time() + 2
while time.time() < end and len(seen) < 2:
    for s in socks:
        try:
            d = s.recv(512)
            seen.add((d[4] << 8 | d[5]) & 0x3ff)
        except BlockingIOError:
            pass
    time.sleep(0.01)
print(' '.join(str(a) for a in sorted(seen)))
EOF2
)
      [ "$ok" = "868 870" ] && break
      sleep 1
    done
    say "downlink heard of ARFCN: '${ok:-none}'"
    [ "$ok" = "868 870" ] || { peers_down "$dir"; say "the two cells did not come up on the air"; exit 1; }
  fi
  say "core up in $dir, network namespace $(ns_of "$dir")"
}

cell_up_by_hand() {
  local dir=$1
  need_netns
  need_tools tcpdump osmo-bts-virtual osmo-bsc osmo-pcu osmo-sgsn osmo-ggsn
  peers_down "$dir"
  rm -rf "$dir"
  mkdir -p "$dir"
  stop_dir=$dir
  cell_files "$dir" && pcu_cs1 "$dir" && cell_up "$dir" || { say "the cell did not come up"; exit 1; }
  stop_dir=
  say "cell up in $dir, network namespace $(ns_of "$dir")"
}

down() {
  local dir=$1
  [ -f "$dir/netns" ] || { say "nothing to stop in $dir"; exit 0; }
  peers_down "$dir"
  say "stopped"
}

cs_ready() {  # cs_ready WORKDIR: the fixture's core is up
  need_netns
  [ -f "$1/netns" ] || { say "the core is not up (cs-up failed?)"; exit 1; }
  need_tools tshark osmo-auc-gen
}

cs_register() {
  local bin=$1 dir=$2
  cs_ready "$dir"
  local since
  since=$(wc -l <"$dir/msc.log")
  rm -f "$dir/sim.txt"
  handset "$(ns_of "$dir")" "$bin" "$dir" register --switch-off 14s --for 22s
  local msc
  msc=$(tail -n +"$since" "$dir/msc.log")
  check "registered" has "$out" "registration: registered (state 2"
  check "camped on 001-01 LAC 1 CI 1" has "$out" "camped: lai 001-01 lac 1 ci 1"
  local tmsi
  tmsi=$(grep 'IMSI-001010000000001' <<<"$msc" | grep -o 'LOCATION UPDATE ACCEPT (TMSI = 0x[0-9a-f]*)' | tail -n1 |
    grep -o '0x[0-9a-f]*')
  check "osmo-msc logs LOCATION UPDATE ACCEPT with a TMSI" test -n "$tmsi"
  check "the SRES answers the RAND with the card's Ki" sres_matches "$dir/register.pcap" "$KI1"
  # LOCI: TMSI, LAI 001-01 LAC 1, TMSI time, update status 0 (updated).
  local loci
  loci=$(grep ' 3f00/7f20/6f7e ' "$dir/sim.txt" | sed 's/.*data=//')
  say "LOCI $loci (TMSI ${tmsi:-none})"
  check "LOCI holds the TMSI and the LAI, updated" test "${loci:0:18}" = "${tmsi#0x}00f1100001" -a "${loci:20:2}" = "00"
  # N(SD) (3GPP TS 24.007 11.2.3.2): the uplink MM messages of one connection are numbered from 0,
  # the one in the SABM first; modulo 2 for a phase 2 mobile (classmark revision level 1), modulo 4 from R99.
  local nsd rev
  rev=$(fields "$dir/register.pcap" 'gsmtap.uplink == 1 && gsm_a.dtap.msg_mm_type == 0x08' '-e gsm_a.MSC_rev' | head -n1)
  nsd=$(fields "$dir/register.pcap" 'gsmtap.uplink == 1 && gsm_a.dtap.msg_mm_type' '-e gsm_a.dtap.seq_no' | tr '\n' ' ')
  say "classmark revision level $rev; N(SD) of the uplink MM messages: $nsd"
  if [ "$rev" = 1 ]; then
    # LOCATION UPDATING REQUEST, AUTHENTICATION RESPONSE, TMSI REALLOCATION COMPLETE; IMSI DETACH in its own connection.
    check "uplink MM messages numbered by N(SD) modulo 2" test "$nsd" = "0 1 0 0 "
  else
    check "uplink MM messages numbered by N(SD) modulo 4" test "$nsd" = "0 1 2 0 "
  fi
  check "switched off: deregistered" has "$out" "registration: deregistered"
  check "IMSI DETACH reaches osmo-msc" grep -q "IMSI DETACH for IMSI-001010000000001" <<<"$msc"
  check "nothing malformed in the handset's capture" no_malformed "$dir/register.pcap"
  # The core's own capture (Um both ways, as the base station saw it).
  check "nothing malformed on the air in cs.pcap" \
    test -z "$(fields "$dir/cs.pcap" 'gsmtap && (_ws.malformed || _ws.expert.severity == error)' '-e frame.number')"
  finish "$dir"
}

# The second subscriber, scripted, in the background; its output in $dir/$name.out.
other_ms() {  # other_ms WORKDIR NAME ACTIONS...
  local dir=$1 name=$2; shift 2
  (cd "$dir" && ip netns exec "$(ns_of "$dir")" timeout 90 python3 ms.py -i 001010000000002 -k "$KI2" "$@" >"$dir/$name.out" 2>&1) &
  ms_pid=$!
}

cs_mo_call() {
  local bin=$1 dir=$2
  cs_ready "$dir"
  # ms.py (1002) registers and waits: it answers the handset's call (after 2 s).
  other_ms "$dir" ms-mo-call lu idle:24
  handset "$(ns_of "$dir")" "$bin" "$dir" mo-call --call 1002 --hangup 4 --for 28s
  wait "$ms_pid"
  local ms=$dir/ms-mo-call.out
  check "MO call connected" has "$out" "CAPI_CALL_CONNECT_ACTIVE_IND"
  check "MO call cleared" has "$out" "CAPI_CALL_DISCONNECT_CNF"
  check "the other party got the SETUP" has "$ms" "CC SETUP"
  # The course of the call as tshark reads the handset's capture (uplink:CC message type).
  local course
  course=$(fields "$dir/mo-call.pcap" 'gsm_a.dtap.msg_cc_type' '-e gsmtap.uplink -e gsm_a.dtap.msg_cc_type' | tr '\t\n' ': ')
  say "CC course: $course"
  check "SETUP, CALL PROCEEDING, ALERTING, CONNECT, CONNECT ACKNOWLEDGE, DISCONNECT, RELEASE, RELEASE COMPLETE" \
    test "$course" = "1:0x05 0:0x02 0:0x01 0:0x07 1:0x0f 1:0x25 0:0x2d 1:0x2a "
  check "the SETUP's bearer capability carries the speech version octet (3a)" \
    test -n "$(fields "$dir/mo-call.pcap" 'gsm_a.dtap.msg_cc_type == 0x05 && gsm_a.dtap.speech_vers_ind' '-e frame.number')"
  check "TCH/F assigned: ASSIGNMENT COMPLETE on the FACCH" \
    test -n "$(fields "$dir/mo-call.pcap" 'gsmtap.uplink == 1 && gsmtap.chan_type == 9 && gsm_a.dtap.msg_rr_type == 0x29' '-e frame.number')"
  check "nothing malformed in the handset's capture" no_malformed "$dir/mo-call.pcap"
  finish "$dir"
}

cs_mt_call() {
  local bin=$1 dir=$2
  cs_ready "$dir"
  # ms.py (1002) registers, waits until the handset is registered, then calls it (4 s).
  other_ms "$dir" ms-mt-call lu idle:14 call:1001:4
  handset "$(ns_of "$dir")" "$bin" "$dir" mt-call --answer --for 28s
  wait "$ms_pid"
  check "MT call offered to the handset" has "$out" "CAPI_CALL_SETUP_IND"
  check "MT call connected" has "$out" "CAPI_CALL_CONNECT_ACTIVE_IND"
  local course
  course=$(fields "$dir/mt-call.pcap" 'gsm_a.dtap.msg_cc_type' '-e gsmtap.uplink -e gsm_a.dtap.msg_cc_type' | tr '\t\n' ': ')
  say "CC course: $course"
  check "SETUP, CALL CONFIRMED, ALERTING, CONNECT, CONNECT ACKNOWLEDGE" \
    grep -q "0:0x05 1:0x08 1:0x01 1:0x07 0:0x0f" <<<"$course"
  check "nothing malformed in the handset's capture" no_malformed "$dir/mt-call.pcap"
  finish "$dir"
}

cs_mo_sms() {
  local bin=$1 dir=$2
  cs_ready "$dir"
  other_ms "$dir" ms-mo-sms lu idle:22
  handset "$(ns_of "$dir")" "$bin" "$dir" mo-sms --sms 1002:hello --for 22s
  wait "$ms_pid"
  check "MO SMS reaches the other MS" has "$dir/ms-mo-sms.out" "text 'hello'"
  check "RP-DATA with the SUBMIT of 'hello' on SAPI 3" \
    test -n "$(fields "$dir/mo-sms.pcap" 'gsmtap.uplink == 1 && lapdm.sapi == 3 && gsm_sms.tp-mti == 1 && gsm_sms.sms_text == "hello"' '-e frame.number')"
  check "nothing malformed in the handset's capture" no_malformed "$dir/mo-sms.pcap"
  finish "$dir"
}

cs_mt_sms() {
  local bin=$1 dir=$2
  cs_ready "$dir"
  # The MSC's own short message to the handset, once it is registered.
  (sleep 14 && cd "$dir" && ip netns exec "$(ns_of "$dir")" timeout 10 python3 vty.py 4254 \
    "subscriber msisdn 1001 sms sender msisdn 1002 send hi from the network" >"$dir/vty-sms.out" 2>&1) &
  local vty_pid=$!
  handset "$(ns_of "$dir")" "$bin" "$dir" mt-sms --for 26s
  wait "$vty_pid"
  local tpdu text
  tpdu=$(grep -o 'sms: received tpdu [0-9A-Fa-f ]*' "$out" | head -n1 | sed 's/sms: received tpdu //; s/ //g')
  text=$(python3 - "$tpdu" <<'EOF'
import sys
# SMS-DELIVER (3GPP TS 23.040 9.2.2.1): first octet, originating address, PID, DCS, SCTS, UDL, UD (GSM 7-bit).
try:
    t = bytes.fromhex(sys.argv[1])
    p = 2 + (t[1] + 1) // 2 + 1
    udl, ud = t[p + 9], t[p + 10:]
    bits = int.from_bytes(ud, 'little')
    print(''.join(chr((bits >> (7 * i)) & 0x7F) for i in range(udl)))
except (ValueError, IndexError):
    print('')
EOF
)
  say "MT SMS text: '$text'"
  check "MT SMS from the MSC reaches the handset's SMS entity" test "$text" = "hi from the network"
  check "nothing malformed in the handset's capture" no_malformed "$dir/mt-sms.pcap"
  finish "$dir"
}

# The two-cell core (cs-up2): the handset hears both cells, 868 at -60 dBm and 870 at -75 dBm; a
# timed level makes 868 fade to -95 dBm at FADE, 20 dB below 870 (more than handover1's power budget
# hysteresis of 3 dB).
air2() {  # air2 FADE
  echo "osmo:arfcn=868,bsic=63,level=-60,level@$1=-95;arfcn=870,bsic=62,level=-75,$CELL2_LINK"
}
cs2_ready() {  # cs2_ready WORKDIR: the two-cell core is up
  cs_ready "$1"
  grep -q '^ bts 1$' "$1/bsc.cfg" || { say "the core in $1 has one cell (cs-up2 brings up two)"; exit 1; }
}
# When the capture's first packet matching FILTER was taken, in seconds of the run (the capture's time
# stamps are the run's simulated time from 0, as the times the handset prints); empty when none matches.
# LAPDm frames are read one by one: after a return to the old channel the link starts again at N(S) 0,
# which tshark's reassembly would take for a frame seen before (none of these messages is segmented).
first_at() { tshark -o lapdm.reassemble:FALSE -r "$1" -Y "$2" -T fields -e frame.time_epoch 2>/dev/null | head -n1; }
one_by_one() { tshark -o lapdm.reassemble:FALSE -r "$1" -Y "$2" -T fields $3 2>/dev/null; }
# tshark's expert items of a capture at any severity (the "0 expert items" check).
no_expert() { [ -z "$(fields "$1" '_ws.malformed || _ws.expert' '-e frame.number')" ]; }
# Time of the run's first stdout line holding TEXT ("... at S s"); empty when none.
line_at() { grep -m1 -- "$2" "$1" | grep -o 'at [0-9.]* s' | awk '{print $2}'; }
before() { awk -v a="${1:-}" -v b="${2:-}" 'BEGIN { exit !(a != "" && b != "" && a + 0 < b + 0) }'; }

# Idle on the two cells: 868 first steps to -78 dBm at 16 s, 3 dB below 870 (less than the 6 dB of
# cell reselection hysteresis that a cell of another location area must exceed by C2, 45.008 6.6.2),
# then fades to -95 dBm at 30 s, 20 dB below it: reselection of 870 and the location update on LAC 2.
# The handset's idle measurements come every few seconds and C2 must stay better for 5 s, so the
# reselection follows the fade by some 12 to 18 s; the run lasts 35 s beyond the fade.
cs2_reselect() {
  local bin=$1 dir=$2
  cs2_ready "$dir"
  local since
  since=$(wc -l <"$dir/msc.log")
  rm -f "$dir/sim.txt" "$dir/reselect.img"
  AIR="osmo:arfcn=868,bsic=63,level=-60,level@16s=-78,level@30s=-95;arfcn=870,bsic=62,level=-75,$CELL2_LINK" \
    handset "$(ns_of "$dir")" "$bin" "$dir" reselect --for 65s
  local msc pcap=$dir/reselect.pcap
  msc=$(tail -n +"$since" "$dir/msc.log")
  grep -E '^(camped|registration|air):' "$out" | sed 's/^/peer-osmo:   /'
  local first second near faded lu2
  first=$(line_at "$out" 'camped: lai 001-01 lac 1 ci 1 ')
  near=$(line_at "$out" 'air: arfcn 868 level -78 dBm')
  faded=$(line_at "$out" 'air: arfcn 868 level -95 dBm')
  second=$(line_at "$out" 'camped: lai 001-01 lac 2 ci 2 ')
  say "camped on LAC 1 at ${first:-never}, 868 at -78 dBm at ${near:-never}, at -95 dBm at ${faded:-never}," \
    "camped on LAC 2 at ${second:-never} (s)"
  check "registered" has "$out" "registration: registered (state 2"
  check "camped first on the stronger 868 (001-01 LAC 1 CI 1)" before "$first" "$near"
  check "868 steps to -78 dBm at 16 s and to -95 dBm at 30 s" before "$near" "$faded"
  check "stays on 868 while 870 is stronger by less than the hysteresis (no LAC 2 before 30 s)" \
    before "$faded" "${second:-1e9}"
  check "reselects 870 (001-01 LAC 2 CI 2) after the fade" before "$faded" "$second"
  # The location update the new location area brings, on 870 (old LAI: LAC 1), accepted by osmo-msc.
  lu2=$(first_at "$pcap" 'gsmtap.uplink == 1 && gsmtap.arfcn == 870 && gsm_a.dtap.msg_mm_type == 0x08')
  say "LOCATION UPDATING REQUEST on 870 at ${lu2:-none} s"
  check "the first LOCATION UPDATING REQUEST on 870 comes after the fade" before "$faded" "$lu2"
  check "its old LAI is 001-01 LAC 1" test -n "$(first_at "$pcap" \
    'gsmtap.uplink == 1 && gsmtap.arfcn == 870 && gsm_a.dtap.msg_mm_type == 0x08 && gsm_a.lac == 0x0001')"
  check "LOCATION UPDATING ACCEPT on 870 for LAC 2" test -n "$(first_at "$pcap" \
    'gsmtap.uplink == 0 && gsmtap.arfcn == 870 && gsm_a.dtap.msg_mm_type == 0x02 && gsm_a.lac == 0x0002')"
  check "osmo-msc accepts the location update in LAC 2" \
    bash -c "grep 'IMSI-001010000000001' <<<'$msc' | grep -q 'LOCATION UPDATE ACCEPT'"
  # LOCI on the card: the new LAI 001-01 LAC 2, update status 0 (updated).
  local loci
  loci=$(grep ' 3f00/7f20/6f7e ' "$dir/sim.txt" | sed 's/.*data=//')
  say "LOCI $loci"
  check "LOCI holds LAI 001-01 LAC 2, updated" test "${loci:8:10}" = "00f1100002" -a "${loci:20:2}" = "00"
  check "nothing malformed, no expert item in the handset's capture" no_expert "$pcap"
  finish "$dir"
}

# A call on 868 to ms.py; 868 fades, osmo-bsc (handover algorithm 1) orders the handover to 870 by the
# handset's measurement reports. osmo-bts-virtual 1.5 cannot detect a handover access: its virtual PHY
# hands every GSMTAP access burst to the common part as one of the CCCH's (channel number RACH with the
# timeslot), never as an access on the activated traffic channel, so no HANDOVER DETECT reaches the BSC
# and no PHYSICAL INFORMATION the handset. The handset then does what 3GPP TS 44.018 3.4.4.4 asks: on
# T3124's expiry (320 ms on a TCH) back to the old channel, HANDOVER FAILURE (cause 111), the call goes
# on. Where a network does send PHYSICAL INFORMATION, the checks ask for the whole handover instead:
# HANDOVER COMPLETE on 870, osmo-bsc's "Handover succeeded", the call cleared on 870.
cs2_handover() {
  local bin=$1 dir=$2
  cs2_ready "$dir"
  local fade=24s bsc_since
  bsc_since=$(wc -l <"$dir/bsc.log")
  rm -f "$dir/sim.txt" "$dir/handover.img"
  # ms.py (1002) registers on 868 and waits: it answers the handset's call (after 2 s). The handset
  # clears the call 18 s after it became active (about 19 s into the run), well after the fade.
  other_ms "$dir" ms-handover lu idle:40
  AIR=$(air2 "$fade") handset "$(ns_of "$dir")" "$bin" "$dir" handover --call 1002 --hangup 18 --for 46s
  wait "$ms_pid"
  local pcap=$dir/handover.pcap bsc
  bsc=$(tail -n +"$bsc_since" "$dir/bsc.log")
  grep -E '^(camped|registration|air|call):' "$out" | sed 's/^/peer-osmo:   /'
  local faded connected
  faded=$(line_at "$out" 'air: arfcn 868 level -95 dBm')
  connected=$(grep -m1 'CAPI_CALL_CONNECT_ACTIVE_IND' "$out" | awk '{print $2}')
  check "the call connected before the fade" before "$connected" "$faded"
  # The measurement reports on the SACCH: the neighbour 870 (BSIC 62) at -75 dBm, RXLEV 35 (45.008
  # 8.1.4: RXLEV n for n - 111 dBm up to n - 110 dBm); the serving cell at RXLEV 50, then 15.
  local reports
  reports=$(one_by_one "$pcap" 'gsmtap.uplink == 1 && gsm_a.dtap.msg_rr_type == 0x15' \
    '-e gsm_a.rr.rxlev_full_serv_cell -e gsm_a.rr.no_ncell_m -e gsm_a.rr.bsic_ncell -e gsm_a.rr.rxlev_ncell' |
    sort | uniq -c)
  say "MEASUREMENT REPORTs (count, RXLEV-FULL-SERVING, NO-NCELL-M, BSIC, RXLEV):"
  sed 's/^/peer-osmo:   /' <<<"$reports"
  local mr='gsmtap.uplink == 1 && gsmtap.arfcn == 868 && gsm_a.dtap.msg_rr_type == 0x15 && gsm_a.rr.bsic_ncell == 62 &&
    gsm_a.rr.rxlev_ncell == 35'
  check "MEASUREMENT REPORT on 868 with the neighbour's BSIC 62 at RXLEV 35, serving RXLEV 50" \
    test -n "$(first_at "$pcap" "$mr && gsm_a.rr.rxlev_full_serv_cell == 50")"
  check "... and after the fade serving RXLEV 15" test -n "$(first_at "$pcap" "$mr && gsm_a.rr.rxlev_full_serv_cell == 15")"
  local cmd ts ref access
  cmd=$(first_at "$pcap" 'gsmtap.uplink == 0 && gsmtap.arfcn == 868 && gsm_a.dtap.msg_rr_type == 0x2b')
  IFS=$'\t' read -r ts ref <<<"$(one_by_one "$pcap" 'gsm_a.dtap.msg_rr_type == 0x2b' \
    '-e gsm_a.rr.timeslot -e gsm_a.rr.ho_ref_val' | head -n1)"
  access=$(first_at "$pcap" "gsmtap.uplink == 1 && gsmtap.arfcn == 870 && gsmtap.chan_type == 3 && gsmtap.ts == ${ts:-9}")
  say "868 faded at ${faded:-never} s; HANDOVER COMMAND at ${cmd:-none} s (timeslot ${ts:-?}, reference ${ref:-?});" \
    "first HANDOVER ACCESS at ${access:-none} s"
  check "osmo-bsc orders the handover after the fade, not before: HANDOVER COMMAND on 868" before "$faded" "$cmd"
  check "the command's cell: ARFCN 870, NCC 7, BCC 6 (BSIC 62)" test -n "$(first_at "$pcap" \
    'gsm_a.dtap.msg_rr_type == 0x2b && gsm_a.rr.bcch_arfcn == 870 && gsm_a.rr.ncc == 7 && gsm_a.rr.bcc == 6')"
  check "HANDOVER ACCESS on 870 after the command, on its timeslot" before "$cmd" "$access"
  check "the access bursts carry the command's handover reference" test -n "$ref" -a -n "$(one_by_one "$pcap" \
    "gsmtap.uplink == 1 && gsmtap.arfcn == 870 && gsmtap.chan_type == 3 && gsmtap.ts == ${ts:-9}" '-e data.data' |
    head -n1 | grep -x "$(printf '%02x' "${ref:-0}")")"
  local info clear_arfcn
  info=$(first_at "$pcap" 'gsmtap.uplink == 0 && gsmtap.arfcn == 870 && gsm_a.dtap.msg_rr_type == 0x2d')
  if [ -n "$info" ]; then
    local complete
    complete=$(first_at "$pcap" 'gsmtap.uplink == 1 && gsmtap.arfcn == 870 && gsm_a.dtap.msg_rr_type == 0x2c')
    say "PHYSICAL INFORMATION on 870 at $info s, HANDOVER COMPLETE at ${complete:-none} s"
    check "HANDOVER COMPLETE on 870 after PHYSICAL INFORMATION" before "$info" "$complete"
    check "osmo-bsc logs the handover done" grep -q 'Handover succeeded' <<<"$bsc"
    clear_arfcn=870
  else
    local failure cause
    IFS=$'\t' read -r failure cause <<<"$(one_by_one "$pcap" \
      'gsmtap.uplink == 1 && gsmtap.arfcn == 868 && gsm_a.dtap.msg_rr_type == 0x28' '-e frame.time_epoch -e gsm_a.rr.RRcause' |
      head -n1)"
    say "no PHYSICAL INFORMATION on 870 (osmo-bts-virtual detects no handover access); HANDOVER FAILURE on 868 at" \
      "${failure:-none} s, cause ${cause:-none}"
    check "after T3124 (320 ms) back on 868: HANDOVER FAILURE, cause 111 (protocol error, unspecified)" \
      awk -v a="${access:-}" -v f="${failure:-}" -v c="${cause:-}" \
      'BEGIN { exit !(a != "" && f != "" && c == 111 && f - a >= 0.32 && f - a < 1.5) }'
    check "osmo-bsc logs the handset's HANDOVER FAILURE" grep -q 'MS sent RR Handover Failure' <<<"$bsc"
    # Back on 868 in step with its frames: the SACCH read at the same frame of the 104-multiframe
    # as before the handover (a return numbering the old cell's frames like the target's reads early).
    local phase_before phase_after
    phase_before=$(one_by_one "$pcap" "frame.time_epoch < ${cmd:-0} && gsmtap.uplink == 0 && gsmtap.arfcn == 868 &&
      gsmtap.ts == ${ts:-9} && gsmtap.chan_type == 137" '-e gsmtap.frame_nr' | tail -n1)
    phase_after=$(one_by_one "$pcap" "frame.time_epoch > ${failure:-1e9} && gsmtap.uplink == 0 && gsmtap.arfcn == 868 &&
      gsmtap.ts == ${ts:-9} && gsmtap.chan_type == 137" '-e gsmtap.frame_nr' | head -n1)
    say "SACCH of 868 read at frame ${phase_before:-none} before the handover, ${phase_after:-none} after the return" \
      "(mod 104: $((${phase_before:-0} % 104)), $((${phase_after:-0} % 104)))"
    check "back on 868 in step with its frames (SACCH at the same frame of the 104-multiframe)" \
      test -n "$phase_before" -a -n "$phase_after" -a "$((${phase_before:-0} % 104))" = "$((${phase_after:-1} % 104))"
    check "the traffic channel on 868 goes on after the return" test -n "$(first_at "$pcap" \
      "frame.time_epoch > ${failure:-1e9} + 1 && gsmtap.uplink == 1 && gsmtap.arfcn == 868 && gsmtap.chan_type == 9")"
    clear_arfcn=868
  fi
  # Still connected: the handset clears the call, DISCONNECT to RELEASE COMPLETE, on the cell it is on.
  local course
  course=$(one_by_one "$pcap" 'gsm_a.dtap.msg_cc_type' '-e gsmtap.arfcn -e gsmtap.uplink -e gsm_a.dtap.msg_cc_type' |
    tr '\t\n' ': ')
  say "CC course (ARFCN:uplink:type): $course"
  check "SETUP to CONNECT ACKNOWLEDGE on 868" grep -q "^868:1:0x05 .*868:1:0x0f " <<<"$course"
  check "cleared normally on $clear_arfcn: DISCONNECT, RELEASE, RELEASE COMPLETE" \
    grep -q "$clear_arfcn:1:0x25 $clear_arfcn:0:0x2d $clear_arfcn:1:0x2a $" <<<"$course"
  check "the call was active until the handset cleared it" has "$out" "CAPI_CALL_DISCONNECT_CNF"
  check "the other party saw the call end" grep -q "RESULT idle: .*'DISCONNECT'" "$dir/ms-handover.out"
  check "nothing malformed, no expert item in the handset's capture" no_expert "$pcap"
  finish "$dir"
}

# The host's IP stack over the handset's PDP context: `handset --pdp-tun ms0` (its capture holds
# the LLC frames too) on the GPRS cell; once it prints the address osmo-ggsn gave, its tun device ms0 goes to a namespace of its
# own with that address (/32) and the default route. From there the kernel pings the GGSN's tun4
# address and fetches a 2 kB file over HTTP from a server on it (python3), whose bytes must match.
gprs_tun() {
  local bin=$1
  local dir ns ms
  gprs_cell_up
  ns=$(ns_of "$dir")
  ms=$ns-ms
  out=$dir/ms.out
  ip netns exec "$ns" timeout 150 "$bin" --air "$AIR" --flash "$dir/ms.img" --sim "$dir/sim.txt" \
    --gsmtap "$dir/ms.pcap" --register --gprs-only --pin 1234 --pdp-tun ms0,apn=internet --for 120s \
    >"$out" 2>"$dir/ms.err" &
  local pid=$! address="" i
  for i in $(seq 1 100); do
    address=$(grep -o 'pdp-tun: context [0-9]* active at [0-9.]* s, address [0-9.]* on ms0' "$out" 2>/dev/null |
      awk '{print $(NF-2)}')
    [ -n "$address" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
  say "PDP context address: '${address:-none}'"
  check "the PDP context's address is one of the GGSN's 192.0.2.0/24" bash -c "[[ '$address' =~ ^192\.0\.2\.[0-9]+$ ]]"
  local server
  server=$(ip -n "$ns" -4 -o addr show dev tun4 2>/dev/null | awk '{print $4}' | cut -d/ -f1)
  say "GGSN tun4 address: '${server:-none}'"
  if [ -n "$address" ] && [ -n "$server" ]; then
    ip netns add "$ms"
    ip -n "$ns" link set ms0 netns "$ms"
    ip -n "$ms" link set lo up
    ip netns exec "$ms" sysctl -qw net.ipv6.conf.ms0.disable_ipv6=1 || true
    ip -n "$ms" addr add "$address/32" dev ms0
    ip -n "$ms" link set ms0 mtu 1400 up
    ip -n "$ms" route add default dev ms0
    mkdir -p "$dir/www"
    head -c 2048 /dev/urandom >"$dir/www/file.bin"
    ip netns exec "$ns" python3 -m http.server 8000 --bind "$server" --directory "$dir/www" >"$dir/http.log" 2>&1 &
    sleep 1
    check "three pings from the tun's namespace answered" ip netns exec "$ms" python3 "$ROOT/scripts/ping4.py" "$server" 3
    check "a 2 kB file fetched over HTTP through the context, its bytes the server's" \
      ip netns exec "$ms" python3 -c "import urllib.request,sys; d=urllib.request.urlopen('http://$server:8000/file.bin',timeout=40).read(); sys.exit(0 if d==open('$dir/www/file.bin','rb').read() else 1)"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  ip netns del "$ms" 2>/dev/null || true
  grep 'pdp-tun' "$out" | sed 's/^/peer-osmo:   /'
  check "handset reports no reset" bash -c "! grep -qi 'reset\|blocking error' '$dir/ms.err'"
  check "IP in the handset's LLC frames (llcgprs, sndcp, ip)" found "$dir/ms.pcap" 'gsmtap.type == 8 && sndcp && icmp'
  check "nothing malformed in the handset's capture" no_malformed "$dir/ms.pcap"
  check "GTP-U with ICMP in cell.pcap" found "$dir/cell.pcap" 'gtp && icmp'
  check "HTTP 200 in cell.pcap" found "$dir/cell.pcap" 'http.response.code == 200'
  check "nothing malformed on the air, Gb and GTP in cell.pcap" no_malformed "$dir/cell.pcap"
  finish "$dir"
}

# A PC's dial-up through the handset on the GPRS cell: `handset` with the firmware's data call manager
# and PPP server and its AT line on a pty, registered for GPRS alone. Once osmo-sgsn has its ATTACH
# COMPLETE, pppd inside user-mode Linux
# (tests/support/data/uml_ppp_osmo.sh, its ttyS1 the handset's pty) dials ATD*99***1# for APN
# "internet" with any login: the handset activates the context through osmo-sgsn and osmo-ggsn, whose
# address and name server (ggsn.cfg's) reach pppd in IPCP. Through ppp0 the PC looks a name up at that
# name server (a python3 answerer on 192.0.2.53 in the cell's namespace, tests/support/data/cell_dns.py)
# and fetches a file served by python3 on the GGSN's tun4 address, compared byte for byte; pppd's hang-up then deactivates the context.
# Skipped (77) without user-mode Linux or pppd.
PPP_FILE_KB=${HANDSET_PPP_FILE_KB:-100}
sgsn_attached() { grep -q -- '-> GMM ATTACH COMPLETE' "$1/sgsn.log" 2>/dev/null; }  # sgsn_attached WORKDIR
PPP_NAME=files.cell.test  # the name the PC looks up through the link
ppp_uml() {
  local bin=$1 uml=/usr/bin/linux.uml
  local init=$ROOT/tests/support/data/uml_ppp_osmo.sh
  if [ ! -x "$uml" ] || [ ! -x /usr/sbin/pppd ]; then
    echo "peer-osmo: skipped: user-mode Linux ($uml) or pppd (/usr/sbin/pppd) is not installed"
    exit 77
  fi
  local dir ns
  gprs_cell_up
  ns=$(ns_of "$dir")
  out=$dir/ms.out
  local t0=$SECONDS
  ip netns exec "$ns" timeout 290 stdbuf -oL "$bin" --air "$AIR" --flash "$dir/ms.img" --sim "$dir/sim.txt" \
    --gsmtap "$dir/ms.pcap" --register --gprs-only --pin 1234 --at pty --for 280s \
    >"$out" 2>"$dir/ms.err" &
  local pid=$! pts="" i
  for ((i = 0; i < 60; i++)); do
    sgsn_attached "$dir" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
  pts=$(grep -o 'AT commands on /dev/pts/[0-9]*' "$dir/ms.err" | awk '{print $NF}')
  say "AT line on '${pts:-none}'; attached after $((SECONDS - t0)) s"
  check "attached (osmo-sgsn logs GMM ATTACH COMPLETE)" sgsn_attached "$dir"
  local server
  server=$(ip -n "$ns" -4 -o addr show dev tun4 2>/dev/null | awk '{print $4}' | cut -d/ -f1)
  mkdir -p "$dir/www"
  head -c $((PPP_FILE_KB * 1024)) /dev/urandom >"$dir/www/file.bin"
  ip netns exec "$ns" python3 -m http.server 8000 --bind "${server:-127.0.0.1}" --directory "$dir/www" \
    >"$dir/http.log" 2>&1 &
  # The cell's name server on the DNS address of ggsn.cfg (192.0.2.53, given to pppd in the PCO): it
  # answers the name the PC looks up with the file server's address.
  ip -n "$ns" addr add 192.0.2.53/32 dev lo 2>/dev/null
  ip netns exec "$ns" python3 -u "$ROOT/tests/support/data/cell_dns.py" 192.0.2.53 "$PPP_NAME=${server:-127.0.0.1}" \
    >"$dir/dns.log" 2>&1 &
  if [ -n "$pts" ] && [ -n "$server" ] && sgsn_attached "$dir"; then
    # The kernel in the cell's namespace (its processes end with it); its memory file in the run's directory.
    local t1=$SECONDS
    ip netns exec "$ns" env TMPDIR="$dir" timeout 250 "$uml" mem=256M root=/dev/root rootfstype=hostfs rootflags=/ ro \
      init="$init" con0=fd:0,fd:1 con=null ssl=null ssl1=tty:"$pts" SERVER="$server" FILE=file.bin NAME="$PPP_NAME" \
      WANT="$(sha256sum "$dir/www/file.bin" | cut -d" " -f1)" </dev/null >"$dir/uml.out" 2>&1 &
    wait $!
    say "user-mode Linux: $((SECONDS - t1)) s"
  fi
  local pc=$dir/uml.out
  grep -E '^(===== LINK|dns:|fetch:)' "$pc" 2>/dev/null | sed 's/^/peer-osmo:   /'
  grep -E 'local  IP address|remote IP address|DNS address|authentication|Connection terminated|Connect time' "$pc" \
    2>/dev/null | sed 's/^/peer-osmo:   pppd: /'
  # The context's deactivation after the hang-up: the handset's DEACTIVATE PDP CONTEXT REQUEST, the
  # SGSN's Delete PDP Context to the GGSN (up to 20 s).
  for ((i = 0; i < 20; i++)); do
    grep -q 'Delete PDP Context' "$dir/sgsn.log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
  sleep 2
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  say "handset: $((SECONDS - t0)) s"
  local address dns
  address=$(grep -o 'local  IP address [0-9.]*' "$pc" | awk '{print $NF}' | head -n1)
  dns=$(grep -o 'primary   DNS address [0-9.]*' "$pc" | awk '{print $NF}' | head -n1)
  check "pppd's IPCP: the local address one of the GGSN's 192.0.2.0/24 ('$address')" \
    bash -c "[[ '$address' =~ ^192\.0\.2\.[0-9]+$ ]]"
  check "pppd's IPCP: the primary DNS ggsn.cfg's 192.0.2.53 ('$dns')" test "$dns" = 192.0.2.53
  check "pppd's resolv.conf names 192.0.2.53" grep -q 'nameserver 192.0.2.53' "$pc"
  check "$PPP_NAME looked up through ppp0 at 192.0.2.53: the file server's address '${server:-none}'" \
    grep -qE "^dns: $PPP_NAME A ${server:-none} from 192\.0\.2\.53.?$" "$pc"
  check "the cell's name server was asked for $PPP_NAME from pppd's address" \
    grep -qx "query $PPP_NAME type 1 from ${address:-none}" "$dir/dns.log"
  check "the handset acknowledged pppd's login (PAP)" grep -q 'PAP authentication succeeded' "$pc"
  check "a ${PPP_FILE_KB} kB file fetched over HTTP through ppp0, its bytes the server's" \
    grep -q "fetch: status 200, $((PPP_FILE_KB * 1024)) octets in .* same as the server" "$pc"
  check "pppd's hang-up ends the link (LCP Terminate)" grep -q 'sent \[LCP TermReq' "$pc"
  check "handset reports no reset" bash -c "! grep -qi 'reset\|blocking error' '$dir/ms.err'"
  check "ACTIVATE PDP CONTEXT ACCEPT in the handset's capture" \
    found "$dir/ms.pcap" 'gsmtap.uplink == 0 && gsm_a.dtap.msg_sm_type == 0x42'
  # The handset's deactivation comes after the response's end (the server's FIN): the hang-up's, not an
  # earlier end of the context.
  local last_tcp deact
  last_tcp=$(fields "$dir/ms.pcap" 'gsmtap.uplink == 0 && tcp.flags.fin == 1' '-e frame.time_relative' | head -n1)
  deact=$(fields "$dir/ms.pcap" 'gsmtap.uplink == 1 && gsm_a.dtap.msg_sm_type == 0x46' '-e frame.time_relative' | head -n1)
  say "the server's FIN at ${last_tcp:-none} s, DEACTIVATE PDP CONTEXT REQUEST at ${deact:-none} s (capture time)"
  check "after the hang-up: DEACTIVATE PDP CONTEXT REQUEST from the handset, after the fetch" \
    awk -v a="${last_tcp:-}" -v d="${deact:-}" 'BEGIN { exit !(a != "" && d != "" && d + 0 > a + 0) }'
  check "after the hang-up: DEACTIVATE PDP CONTEXT ACCEPT to the handset" \
    found "$dir/ms.pcap" 'gsmtap.uplink == 0 && gsm_a.dtap.msg_sm_type == 0x47'
  check "after the hang-up: Delete PDP Context Request and Response in cell.pcap" \
    bash -c "tshark -r '$dir/cell.pcap' -Y 'gtp.message == 0x14 || gtp.message == 0x15' -T fields -e gtp.message 2>/dev/null |
      sort -u | tr '\n' ' ' | grep -q '0x14 0x15'"
  check "IP in the handset's LLC frames (llcgprs, sndcp, tcp)" found "$dir/ms.pcap" 'gsmtap.type == 8 && sndcp && tcp'
  # The response's header comes down in one N-PDU; its body's N-PDUs are split into SNDCP segments that
  # tshark does not put together, so the header is read without waiting for the body.
  check "HTTP 200 in the handset's capture (the response's header in one N-PDU)" bash -c "[ -n \"\$(tshark -r \
    '$dir/ms.pcap' -o http.desegment_body:FALSE -Y 'gsmtap.uplink == 0 && http.response.code == 200' -T fields \
    -e frame.number 2>/dev/null)\" ]"
  check "nothing malformed in the handset's capture" no_malformed "$dir/ms.pcap"
  check "HTTP 200 in cell.pcap (GTP-U)" found "$dir/cell.pcap" 'gtp && http.response.code == 200'
  check "nothing malformed on the air, Gb and GTP in cell.pcap" no_malformed "$dir/cell.pcap"
  finish "$dir"
}

# The cases of a test program that need a real virtual base station: each must run
# and pass (a case skipped or not found fails the check, so the run never passes empty).
vbts() {
  local bin=$1
  need_netns
  need_tools tcpdump osmo-bts-virtual osmo-bsc osmo-pcu osmo-sgsn osmo-ggsn
  [ -x "$bin" ] || { say "no test program $bin"; exit 1; }
  local dir
  dir=$(mktemp -d /tmp/peer-osmo.XXXXXX)
  stop_dir=$dir
  cell_files "$dir" && cell_up "$dir" || { say "the cell did not come up"; exit 1; }
  local out=$dir/vbts.out rc=0
  ip netns exec "$(ns_of "$dir")" env HANDSET_VIRTUAL_BTS=1 timeout 120 "$bin" --gtest_filter='*VirtualBts.*' \
    --gtest_brief=0 >"$out" 2>&1 || rc=$?
  grep -E '^\[ +(OK|FAILED|SKIPPED) +\]' "$out" | sed 's/^/peer-osmo:   /'
  check "$(basename "$bin") *VirtualBts.* cases exit 0" test "$rc" = 0
  check "at least one case ran" grep -qE '^\[ +OK +\] .*VirtualBts\.' "$out"
  check "no case skipped" bash -c "! grep -q '^\[  SKIPPED \]' '$out'"
  finish "$dir"
  stop_dir=
  peers_down "$dir"
  rm -rf "$dir"
}

case "${1:-}" in
  camp) camp "$2" ;;
  vbts) vbts "$2" ;;
  gprs) gprs "$2" ;;
  gprs-tun) gprs_tun "$2" ;;
  ppp-uml) ppp_uml "$2" ;;
  cell-up) cell_up_by_hand "$2" ;;
  cs-up) cs_up "$2" ;;
  cs-up2 | cell-up2) cs_up "$2" 2 ;;
  cs2-reselect) cs2_reselect "$2" "$3" ;;
  cs2-handover) cs2_handover "$2" "$3" ;;
  down | cs-down) down "$2" ;;
  cs-register) cs_register "$2" "$3" ;;
  cs-mo-call) cs_mo_call "$2" "$3" ;;
  cs-mt-call) cs_mt_call "$2" "$3" ;;
  cs-mo-sms) cs_mo_sms "$2" "$3" ;;
  cs-mt-sms) cs_mt_sms "$2" "$3" ;;
  *)
    sed -n '2,51p' "$0"
    exit 2
    ;;
esac
