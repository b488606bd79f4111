// How many worker threads pkarc and pkxarc start: no more than the CPUs the process may
// run on, which is its affinity mask (taskset, cpusets) and its cgroup's CPU quota
// (containers limited with cpu.max), not the machine's core count.
#include "companions/arc/arc_dos.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace {

// A whole file as text, "" when it cannot be read. The small files of /proc and /sys
// come whole in one read, and a read that comes short is taken as the end: the read
// past the end of /proc/self/cgroup makes the kernel go through the control groups
// again (most of a millisecond at every start of pkarc and pkxarc).
std::string read_text(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[16384];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (static_cast<size_t>(n) < sizeof buffer) break;
  }
  close(fd);
  return text;
}

// The number at the start of the text (after blanks), or -1.
long long leading_number(std::string_view text, size_t* used) {
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos) return -1;
  long long value = -1;
  auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  if (error != std::errc() || value < 0) return -1;
  *used = static_cast<size_t>(end - text.data());
  return value;
}

// The quota along the cgroup v2 path of this process: every level's cpu.max counts,
// the smallest wins.
unsigned cgroup_v2_quota(const std::string& cgroups) {
  unsigned best = 0;
  for (size_t at = 0; at < cgroups.size();) {
    size_t end = std::min(cgroups.find('\n', at), cgroups.size());
    std::string line = cgroups.substr(at, end - at);
    at = end + 1;
    if (line.rfind("0::", 0) != 0) continue;
    std::string path = line.substr(3);
    for (;;) {
      unsigned quota = arc_quota_workers(read_text("/sys/fs/cgroup" + path + "/cpu.max"));
      if (quota != 0) best = best == 0 ? quota : std::min(best, quota);
      if (path.empty() || path == "/") break;
      path.erase(path.find_last_of('/'));
    }
  }
  return best;
}

}  // namespace

// "QUOTA PERIOD" in microseconds, or "max PERIOD" for no limit; the workers are the
// quota's CPUs rounded up, so a quota of 1.5 CPUs keeps two busy.
unsigned arc_quota_workers(std::string_view cpu_max) {
  size_t used = 0;
  long long quota = leading_number(cpu_max, &used);
  if (quota <= 0) return 0;
  size_t more = 0;
  long long period = leading_number(cpu_max.substr(used), &more);
  if (period <= 0) return 0;
  return static_cast<unsigned>(std::max(1LL, (quota + period - 1) / period));
}

unsigned arc_worker_count() {
  unsigned cpus = 1;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = std::max(1, CPU_COUNT(&set));
  unsigned quota = cgroup_v2_quota(read_text("/proc/self/cgroup"));
  return quota != 0 ? std::min(cpus, quota) : cpus;
}
