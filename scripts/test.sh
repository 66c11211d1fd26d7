#!/usr/bin/env bash
# Builds everything and runs every test: the GCC build (warnings as errors),
# the same tests built by clang under AddressSanitizer and UBSan, and a short run of every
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
if git grep -nE '\b(std::)?u?int(8|16|32|64)_t\b' -- firmware ':!firmware/DRIV/rtke/incl/basictypes.h'; then
  echo "firmware: use the basic types of basictypes.h (u8, u16, u32, u64, s8, s16, s32, s64)"
  exit 1
fi

# The trees are built for testing: line tables are the debug information a
# failure's backtrace or a sanitizer report needs (-g1 compiles and links
# markedly faster than full -g on the test sources).
lines_only=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
            -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)

echo "== build (warnings as errors)"
scripts/build.sh build -DHANDSET_WERROR=ON -DHANDSET_TESTS=ON -DHANDSET_BENCHMARKS=ON "${lines_only[@]}"
summary() {  # "100% tests passed, 0 tests failed out of 37" -> totals
  local line; line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$1" | tail -n1)
  local failed=${line#*passed, }; failed=${failed%% tests failed*}
  local total=${line##*out of }
  passed_total=$((passed_total + total - failed)); failed_total=$((failed_total + failed))
}
passed_total=0; failed_total=0
log=$(mktemp)
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 -LE '^peer' | tee "$log"
summary "$log"

# The peer tests (labels peer, peer-osmo, peer-host; peer-osmo-cs at the end) run in real time against
# real programs and spend most of it waiting on them. They run in the background, in their own
# order (each RUN_SERIAL one alone among them), while the sanitizer tree is built and tested and
# the fuzz targets run at the lowest priority (nice 19): whenever a peer test wants a core it
# gets it at once, as if it ran alone. Their output and result are collected at the end; a
# failing peer test fails the run as any other test does, and a run that stops early still
# waits for them (they stop the networks and namespaces they started) and shows their output.
# Each peer test's result line is shown as it comes ("peer: 3/16 Test #...: peer_gammu_at ... Passed
# 41.2 sec"), so a long run shows its progress; the whole output follows at the end.
peer_log=$(mktemp)
(
  set -o pipefail  # the subshell's status is ctest's
  ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 -L '^peer' -LE '^peer-osmo-cs$' 2>&1 |
    tee "$peer_log" | { grep --line-buffered -E '^ *[0-9]+/[0-9]+ Test +#' || true; } | sed -u 's/^ */peer: /'
) &
peer_pid=$!
peer_rc=0
collect_peers() {
  [ -n "$peer_pid" ] || return 0
  echo "== peer tests (real time, beside the sanitizer tree)"
  wait "$peer_pid" || peer_rc=$?
  peer_pid=
  cat "$peer_log"
}
trap collect_peers EXIT
low=(nice -n 19)

# One clang tree serves both the sanitizer tests and the fuzz targets: the
# firmware carries AddressSanitizer, UBSan and the fuzzers' coverage, the tests
# and the board the sanitizers alone (tests/CMakeLists.txt). A second compiler
# also reads the code: clang's warnings and its order of evaluation beside GCC's.
echo "== build under AddressSanitizer + UBSan, with the fuzz targets (clang)"
CC=clang CXX=clang++ "${low[@]}" scripts/build.sh build-san -DHANDSET_WERROR=ON -DHANDSET_SANITIZE=ON -DHANDSET_FUZZ=ON \
  -DHANDSET_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug "${lines_only[@]}"
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  "${low[@]}" ctest --test-dir build-san --output-on-failure -j"$jobs" --timeout 600 | tee "$log"
summary "$log"

echo "== fuzz targets"
# One time budget for all targets together (seconds), shared out evenly; a
# target's seed corpus, when it has one, is the directory <name>_corpus beside it.
# As many targets run at once as there are cores, each for its share; an input that runs over
# a minute (a handset that stopped on a blocking error halts for ever) fails its target.
targets=()
for f in "${FUZZ_DIR:-build-san}"/tests/fuzz_*; do [ -x "$f" ] && targets+=("$f"); done
budget=${FUZZ_BUDGET:-150}
each=$(( ${#targets[@]} ? budget / ${#targets[@]} : 0 )); (( each >= 3 )) || each=3
fuzz_out=$(mktemp -d)
fuzz_one() {  # fuzz_one PROGRAM: runs it for its share; output and exit code in $fuzz_out
  local f=$1 name corpus work rc=0
  name=$(basename "$f"); name=${name#fuzz_}
  corpus=$(find tests -type d -name "${name}_corpus" -print -quit)
  work=$(mktemp -d)
  ASAN_OPTIONS=detect_leaks=0 "${low[@]}" "$f" -max_total_time="$each" -timeout=60 -print_final_stats=1 "$work" ${corpus:+"$corpus"} \
    >"$fuzz_out/$name.out" 2>&1 || rc=$?
  echo "$rc" >"$fuzz_out/$name.rc"
  rm -rf "$work"
}
# In a subshell of their own, so that its waits see the fuzz targets only, not the peer tests.
(
  running=0
  for f in "${targets[@]}"; do
    fuzz_one "$f" &
    running=$((running + 1))
    if ((running >= jobs)); then
      wait -n
      running=$((running - 1))
    fi
  done
  wait
)
fuzz_failed=0
for f in "${targets[@]}"; do
  name=$(basename "$f"); name=${name#fuzz_}
  echo "-- fuzz_$name (${each}s)"
  grep -E 'stat::number_of_executed_units' "$fuzz_out/$name.out" || true
  rc=$(cat "$fuzz_out/$name.rc" 2>/dev/null || echo 1)
  if ((rc)); then tail -n 40 "$fuzz_out/$name.out"; echo "fuzz_$name failed"; fuzz_failed=1; fi
done
rm -rf "$fuzz_out"
((fuzz_failed == 0)) || exit 1
collect_peers
summary "$peer_log"
((peer_rc == 0)) || { echo "peer tests failed"; exit 1; }

# The Osmocom circuit-switched group (label peer-osmo-cs) last, alone on a quiet machine: beside the
# sanitizer tests its real-time exchanges with the Osmocom core lost their timing (a location update
# not accepted) in one run out of two.
echo "== circuit-switched peer tests (real time, alone)"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 -L '^peer-osmo-cs$' | tee "$log"
summary "$log"
echo "tests: $passed_total passed, $failed_total failed"
