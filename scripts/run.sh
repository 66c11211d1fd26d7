#!/usr/bin/env bash
# Builds the handset and boots it.
#   scripts/run.sh                      a first run: boots, registers on the sample network of
#                                       examples/net.txt, saves the idle screen and says what to try
#   scripts/run.sh [handset options...] runs `build/app/handset` with them (see `handset --help`)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DHANDSET_TESTS=OFF
if (($#)); then
  exec build/app/handset "$@"
fi
shot=build/first-run-idle.png
log=build/first-run.txt
report=build/first-run-report.txt
build/app/handset --net examples/net.txt --register --pin 1234 --for 30s --flash build/first-run-flash.img \
  --screenshot "$shot" --report "$report" > "$log"
echo
echo "The handset booted on the simulated board with the default test card (PIN 1234) and the"
echo "sample network of examples/net.txt (network 001-01):"
grep -E '^(camped|registration: registered)' "$log" | sed 's/^/  /'
echo
echo "The idle screen after 30 s of simulated time: $shot (what the run printed: $log; its"
echo "end-of-run report of tasks and pools: $report)."
echo
echo "Try next:"
echo "  build/app/handset --net examples/net.txt --register --pin 1234 --for 60s --call 1234567 --hangup 10"
echo "  build/app/handset --net examples/call.txt --register --pin 1234 --for 30s --screenshot ring.png   (the ringing screen)"
echo "  build/app/handset --net examples/net.txt --register --pin 1234 --for 10min --realtime   (the PC keyboard drives the keys)"
echo "  build/app/handset --help"
