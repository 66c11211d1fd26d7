#!/usr/bin/env bash
# Builds the handset benchmarks and prints their figures: camped standby for an
# hour, a ten-minute call (simulated seconds per wall second) and the host time
# of a boot to the end of the start sequence.
#   scripts/bench.sh [DIR]   (build tree, default build; JOBS=N limits the build)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
cmake -S . -B "$dir" -G Ninja -Wno-dev -DHANDSET_TESTS=ON -DHANDSET_BENCHMARKS=ON >/dev/null
cmake --build "$dir" --target bench_handset_bench -- --quiet -j"${JOBS:-$(nproc)}"
"$dir/tests/bench_handset_bench" --benchmark_counters_tabular=true | tee "$dir/bench.txt"
# The figures, one line each.
python3 - "$dir/bench.txt" <<'PY'
import re, sys
rows = {}
head = None
for line in open(sys.argv[1]):
    if line.startswith("Benchmark"):
        head = line.split()
    elif line.startswith("BM_") and head:
        rows[line.split()[0].split("/")[0]] = line
def counter(name, key):
    line = rows.get(name)
    if not line:
        return None
    cells = line.split()
    # name, time, unit, cpu, unit, iterations, then the counters in the header's order
    keys = head[4:]
    vals = cells[6:]
    v = dict(zip(keys, vals)).get(key)
    if v is None:
        return None
    m = re.fullmatch(r"([0-9.]+)([kMG]?)", v)
    return float(m.group(1)) * {"": 1, "k": 1e3, "M": 1e6, "G": 1e9}[m.group(2)]
def time_ms(name):
    cells = rows[name].split()
    return float(cells[1]) * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[cells[2]]
print()
print("camped standby, 1 h:          %8.0fx  (%.0f ms for the hour, %.1f %% asleep)"
      % (counter("BM_CampedStandbyHour", "sim_s_per_wall_s"), time_ms("BM_CampedStandbyHour"),
         counter("BM_CampedStandbyHour", "asleep_pct")))
print("call, 10 min:                 %8.0fx  (%.0f ms)" % (counter("BM_CallTenMinutes", "sim_s_per_wall_s"),
                                                          time_ms("BM_CallTenMinutes")))
print("boot to start end, blank flash: %6.1f ms host time" % time_ms("BM_BootToStartEndBlankFlash"))
print("boot to start end, kept image:  %6.1f ms host time" % time_ms("BM_BootToStartEndKeptImage"))
PY
