// A password given to pkarc, pkxarc and command /C through the emulated DOS is in no
// process entry at any moment: a poller reads every process's command line and
// environment while they run, and must see the programs but never the password.
#include "platform/dos.h"
#include "tests/companions/arc_peers.h"
#include "tests/companions/arc_samples.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string password = "Zq7SecretWord";

// Reads /proc/PID/NAME whole ("" when the process is gone).
std::string proc_text(const std::string& pid, const char* name) {
  // read(2), not a stream: a stream throws when the process ends during the read.
  std::string text;
  int fd = open(("/proc/" + pid + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
  close(fd);
  return text;
}

// Polls every process until stopped: counts the sightings of the password and
// remembers which of our programs it saw running. Only our programs' entries are read
// whole, so that a scan is quick and a short window would be caught.
struct Poller {
  std::atomic<bool> stop{false};
  std::atomic<int> leaks{0};
  std::atomic<long> scans{0};
  std::mutex lock;
  std::set<std::string> seen;
  std::string leak;
  std::thread thread;

  void scan() {
    DIR* proc = opendir("/proc");
    while (struct dirent* e = readdir(proc)) {
      if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
      std::string pid = e->d_name;
      std::string comm = proc_text(pid, "comm");
      if (comm != "pkarc\n" && comm != "pkxarc\n" && comm != "command\n") continue;
      for (const char* name : {"cmdline", "environ"}) {
        std::string text = proc_text(pid, name);
        std::lock_guard<std::mutex> guard(lock);
        seen.insert(comm.substr(0, comm.size() - 1));
        if (text.find(password) == std::string::npos) continue;
        ++leaks;
        leak = comm + name + ": " + text;
      }
    }
    closedir(proc);
    ++scans;
  }
  void start() {
    thread = std::thread([this] {
      while (!stop) scan();
    });
  }
  void end() {
    stop = true;
    thread.join();
  }
};

TEST(ArcSecrets, PasswordIsInNoProcessEntry) {
  ArcScratch scratch;
  // Big enough that each run lasts a while under the poller's eyes.
  arc_spit(scratch / "a.txt", arc_text_bytes(200000));
  arc_spit(scratch / "b.bin", arc_random_bytes(100000, 4));
  fs::create_directory(scratch / "out");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(scratch.dir.c_str()), 0);
  unsetenv("COMSPEC");
  dos_start_plain();
  std::string comspec = dos_getenv("COMSPEC");

  Poller poller;
  poller.start();
  // As tovel starts them, as command /C starts them, and command /C itself.
  EXPECT_EQ(dos_exec("PKARC.EXE", ("-ag" + password + " X.ARC A.TXT").c_str()), 0);
  EXPECT_EQ(dos_exec(comspec.c_str(), ("/C pkarc -ag" + password + " X.ARC B.BIN").c_str()), 0);
  EXPECT_EQ(dos_exec(comspec.c_str(), ("/C pkxarc -tg" + password + " X.ARC > NUL").c_str()), 0);
  EXPECT_EQ(dos_exec("PKXARC.EXE", ("-rg" + password + " X.ARC OUT\\ *.*").c_str()), 0);
  poller.end();
  ASSERT_EQ(chdir(cwd), 0);

  EXPECT_EQ(poller.leaks, 0) << poller.leak;
  std::printf("%ld scans of every process\n", poller.scans.load());
  EXPECT_EQ(poller.seen, (std::set<std::string>{"command", "pkarc", "pkxarc"})) << "the poller missed a program";
  EXPECT_EQ(arc_slurp(scratch / "out/a.txt"), arc_slurp(scratch / "a.txt"));  // the password reached them
  EXPECT_EQ(arc_slurp(scratch / "out/b.bin"), arc_slurp(scratch / "b.bin"));
}

}  // namespace
