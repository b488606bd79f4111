#!/usr/bin/env bash
# Scale cases for pkarc and pkxarc, as seconds, CPU seconds and peak memory of the
# program (getrusage of the child; the median of several runs for the short cases),
# with the ratio to Debian's arc when it is installed (wall and CPU ratios; below 1
# means ours is faster or smaller) and the goal of each ratio:
#   many    MANY tiny files (default 10000): create, list, test, extract
#   delete  an archive of DELETE tiny members (default 60000), half of them deleted by
#           a list file; one of PATTERN members (default 20000), half deleted by a pattern
#   big     one BIG_MIB file (default 200) of mixed text and binary: create (on every
#           core, and on the first two), test, extract, and the search for an archive
#           behind it and for a header past damage in it
# Run by hand, on a release build (arc_measure is built with the benchmarks):
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTOVEL_TESTS=OFF
#   cmake --build build-release --target pkarc pkxarc arc_measure
#   bench/arc/scale.sh build-release
# pkarc and pkxarc use the CPUs they are given; to see a two-core machine:
#   taskset -c 0,1 bench/arc/scale.sh build-release
set -euo pipefail
export LC_ALL=C
build=$(realpath "${1:-build}")
bin=$build/dosbin
measure=$build/arc_measure
many=${MANY:-10000}
delete=${DELETE:-60000}
big_mib=${BIG_MIB:-200}
pattern_members=${PATTERN:-20000}
have_arc=$(command -v arc >/dev/null && echo 1 || echo 0)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints one line: the case, our wall, CPU and peak, arc's, the wall and CPU ratios
# and the goal of the wall ratio. RUNS (default 1) runs each command that many times
# and takes the medians. With SETUP, that shell command runs before each run, outside
# the timing, "%A" in it standing for the archive each program works on (D.ARC for
# ours, E.ARC for arc): a fresh copy for a command that rewrites it. With DIRECT=1 the
# commands (one program each) are started without a shell, which is then not timed.
# Usage: [RUNS=n] [SETUP="cp P.ARC %A"] [DIRECT=1] row NAME DIR "our command" "arc command" [GOAL]
row() {
  local name=$1 dir=$2 ours=$3 theirs=$4 goal=${5:-} setup=${SETUP:-true} a b
  a=$(cd "$dir" && timed "${setup//%A/D.ARC}" "$ours" || true)
  if [ "$have_arc" = 1 ] && [ -n "$theirs" ]; then
    b=$(cd "$dir" && timed "${setup//%A/E.ARC}" "$theirs" || true)
    set -- $a $b
    printf '%-20s ours %8.3fs cpu %8.3fs peak %7d KiB | arc %8.3fs cpu %8.3fs peak %7d KiB | ratio %s cpu %s%s\n' \
      "$name" "$1" "$2" "$3" "$4" "$5" "$6" "$(ratio "$1" "$4")" "$(ratio "$2" "$5")" "${goal:+ (goal <= $goal)}"
  else
    set -- $a
    printf '%-20s ours %8.3fs cpu %8.3fs peak %7d KiB\n' "$name" "$1" "$2" "$3"
  fi
}
# arc_measure's figures for a command line, after a set-up command; through a shell
# unless DIRECT=1 (the words, quotes and all, split as the shell would).
timed() {
  if [ "${DIRECT:-0}" = 1 ]; then
    eval "$measure -n \"\${RUNS:-1}\" -s \"\$1\" $2"
  else
    $measure -n "${RUNS:-1}" -s "$1" sh -c "$2"
  fi
}
ratio() { if [ "$(echo "$2 > 0" | bc -l)" = 1 ]; then echo "scale=3; $1 / $2" | bc -l; else echo -; fi; }

# NUMBER tiny files in DIR: a line or two of text each, names the DOS shows unchanged.
tiny_files() {
  for ((i = 0; i < $1; ++i)); do printf 'member %d of the many-members case\nline two %d\n' $i $((i * 7)); done |
    split -l 2 -a 5 -d - "$2/F" --additional-suffix=.TXT
}

echo "cores: $(nproc) here (pkarc and pkxarc use those they may run on)"

# Many tiny files.
mkdir -p "$work/many" "$work/many_x" "$work/many_y"
tiny_files "$many" "$work/many"
echo "many: $many files of $(du -sb "$work/many" | cut -f1) bytes"
row "create many" "$work/many" "rm -f ../P.ARC; $bin/pkarc -a ../P.ARC '*.*'" "rm -f ../A.ARC; arc a ../A.ARC *"
[ -f "$work/A.ARC" ] || cp "$work/P.ARC" "$work/A.ARC"
RUNS=11 DIRECT=1 row "list many" "$work" "$bin/pkarc -v P.ARC" "arc l A.ARC"
RUNS=11 DIRECT=1 row "test many" "$work" "$bin/pkxarc -t P.ARC" "arc t A.ARC" 0.5
# Each run into a new empty directory (made in the run, removed after the row).
RUNS=5 row "extract many" "$work/many_x" "mkdir x.\$\$ && cd x.\$\$ && $bin/pkxarc -e ../../P.ARC" \
  "mkdir y.\$\$ && cd y.\$\$ && arc x ../../A.ARC" 0.5
