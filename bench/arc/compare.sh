#!/usr/bin/env bash
# Compares pkarc and pkxarc with Debian's arc and nomarch on one corpus of text and
# binary files, in one run, as ratios (below 1 means ours is smaller or faster):
#   size     pkarc archive / the smaller of `arc a` and `arc aq`      (goal <= 0.98)
#   create   pkarc -a time / `arc a` time                              (goal <= 0.5)
#   create, one core: CPU seconds per MB of pkarc -a / of `arc a`, both on the first
#            CPU (goal <= 1.0)
#   create, two cores: pkarc -a time / `arc a` time, both on the first two CPUs
#            (goal <= 0.6)
#   extract  pkxarc -e time / `arc x` time, and / nomarch time         (goals <= 0.5, 0.33)
#   test     pkxarc -t time / `arc t` time, and / `nomarch -t` time    (goals <= 0.5, 0.33)
#   list     pkarc -v time / `arc l` time, on an archive of LIST_FILES small files
#            (default 151)                                             (goal <= 1.0)
# The listing is timed with arc_measure (built with the benchmarks, beside dosbin/)
# when it is there: the median of many runs of the program alone.
# Run by hand, on a release build:  bench/arc/compare.sh [DOSBIN] [CORPUS_DIR]
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTOVEL_TESTS=OFF -DTOVEL_BENCH=OFF
#   cmake --build build-release --target pkarc pkxarc && bench/arc/compare.sh build-release/dosbin
# pkarc and pkxarc use every core they are given; to see a two-core machine:
#   taskset -c 0,1 bench/arc/compare.sh build-release/dosbin
set -euo pipefail
export LC_ALL=C
bin=$(realpath "${1:-build/dosbin}")
measure=$(dirname "$bin")/arc_measure
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus="$work/corpus"
mkdir -p "$corpus"
if [ -n "${2:-}" ]; then
  cp "$2"/* "$corpus"/
else
  # Text: documentation and sources on this machine; binary: programs and libraries.
  n=0
  for f in /usr/share/common-licenses/* /usr/include/stdio.h /usr/include/stdlib.h /usr/include/string.h \
           /usr/include/unistd.h /usr/include/elf.h /usr/bin/cmake /usr/bin/tmux /usr/bin/arc /usr/bin/nomarch \
           /usr/lib/x86_64-linux-gnu/libc.so.6 /usr/lib/x86_64-linux-gnu/libstdc++.so.6; do
    [ -f "$f" ] || continue
    n=$((n + 1)); head -c 3000000 "$f" > "$corpus/F$n.DAT"
  done
  seq 1 200000 > "$corpus/NUMBERS.TXT"
fi
files=$(cd "$corpus" && echo $(ls))
echo "corpus: $(echo $files | wc -w) files, $(du -cb "$corpus"/* | tail -1 | cut -f1) bytes"

# Best of five runs of a command in a directory, in seconds.
timed() {
  local dir=$1; shift
  local best=
  for _ in 1 2 3 4 5; do
    local start end t
    start=$(date +%s.%N)
    (cd "$dir" && "$@" > /dev/null 2>&1) || true
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
ratio() { echo "scale=3; $1 / $2" | bc -l; }
# Best of five runs of a command in a directory, in CPU seconds (user + system).
cpu_timed() {
  local dir=$1; shift
  local best=
  for _ in 1 2 3 4 5; do
    local t
    t=$( { TIMEFORMAT='%U %S'; time (cd "$dir" && "$@" > /dev/null 2>&1 || true); } 2>&1 | awk '{print $1 + $2}')
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

cd "$corpus"
rm -f "$work"/*.ARC
t_arc_a=$(timed "$corpus" sh -c "rm -f ../A.ARC; arc a ../A.ARC $files")
arc aq ../Q.ARC $files > /dev/null 2>&1
t_pkarc=$(timed "$corpus" sh -c "rm -f ../P.ARC; '$bin/pkarc' -a ../P.ARC '*.*'")
c_arc_1=$(cpu_timed "$corpus" taskset -c 0 sh -c "rm -f ../A.ARC; arc a ../A.ARC $files")
c_pkarc_1=$(cpu_timed "$corpus" taskset -c 0 sh -c "rm -f ../P.ARC; '$bin/pkarc' -a ../P.ARC '*.*'")
t_arc_2=$(timed "$corpus" taskset -c 0,1 sh -c "rm -f ../A.ARC; arc a ../A.ARC $files")
t_pkarc_2=$(timed "$corpus" taskset -c 0,1 sh -c "rm -f ../P.ARC; '$bin/pkarc' -a ../P.ARC '*.*'")
megabytes=$(echo "scale=6; $(du -cb "$corpus"/* | tail -1 | cut -f1) / 1000000" | bc -l)
size_a=$(stat -c %s ../A.ARC); size_q=$(stat -c %s ../Q.ARC); size_p=$(stat -c %s ../P.ARC)
smaller=$(( size_a < size_q ? size_a : size_q ))

mkdir -p "$work/x"
t_arc_x=$(timed "$work/x" sh -c "rm -f *; arc x ../A.ARC")
t_nomarch_x=$(timed "$work/x" sh -c "rm -f *; nomarch ../A.ARC")
t_pkxarc_x=$(timed "$work/x" sh -c "rm -f *; '$bin/pkxarc' -e ../A.ARC")
t_arc_t=$(timed "$work" arc t A.ARC)
t_nomarch_t=$(timed "$work" nomarch -t A.ARC)
t_pkxarc_t=$(timed "$work" "$bin/pkxarc" -t A.ARC)

echo "cores: $(nproc) here (pkarc uses those it may run on)"
printf 'seconds: create  arc a %.3f  pkarc %.3f\n' "$t_arc_a" "$t_pkarc"
printf '         create on 2 cores  arc a %.3f  pkarc %.3f\n' "$t_arc_2" "$t_pkarc_2"
printf 'CPU ms per MB: create on 1 core  arc a %.1f  pkarc %.1f\n' \
  "$(echo "1000 * $c_arc_1 / $megabytes" | bc -l)" "$(echo "1000 * $c_pkarc_1 / $megabytes" | bc -l)"
printf '         extract arc x %.3f  nomarch %.3f  pkxarc -e %.3f\n' "$t_arc_x" "$t_nomarch_x" "$t_pkxarc_x"
printf '         test    arc t %.3f  nomarch -t %.3f  pkxarc -t %.3f\n' "$t_arc_t" "$t_nomarch_t" "$t_pkxarc_t"
printf 'sizes: arc a %d, arc aq %d, pkarc %d\n' "$size_a" "$size_q" "$size_p"
printf 'size     pkarc / min(arc a, arc aq)  %s   (goal <= 0.98)\n' "$(ratio "$size_p" "$smaller")"
printf 'create   pkarc / arc a               %s   (goal <= 0.5)\n' "$(ratio "$t_pkarc" "$t_arc_a")"
printf 'create, one core, CPU per MB         %s   (goal <= 1.0)\n' "$(ratio "$c_pkarc_1" "$c_arc_1")"
printf 'create, two cores                    %s   (goal <= 0.6)\n' "$(ratio "$t_pkarc_2" "$t_arc_2")"
printf 'extract  pkxarc / arc x              %s   (goal <= 0.5)\n' "$(ratio "$t_pkxarc_x" "$t_arc_x")"
printf 'extract  pkxarc / nomarch            %s   (goal <= 0.33)\n' "$(ratio "$t_pkxarc_x" "$t_nomarch_x")"
printf 'test     pkxarc / arc t              %s   (goal <= 0.5)\n' "$(ratio "$t_pkxarc_t" "$t_arc_t")"
printf 'test     pkxarc / nomarch -t         %s   (goal <= 0.33)\n' "$(ratio "$t_pkxarc_t" "$t_nomarch_t")"

# Wall and CPU seconds of a command in a directory: arc_measure's medians of RUNS runs,
# else the best of five by the clock (wall only; the CPU figure is then the wall).
figures() {
  local dir=$1 runs=$2; shift 2
  if [ -x "$measure" ]; then
    (cd "$dir" && "$measure" -n "$runs" "$@" || true) | cut -d' ' -f1,2
  else
    local t; t=$(timed "$dir" "$@"); echo "$t $t"
  fi
}

# Listing a corpus of small files: what counts is the start and the listing itself.
mkdir -p "$work/list"
n=0
for f in /usr/include/*.h; do
  [ "$n" -lt "${LIST_FILES:-151}" ] || break
  n=$((n + 1)); cp "$f" "$work/list/L$n.H"
done
(cd "$work/list" && "$bin/pkarc" -a ../LP.ARC '*.*' > /dev/null && arc a ../LA.ARC * > /dev/null 2>&1)
set -- $(figures "$work" 51 "$bin/pkarc" -v LP.ARC) $(figures "$work" 51 arc l LA.ARC)
printf 'list %d files: pkarc -v / arc l     %s   (goal <= 1.0)\n' "$n" "$(ratio "$1" "$3")"
