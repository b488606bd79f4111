#!/usr/bin/env bash
# tovel's start-up CPU: from its start to the first archive window of an archive of
# 1,000 and of 20,000 tiny members (tovel.cfg: 1,100 files per archive), ended by Esc,
# on the headless front; `tovel --version` beside it as the floor of any run. Medians
# of RUNS runs (CPU seconds of the process, user and system). Run by hand, on a release
# build:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel -j6
#   bench/shell/startup.sh build-rel [RUNS]
set -euo pipefail
export LC_ALL=C
build=$(realpath "${1:-build-rel}")
runs=${2:-31}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "cores: $(nproc)"

# tovel.cfg with the default colours and programs, 1,100 files per archive and directory.
python3 - "$work/tovel.cfg" <<'PY'
import struct, sys
b = bytearray(185)
for i, w in enumerate([0x1F, 0x5E, 0x0B, 0x28, 0x5E, 0x0E, 0x1F, 0x28, 0x0C]):
    struct.pack_into('<H', b, 2 * i, w)
b[18:27] = b'PKARC.EXE'; b[31:41] = b'PKXARC.EXE'; b[44] = ord('X')
struct.pack_into('<hh', b, 47, 1100, 1100)
b[51] = ord('Y'); b[54:59] = b'*.ARC'; struct.pack_into('<h', b, 144, 25)
open(sys.argv[1], 'wb').write(b)
PY
printf '<Esc>' > "$work/keys"

# An archive of count members of a few bytes each, made by pkarc.
make_archive() {
  local count=$1 src="$work/src$1"
  mkdir -p "$src"
  (cd "$src" && for ((k = 0; k < count; ++k)); do printf '%d\n' "$k" > "$(printf 'F%05d.TXT' "$k")"; done)
  (cd "$src" && "$build/dosbin/pkarc" -a "$work/M$count.ARC" '*.*' > /dev/null)
  rm -rf "$src"
}

# The median CPU milliseconds of runs of a command in the work directory.
median_cpu() {
  (cd "$work" && TOVEL_FRONT=headless TOVEL_KEYS="$work/keys" TOVEL_DUMP=/dev/null python3 -c '
import resource, subprocess, sys
times = []
for _ in range(int(sys.argv[1])):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(sys.argv[2:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    times.append((after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000)
times.sort()
print("%.2f" % times[len(times) // 2])' "$runs" "$@")
}

make_archive 1000
make_archive 20000
printf 'tovel --version                 %s ms CPU\n' "$(median_cpu "$build/tovel" --version)"
printf 'tovel M1000.ARC to its window   %s ms CPU (goal <= 5)\n' "$(median_cpu "$build/tovel" M1000.ARC)"
printf 'tovel M20000.ARC to its window  %s ms CPU (goal <= 15)\n' "$(median_cpu "$build/tovel" M20000.ARC)"
