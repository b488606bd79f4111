// Worker counts follow the CPUs the process is given: its affinity mask and its
// cgroup's CPU quota, never the machine's core count.
#include "companions/arc/arc_dos.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace {

TEST(ArcWorkers, CpuMaxQuotas) {
  struct Case {
    const char* text;
    unsigned workers;
  } cases[] = {
      {"max 100000\n", 0},      {"100000 100000\n", 1}, {"150000 100000\n", 2}, {"200000 100000", 2},
      {"50000 100000\n", 1},    {"1600000 100000\n", 16}, {"", 0},            {"garbage", 0},
      {"100000\n", 0},          {"0 100000\n", 0},        {"-5 100000\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(arc_quota_workers(c.text), c.workers) << c.text;
}

// Pinned to one CPU, as taskset does, the process gets one worker; given them all
// back, no more than its affinity mask allows.
TEST(ArcWorkers, AffinityMaskBoundsTheCount) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  unsigned allowed = static_cast<unsigned>(CPU_COUNT(&all));
  unsigned count = arc_worker_count();
  EXPECT_GE(count, 1u);
  EXPECT_LE(count, allowed);

  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(arc_worker_count(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(arc_worker_count(), count);
}

}  // namespace
