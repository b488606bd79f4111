// Runs a command and prints "wall cpu peak_kib" for it: wall seconds from start to
// exit, user + system seconds, and the child's peak resident memory (ru_maxrss), so the
// benchmark scripts need no outside timing tool. Output of the command goes to
// /dev/null; the exit status is passed on. With -n RUNS the command runs that many
// times and the medians of wall and CPU time are printed (with the largest peak), so
// a command of a few milliseconds gives a steady figure; the status is the last run's.
// With -s SETUP the shell command SETUP runs before each run, outside the timing (a
// fresh copy of an archive for a command that rewrites it).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Figures {
  double wall = 0, cpu = 0;
  long peak = 0;
  int status = 2;
};

// Runs the set-up command through the shell, its output to /dev/null; false when it
// fails.
bool set_up(const char* command) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Figures run_once(char** command) {
  Figures f;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return f;
  f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  f.peak = usage.ru_maxrss;
  f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  return f;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1, runs = 1;
  const char* setup = nullptr;
  for (; argc > first + 1; first += 2) {
    if (std::strcmp(argv[first], "-n") == 0) runs = std::max(1, std::atoi(argv[first + 1]));
    else if (std::strcmp(argv[first], "-s") == 0) setup = argv[first + 1];
    else break;
  }
  if (argc <= first) {
    std::fprintf(stderr, "usage: arc_measure [-n RUNS] [-s SETUP] COMMAND [ARG ...]\n");
    return 2;
  }
  std::vector<double> walls, cpus;
  Figures f;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    if (setup && !set_up(setup)) {
      std::fprintf(stderr, "arc_measure: the set-up command failed: %s\n", setup);
      return 2;
    }
    f = run_once(argv + first);
    walls.push_back(f.wall);
    cpus.push_back(f.cpu);
    peak = std::max(peak, f.peak);
  }
  std::printf("%.6f %.6f %ld\n", median(walls), median(cpus), peak);  // to the microsecond: a listing takes about 1 ms
  return f.status;
}
