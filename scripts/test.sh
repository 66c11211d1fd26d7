#!/usr/bin/env bash
# Builds everything and runs every test: the normal build (warnings as errors),
# the same tests under AddressSanitizer and UBSan, and a short run of every
# libFuzzer target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
# setup.sh has installed the peers: a test that finds tshark missing fails instead of skipping.
export CI=${CI:-true}

echo "== house style (.clang-format)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
# Firmware code names integers by the basic types of basictypes.h (u8 ... s64).
if git grep -nE '\b(std::)?u?int(8|16|32|64)_t\b' -- firmware ':!firmware/DRIV/rtkgener/incl/basictypes.h'; then
  echo "firmware: use the basic types of basictypes.h (u8, u16, u32, u64, s8, s16, s32, s64)"
  exit 1
fi

echo "== build (warnings as errors)"
scripts/build.sh build -DHANDSET_WERROR=ON
summary() {  # "100% tests passed, 0 tests failed out of 37" -> totals
  local line; line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$1" | tail -n1)
  local failed=${line#*passed, }; failed=${failed%% tests failed*}
  local total=${line##*out of }
  passed_total=$((passed_total + total - failed)); failed_total=$((failed_total + failed))
}
passed_total=0; failed_total=0
log=$(mktemp)
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 | tee "$log"
summary "$log"

echo "== build under AddressSanitizer + UBSan"
scripts/build.sh build-asan -DHANDSET_WERROR=ON -DHANDSET_SANITIZE=ON -DHANDSET_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600 | tee "$log"
summary "$log"

echo "== fuzz targets"
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DHANDSET_FUZZ=ON -DHANDSET_BENCHMARKS=OFF -DHANDSET_WERROR=ON
# One time budget for all targets together (seconds), shared out evenly; a
# target's seed corpus, when it has one, is the directory <name>_corpus beside it.
targets=()
for f in build-fuzz/tests/fuzz_*; do [ -x "$f" ] && targets+=("$f"); done
budget=${FUZZ_BUDGET:-150}
each=$(( ${#targets[@]} ? budget / ${#targets[@]} : 0 )); (( each >= 3 )) || each=3
for f in "${targets[@]}"; do
  name=$(basename "$f"); name=${name#fuzz_}
  corpus=$(find tests -type d -name "${name}_corpus" -print -quit)
  work=$(mktemp -d)
  echo "-- fuzz_$name (${each}s)"
  out=$(mktemp)
  rc=0
  ASAN_OPTIONS=detect_leaks=0 "$f" -max_total_time="$each" -print_final_stats=1 "$work" ${corpus:+"$corpus"} \
    >"$out" 2>&1 || rc=$?
  grep -E 'stat::number_of_executed_units' "$out" || true
  if ((rc)); then tail -n 40 "$out"; echo "fuzz_$name failed"; exit 1; fi
  rm -rf "$work" "$out"
done
echo "tests: $passed_total passed, $failed_total failed"
