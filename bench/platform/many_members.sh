#!/usr/bin/env bash
# Archives of many tiny members, timed as whole processes (wall and CPU seconds):
#   create   pkarc -a of COUNT files of a few bytes (8.3 names, which arc takes as they are)
#   extract  pkxarc -e of that archive into an empty directory
#   test     pkxarc -t of it
# and, when Debian's arc is installed, `arc a`, `arc x`, `arc t` on the same files with
# each figure as a ratio to arc's. Run by hand, on a release build:
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTOVEL_TESTS=OFF -DTOVEL_BENCH=OFF
#   cmake --build build-release --target pkarc pkxarc && bench/platform/many_members.sh build-release/dosbin 10000
set -euo pipefail
export LC_ALL=C
bin=$(realpath "${1:-build/dosbin}")
count=${2:-10000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/x" "$work/arcx"
(
  cd "$work/src"
  for ((k = 0; k < count; ++k)); do printf '%d\n' "$k" > "$(printf 'F%05d.TXT' "$k")"; done
)
echo "$count files of $(du -sb "$work/src" | cut -f1) bytes (directory included)"

# One run of a command in a directory: "wall cpu" in seconds.
timed() {
  local dir=$1; shift
  (cd "$dir" && python3 -c '
import resource, subprocess, sys, time
def cpu():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime
before, start = cpu(), time.monotonic()
subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print("%.3f %.3f" % (time.monotonic() - start, cpu() - before))' "$@")
}

create=$(timed "$work/src" "$bin/pkarc" -a ../P.ARC '*.*')
extract=$(timed "$work/x" "$bin/pkxarc" -e ../P.ARC)
extracted=$(ls "$work/x" | wc -l)
test_=$(timed "$work" "$bin/pkxarc" -t P.ARC)
printf 'pkarc -a    %s s wall, %s s CPU\n' $create
printf 'pkxarc -e   %s s wall, %s s CPU (%d files extracted)\n' $extract "$extracted"
printf 'pkxarc -t   %s s wall, %s s CPU\n' $test_
if [ "$extracted" -ne "$count" ]; then echo "expected $count extracted files" >&2; exit 1; fi
if command -v arc > /dev/null; then
  arc_a=$(timed "$work/src" sh -c "arc a ../A.ARC *")
  arc_x=$(timed "$work/arcx" arc x ../A.ARC)
  arc_t=$(timed "$work" arc t A.ARC)
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
  printf 'arc a       %s s wall, %s s CPU   pkarc / arc a  %s\n' $arc_a "$(ratio ${create%% *} ${arc_a%% *})"
  printf 'arc x       %s s wall, %s s CPU   pkxarc -e / arc x  %s\n' $arc_x "$(ratio ${extract%% *} ${arc_x%% *})"
  printf 'arc t       %s s wall, %s s CPU   pkxarc -t / arc t  %s\n' $arc_t "$(ratio ${test_%% *} ${arc_t%% *})"
fi
