#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs every benchmark, then prints one table (medians of several
# fresh processes, each figure beside its limit). Arguments go to the benchmark program,
# e.g. --runs 3 or --sizes 1,10.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
QT_QPA_PLATFORM=offscreen build/bench/tapestrel_reader_bench
echo
exec build/bench/tapestrel_bench "$@"
