#!/usr/bin/env bash
# Builds the handset and boots it: scripts/run.sh [handset options...] (see `handset --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DHANDSET_TESTS=OFF
exec build/app/handset "$@"
