#!/usr/bin/env bash
# The long fault run: random SIGKILLs of pkarc -a, -u, -d, -m and pkxarc -r on large
# files, each followed by the checks of the fault test (the archive old or new byte for
# byte, pkxarc -t and arc t clean, every other file old or new, sources of -m gone only
# once the new archive is in place) and a next run that must finish the job cleanly.
# Prints, per command, the kills that landed while it ran and the states they left.
# Run by hand on a build tree that has the tests:
#   bench/arc/kill_faults.sh [BUILD_DIR] [KILLS_PER_COMMAND] [BYTES_PER_FILE] [COMMAND]
# COMMAND is add, update, delete, move or replace (default all, one after the other).
set -euo pipefail
build=${1:-build}
kills=${2:-60}
size=${3:-1000000}
only=${4:-*}
ARC_FAULTS_KILLS=$kills ARC_FAULTS_SIZE=$size ARC_FAULTS_FULL=1 \
  "$build/arc_faults_test" --gtest_filter="*KilledAtRandomMoments/$only" | grep --line-buffered -E 'random kills|OK|FAILED|Failure|neither|changed'
