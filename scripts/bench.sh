#!/usr/bin/env bash
# Builds the handset benchmarks and prints their figures: camped standby for an
# hour, a ten-minute call (simulated seconds per wall second) and the host time
# of a boot to the end of the start sequence.
#   scripts/bench.sh [DIR]   (build tree, default build; JOBS=N limits the build)
# The figures are read from Google Benchmark's JSON output (DIR/bench.json); the
# script exits with the benchmark program's status.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
cmake -S . -B "$dir" -G Ninja -Wno-dev -DHANDSET_TESTS=ON -DHANDSET_BENCHMARKS=ON >/dev/null
cmake --build "$dir" --target bench_handset_bench -- --quiet -j"${JOBS:-$(nproc)}"
status=0
"$dir/tests/bench_handset_bench" --benchmark_counters_tabular=true \
  --benchmark_out="$dir/bench.json" --benchmark_out_format=json | tee "$dir/bench.txt" || status=$?
[ -s "$dir/bench.json" ] || exit "$((status ? status : 1))"
# The figures, one line each; a benchmark that did not run shows as "missing".
python3 - "$dir/bench.json" <<'PY' || status=$((status ? status : $?))
import json, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type", "iteration") == "iteration" and "error_occurred" not in b:
        runs[b["name"].split("/")[0]] = b
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
def ms(name):
    b = runs[name]
    return b["real_time"] * scale[b["time_unit"]]
lines = [
    ("camped standby, 1 h:          ", "BM_CampedStandbyHour",
     lambda b: "%8.0fx  (%.0f ms for the hour, %.1f %% asleep)"
     % (b["sim_s_per_wall_s"], ms("BM_CampedStandbyHour"), b["asleep_pct"])),
    ("call, 10 min:                 ", "BM_CallTenMinutes",
     lambda b: "%8.0fx  (%.0f ms)" % (b["sim_s_per_wall_s"], ms("BM_CallTenMinutes"))),
    ("boot to start end, blank flash: ", "BM_BootToStartEndBlankFlash",
     lambda b: "%6.1f ms host time" % ms("BM_BootToStartEndBlankFlash")),
    ("boot to start end, kept image:  ", "BM_BootToStartEndKeptImage",
     lambda b: "%6.1f ms host time" % ms("BM_BootToStartEndKeptImage")),
]
print()
missing = False
for label, name, fmt in lines:
    if name in runs:
        print(label + fmt(runs[name]))
    else:
        print(label + "missing")
        missing = True
sys.exit(1 if missing else 0)
PY
exit "$status"