rm -rf "$work/many" "$work/many_x" "$work/many_y" "$work"/*.ARC

# Deleting half the members of a big archive: the even-numbered ones, named in a list
# file for pkarc and on the command line for arc. Each run has a fresh copy of the
# archive made and put on disk before it, outside the timing, as an archive that is
# worked on has long been: the copy's writing would otherwise go on under the run
# timed (and hold up the files it makes and removes).
# The archive is made a thousand files at a time, from directories of their own.
mkdir -p "$work/del"
tiny_files "$delete" "$work/del"
(cd "$work/del" && ls F*[02468].TXT) > "$work/HALF.LST"
(cd "$work/del" && ls | split -l 1000 -d -a 3 - ../part.)
for part in "$work"/part.*; do
  mkdir -p "$part.d" && (cd "$work/del" && xargs mv -t "$part.d" < "$part")
  (cd "$part.d" && $bin/pkarc -a ../P.ARC '*.*' > /dev/null)
done
rm -rf "$work"/part.*
echo "delete: $delete members, half of them deleted"
# arc is given the names on its command line: the shell that reads the list is timed.
SETUP="cp P.ARC %A && sync %A" row "delete half" "$work" "$bin/pkarc -d D.ARC @HALF.LST" "arc d E.ARC \$(cat HALF.LST)"
rm -rf "$work/del" "$work"/*.ARC "$work/HALF.LST"

# Deleting by a pattern: members DnnnnnA.TXT and DnnnnnB.TXT in turn, the A ones deleted.
mkdir -p "$work/pat"
letters=(A B)
for ((i = 0; i < pattern_members; ++i)); do
  printf -v name 'D%05d%s.TXT' $i "${letters[i % 2]}"
  printf 'member %d\n' $i > "$work/pat/$name"
done
(cd "$work/pat" && ls | split -l 1000 -d -a 3 - ../part.)
for part in "$work"/part.*; do
  mkdir -p "$part.d" && (cd "$work/pat" && xargs mv -t "$part.d" < "$part")
  (cd "$part.d" && $bin/pkarc -a ../P.ARC '*.*' > /dev/null)
done
rm -rf "$work"/part.* "$work/pat"
echo "delete by pattern: $pattern_members members, half of them deleted"
RUNS=11 DIRECT=1 SETUP="cp P.ARC %A && sync %A" row "delete by pattern" "$work" "$bin/pkarc -d D.ARC 'D?????A.TXT'" \
  "arc d E.ARC 'D?????A.TXT'" 0.5
rm -rf "$work"/*.ARC

# One big file: text and binaries from this machine, repeated to the size.
mkdir -p "$work/big" "$work/big_x"
sources=$(ls /usr/share/common-licenses/* /usr/bin/cmake /usr/include/*.h 2>/dev/null | head -200)
while [ "$(stat -c %s "$work/big/BIG.DAT" 2>/dev/null || echo 0)" -lt $((big_mib << 20)) ]; do
  cat $sources >> "$work/big/BIG.DAT"
done
truncate -s $((big_mib << 20)) "$work/big/BIG.DAT"
echo "big: one file of $big_mib MiB"
row "create big" "$work/big" "rm -f ../P.ARC; $bin/pkarc -a ../P.ARC BIG.DAT" "rm -f ../A.ARC; arc a ../A.ARC BIG.DAT" 0.4
row "create big, 2 cores" "$work/big" "rm -f ../P.ARC; taskset -c 0,1 $bin/pkarc -a ../P.ARC BIG.DAT" \
  "rm -f ../A.ARC; taskset -c 0,1 arc a ../A.ARC BIG.DAT"
[ -f "$work/A.ARC" ] || cp "$work/P.ARC" "$work/A.ARC"
row "test big" "$work" "$bin/pkxarc -t P.ARC" "arc t A.ARC"
row "extract big" "$work/big_x" "rm -f *; $bin/pkxarc -e ../P.ARC" "rm -f *; arc x ../A.ARC"
printf 'sizes big: pkarc %d, arc %d\n' "$(stat -c %s "$work/P.ARC")" "$(stat -c %s "$work/A.ARC")"
# The search for an archive behind other bytes, and for the next header after damage,
# through a file of the big size: one pass, in bounded memory. BEHIND.ARC is a small
# archive after the big file's bytes; DAMAGED.ARC a small member, then the big archive
# with its first mark spoiled, so the walk looks through all its data for a header.
printf 'small member\n' > "$work/SMALL.TXT"
(cd "$work" && $bin/pkarc -a SMALL.ARC SMALL.TXT > /dev/null)
cat "$work/big/BIG.DAT" "$work/SMALL.ARC" > "$work/BEHIND.ARC"
{ head -c -2 "$work/SMALL.ARC"; printf 'X'; tail -c +2 "$work/P.ARC"; } > "$work/DAMAGED.ARC"
row "find behind big" "$work" "$bin/pkxarc -t BEHIND.ARC > /dev/null" ""
row "past damage big" "$work" "$bin/pkxarc -t DAMAGED.ARC > /dev/null 2>&1; true" ""
rm -f "$work"/SMALL.* "$work/BEHIND.ARC" "$work/DAMAGED.ARC"
echo "peak memory allowed: 64 MiB + 8 MiB per worker ($(nproc) CPUs here: $(((64 + 8 * $(nproc)) * 1024)) KiB)"
