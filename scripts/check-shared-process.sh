#!/usr/bin/env bash
# Checks that a test program's cases may share one process:
#   scripts/check-shared-process.sh BUILD_DIR test_program...
# Each case is run alone (a process of its own, as CTest runs it), then the
# whole program in one process in its own order and shuffled with two seeds.
# Every case must give the same result in every run (and every run must have
# run every case); any difference names the case and the run. A program that
# passes may go into SHARED_PROCESS_TESTS (tests/CMakeLists.txt).
set -euo pipefail
dir=${1:?build directory}; shift
(($#)) || { echo "usage: $0 BUILD_DIR test_program..." >&2; exit 2; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for name in "$@"; do
  exe=$dir/tests/$name
  [ -x "$exe" ] || { echo "$name: no program $exe" >&2; status=1; continue; }
  # The cases as CTest names them (Suite.Case, parameterised ones included).
  "$exe" --gtest_list_tests | awk '
    /^[^ ]/ { suite = $1; next }
    /^  / { print suite $1 }' >"$work/cases"
  : >"$work/alone"
  while read -r c; do
    if "$exe" --gtest_filter="$c" >/dev/null 2>&1; then echo "$c PASSED"; else echo "$c FAILED"; fi
  done <"$work/cases" >"$work/alone"
  runs=(whole shuffle1 shuffle2)
  "$exe" --gtest_output="json:$work/whole.json" >/dev/null 2>&1 || true
  "$exe" --gtest_shuffle --gtest_random_seed=1 --gtest_output="json:$work/shuffle1.json" >/dev/null 2>&1 || true
  "$exe" --gtest_shuffle --gtest_random_seed=2 --gtest_output="json:$work/shuffle2.json" >/dev/null 2>&1 || true
  if python3 - "$name" "$work" "${runs[@]}" <<'EOF'; then echo "$name: same results alone, whole and shuffled"; else status=1; fi
import json, sys
name, work, runs = sys.argv[1], sys.argv[2], sys.argv[3:]
alone = dict(line.rsplit(" ", 1) for line in open(f"{work}/alone").read().split("\n") if line)
bad = 0
for run in runs:
    try:
        report = json.load(open(f"{work}/{run}.json"))
    except (OSError, ValueError):
        print(f"{name}: the {run} run ended without its report (crash or abort)")
        bad += 1
        continue
    got = {}
    for suite in report["testsuites"]:
        for case in suite["testsuite"]:
            key = f'{suite["name"]}.{case["name"]}'
            if case.get("result") == "SKIPPED" or case.get("status") == "NOTRUN":
                got[key] = "PASSED"  # skipped or disabled: CTest counts it as it does alone
            else:
                got[key] = "FAILED" if case.get("failures") else "PASSED"
    for key, result in alone.items():
        if key.startswith("DISABLED_") or ".DISABLED_" in key:
            continue
        if key not in got:
            print(f"{name}: {key} did not run in the {run} run")
            bad += 1
        elif got[key] != result:
            print(f"{name}: {key} {result} alone but {got[key]} in the {run} run")
            bad += 1
sys.exit(1 if bad else 0)
EOF
done
exit $status
