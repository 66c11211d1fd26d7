#!/bin/sh
# Regenerates fixtures/real_run.bin: a whole handset run (reset vector, kernel,
# start sequence, trace link) whose PC sends the commands of
# real_run_scenario.h. The run checks its own stream against the scenario
# before the capture is written; runs are deterministic, so an unchanged
# handset gives the same bytes.
# usage: tests/tools/tracereader/regenerate_fixture.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target test_tools_tracereader
HANDSET_WRITE_FIXTURE="$here/fixtures/real_run.bin" \
  "$build/tests/test_tools_tracereader" --gtest_filter=RealRun.HandsetAnswersTheScenario
echo "wrote $here/fixtures/real_run.bin"
