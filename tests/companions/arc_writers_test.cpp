// Two writers of one archive at once: two pkarc runs on disjoint files, started
// together in many rounds, both succeed and lose nothing (every file ends in the
// archive, a moved one is gone from the disk only then); and a writer that finds the
// archive locked says that it waits, then works on the archive the other writer left.
#include "tests/companions/arc_peers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "companions/arc/arc.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts pkarc in dir with the arguments; its standard output goes nowhere, its
// standard error to the descriptor given (-1: nowhere).
pid_t start_pkarc(const fs::path& dir, const std::vector<std::string>& args, int error_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (error_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, error_fd, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv{const_cast<char*>(PKARC)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, PKARC, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int finish(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The member names of an archive.
std::set<std::string> members(const fs::path& archive) {
  std::vector<uint8_t> bytes = arc_slurp(archive);
  ArcDirectory dir = arc_read_directory(bytes);
  std::set<std::string> names;
  for (const ArcMember& m : dir.members) names.insert(m.header.name);
  return names;
}

// The files of a round: five for each writer.
std::vector<std::string> round_files(const char* prefix) {
  std::vector<std::string> names;
  for (int i = 1; i <= 5; ++i) names.push_back(std::string(prefix) + std::to_string(i) + ".TXT");
  return names;
}

// In each round both writers start together on their own files, into an archive that
// exists (odd rounds) or that the first of them creates (even rounds).
TEST(ArcWriters, TwoAtOnceLoseNothing) {
  for (const char* command : {"-m", "-a"}) {
    ArcScratch scratch;
    for (int round = 0; round < 30; ++round) {
      fs::remove(scratch / "A.ARC");
      std::vector<std::string> mine, old;
      for (const char* prefix : {"AA", "BB", "OLD"}) {
        for (const std::string& name : round_files(prefix)) {
          arc_spit(scratch / name, std::vector<uint8_t>(name.begin(), name.end()));
          (prefix[0] == 'O' ? old : mine).push_back(name);
        }
      }
      if (round % 2 == 1)
        ASSERT_EQ(finish(start_pkarc(scratch.dir, {"-m", "A.ARC", "OLD*.TXT"})), 0);
      else
        old.clear();
      pid_t first = start_pkarc(scratch.dir, {command, "A.ARC", "AA*.TXT"});
      pid_t second = start_pkarc(scratch.dir, {command, "A.ARC", "BB*.TXT"});
      std::string why = std::string(command) + ", round " + std::to_string(round);
      EXPECT_EQ(finish(first), 0) << why;
      EXPECT_EQ(finish(second), 0) << why;
      std::set<std::string> in_archive = members(scratch / "A.ARC");
      for (const std::string& name : old) EXPECT_TRUE(in_archive.count(name)) << why << ": " << name << " was lost";
      for (const std::string& name : mine) {
        EXPECT_TRUE(in_archive.count(name)) << why << ": " << name << " is not in the archive";
        EXPECT_EQ(fs::exists(scratch / name), std::string(command) == "-a") << why << ": " << name;
      }
      for (const std::string& name : round_files("OLD")) fs::remove(scratch / name);
      if (HasFailure()) return;
    }
  }
}

// A writer that finds the archive locked says so on standard error and waits; the
// other writer then puts its new archive in place by rename and lets go, and the
// waiting one adds its file to that archive, not to the one it first found.
TEST(ArcWriters, AWaitingWriterWorksOnTheArchiveTheOtherLeft) {
  ArcScratch scratch;
  arc_spit(scratch / "FIRST.TXT", {'1'});
  arc_spit(scratch / "OTHER.TXT", {'2'});
  arc_spit(scratch / "MINE.TXT", {'3'});
  ASSERT_EQ(finish(start_pkarc(scratch.dir, {"-a", "X.ARC", "FIRST.TXT"})), 0);
  ASSERT_EQ(finish(start_pkarc(scratch.dir, {"-a", "NEW.ARC", "FIRST.TXT", "OTHER.TXT"})), 0);

  // The other writer: the lock on the archive it is about to replace.
  int held = open((scratch / "X.ARC").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  int told[2];
  ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
  pid_t waiting = start_pkarc(scratch.dir, {"-a", "X.ARC", "MINE.TXT"}, told[1]);
  close(told[1]);
  std::string expected = "Waiting for another program using X.ARC\n", line;
  char ch;
  while (line.size() < expected.size() && read(told[0], &ch, 1) == 1) line += ch;
  EXPECT_EQ(line, expected);
  fs::rename(scratch / "NEW.ARC", scratch / "X.ARC");
  close(held);
  EXPECT_EQ(finish(waiting), 0);
  close(told[0]);
  EXPECT_EQ(members(scratch / "X.ARC"), (std::set<std::string>{"FIRST.TXT", "MINE.TXT", "OTHER.TXT"}));
}

}  // namespace
