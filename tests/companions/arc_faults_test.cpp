// pkarc and pkxarc killed at every write, delete, rename, link and flush of the DOS
// file services (TOVEL_FAULT_KILL_AT) and at random moments: after every kill the
// archive is the old one byte for byte or the complete new one, every other file is as
// before or as a finished run leaves it (sources of -m go only once the new archive is
// in place), and the next run works and leaves nothing behind.
//
// ARC_FAULTS_KILLS (random kills per command, default 4) and ARC_FAULTS_SIZE (bytes of
// each source file, default a few thousand) make the long run of
// tests/companions/arc_faults_long.sh; ARC_FAULTS_FULL=1 also tests each archive with
// pkxarc -t and arc t after every kill.
#include "tests/companions/arc_peers.h"
#include "tests/companions/arc_samples.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
// Every file below a directory (relative name to content), hidden ones included.
using Snapshot = std::map<std::string, Bytes>;

long setting(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atol(text) > 0 ? std::atol(text) : fallback;
}

// One command to break: the program, its arguments, and whether it rewrites the archive.
struct Command {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  bool rewrites_archive;
};

const Command commands[] = {
    {"add", PKARC, {"-a", "X.ARC", "A.TXT", "C.TXT"}, true},
    {"update", PKARC, {"-u", "X.ARC", "*.*"}, true},
    {"delete", PKARC, {"-d", "X.ARC", "B.BIN"}, true},
    {"move", PKARC, {"-m", "X.ARC", "*.TXT"}, true},
    {"replace", PKXARC, {"-r", "X.ARC", "OUT\\", "*.*"}, false},
};

// Test names and messages show the command by its name.
void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

// A finished or killed run: killed is true when SIGKILL ended it.
struct Outcome {
  int status = -1;
  bool killed = false;
};

// Starts a program in dir with its output to log (only the last run's is kept);
// kill_at sets the fault point.
pid_t start(const char* program, const std::vector<std::string>& args, const fs::path& dir,
            const fs::path& log, long kill_at) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "TOVEL_FAULT_KILL_AT=", 20) != 0) env.emplace_back(*e);
  if (kill_at > 0) env.push_back("TOVEL_FAULT_KILL_AT=" + std::to_string(kill_at));
  std::vector<char*> argv{const_cast<char*>(program)}, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    int none = open("/dev/null", O_RDONLY);
    dup2(none, 0);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(program, argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

Outcome finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome o;
  o.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

Snapshot snapshot(const fs::path& dir) {
  Snapshot s;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) s[fs::relative(entry.path(), dir).string()] = arc_slurp(entry.path());
  return s;
}

bool scratch_name(const std::string& name) { return fs::path(name).filename().string().rfind(".tovel-new.", 0) == 0; }

// Stamps a file with a fixed time, so every layout compresses to the same bytes.
void stamp(const fs::path& path, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The directory every command starts from: an archive of A.TXT and B.BIN as they
// were, a newer A.TXT, a new C.TXT, and OUT\ holding an old a.txt.
class ArcFaults : public ::testing::TestWithParam<Command> {
 protected:
  ArcScratch scratch;
  fs::path work = scratch / "w";
  fs::path log = scratch / "log.txt";
  Snapshot before, after;
  std::chrono::microseconds duration{0};
  size_t size = size_t(setting("ARC_FAULTS_SIZE", 3000));
  bool full = setting("ARC_FAULTS_FULL", 0) != 0;

  void lay_out() {
    fs::remove_all(work);
    fs::create_directories(work / "out");
    const time_t old_time = 978350400, new_time = 1009886400;  // 2001 and 2002
    if (base_archive().empty()) {
      arc_spit(work / "a.txt", arc_text_bytes(size));
      arc_spit(work / "b.bin", arc_random_bytes(size, 3));
      stamp(work / "a.txt", old_time);
      stamp(work / "b.bin", old_time);
      ASSERT_EQ(finish(start(PKARC, {"-a", "X.ARC", "A.TXT", "B.BIN"}, work, log, 0)).status, 0);
      base_archive() = arc_slurp(work / "X.ARC");
      fs::remove(work / "X.ARC");
    }
    arc_spit(work / "X.ARC", base_archive());
    Bytes newer = arc_text_bytes(size + 500);
    newer[0] = 'N';
    arc_spit(work / "a.txt", newer);
    arc_spit(work / "b.bin", arc_random_bytes(size, 3));
    arc_spit(work / "c.txt", arc_random_bytes(size / 2, 5, 40));
    arc_spit(work / "out/a.txt", {'o', 'l', 'd'});
    stamp(work / "a.txt", new_time);
    stamp(work / "b.bin", old_time);
    stamp(work / "c.txt", new_time);
  }
  static Bytes& base_archive() {
    static Bytes bytes;
    return bytes;
  }

  // The archive tests clean with pkxarc -t, and with arc t where it is installed.
  void expect_valid_archive(const std::string& why) {
    EXPECT_EQ(finish(start(PKXARC, {"-t", "X.ARC"}, work, log, 0)).status, 0) << why;
    if (arc_have("arc")) {
      EXPECT_EQ(arc_run(scratch.in() + "cd w && arc t X.ARC > /dev/null 2>&1"), 0) << why;
    }
  }

  // The layout, and what one clean run makes of it.
  void SetUp() override {
    lay_out();
    if (HasFatalFailure()) return;
    expect_valid_archive("the old archive");
    before = snapshot(work);
    auto begin = std::chrono::steady_clock::now();
    Outcome o = finish(start(GetParam().program, GetParam().args, work, log, 0));
    duration = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    ASSERT_EQ(o.status, 0) << slurp_log();
    expect_valid_archive("the new archive");
    after = snapshot(work);
    ASSERT_NE(before, after);
  }

  std::string slurp_log() {
    Bytes b = arc_slurp(log);
    return std::string(b.begin(), b.end());
  }

  // What a kill may leave: each file old or new (a scratch file beside them at most),
  // and while the archive is the old one, nothing else changed. The result: 0 the old
  // state, 2 the new one, 1 something between.
  int check_killed_state(const std::string& why) {
    Snapshot now = snapshot(work);
    bool archive_old = now["X.ARC"] == before.at("X.ARC");
    EXPECT_TRUE(archive_old || now["X.ARC"] == after.at("X.ARC")) << why << ": the archive is neither old nor new";
    std::map<std::string, bool> names;
    for (const Snapshot* s : {&before, &after, &now})
      for (const auto& [name, bytes] : *s) names[name] = true;
    int scratch_files = 0;
    for (const auto& [name, unused] : names) {
      if (scratch_name(name)) {
        ++scratch_files;
        continue;
      }
      auto in = [&name](const Snapshot& s) { auto it = s.find(name); return it == s.end() ? std::optional<Bytes>() : it->second; };
      std::optional<Bytes> was = in(before), will = in(after), is = in(now);
      EXPECT_TRUE(is == was || is == will) << why << ": " << name << " is neither as before nor as after";
      if (GetParam().rewrites_archive && archive_old) {
        EXPECT_TRUE(is == was) << why << ": " << name << " changed before the archive";
      }
    }
    EXPECT_LE(scratch_files, 1) << why;
    if (full) expect_valid_archive(why);
    Snapshot clean = now;
    for (auto it = clean.begin(); it != clean.end();) it = scratch_name(it->first) ? clean.erase(it) : std::next(it);
    return clean == before ? 0 : clean == after ? 2 : 1;
  }

  // The same command again: it works (a delete or a move that was through finds
  // nothing left to do) and leaves exactly what a clean run leaves.
  void expect_next_run_works(const std::string& why, int state) {
    Outcome o = finish(start(GetParam().program, GetParam().args, work, log, 0));
    std::string name = GetParam().name;
    bool nothing_left = state == 2 && (name == "delete" || name == "move");
    EXPECT_EQ(o.status, nothing_left ? 1 : 0) << why << "\n" << slurp_log();
    EXPECT_TRUE(snapshot(work) == after) << why << ": the next run did not finish the job cleanly";
  }
};

// A kill before each fault point in turn, until the run gets through them all.
TEST_P(ArcFaults, KilledAtEveryBoundary) {
  int points = 0;
  for (long n = 1; n < 2000; ++n) {
    lay_out();
    Outcome o = finish(start(GetParam().program, GetParam().args, work, log, n));
    if (!o.killed) {
      EXPECT_EQ(o.status, 0) << slurp_log();
      EXPECT_TRUE(snapshot(work) == after) << "a run past every fault point";
      break;
    }
    ++points;
    std::string why = std::string(GetParam().name) + " killed at fault point " + std::to_string(n);
    int state = check_killed_state(why);
    expect_next_run_works(why, state);
    if (HasFailure()) break;
  }
  // The writes (pkarc gathers a small archive into one), the flush, the link, the
  // rename, the directory flush, and -m's deletes; for pkxarc -r, those of the file it
  // replaces, and the write and the link of the new one (a new name is not flushed).
  EXPECT_GE(points, GetParam().rewrites_archive ? 5 : 7) << "the fault points were not reached";
}

// Kills at random moments of the run (up to a little past its clean duration).
TEST_P(ArcFaults, KilledAtRandomMoments) {
  long kills = setting("ARC_FAULTS_KILLS", 4);
  std::mt19937 random(unsigned(std::random_device{}()));
  std::uniform_int_distribution<long> delay(0, long(duration.count() * 5 / 4) + 1);
  int landed = 0, states[3] = {0, 0, 0};
  for (long i = 0; i < kills; ++i) {
    lay_out();
    long wait = delay(random);
    pid_t pid = start(GetParam().program, GetParam().args, work, log, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
    kill(pid, SIGKILL);
    Outcome o = finish(pid);
    std::string why = std::string(GetParam().name) + " killed after " + std::to_string(wait) + " us";
    if (o.killed) ++landed;
    int state = check_killed_state(why);
    ++states[state];
    expect_next_run_works(why, state);
    if (HasFailure()) break;
  }
  std::printf("%s: %ld random kills (a clean run takes %lld us), %d landed while it ran; left old %d, between %d, new %d\n",
              GetParam().name, kills, static_cast<long long>(duration.count()), landed, states[0], states[1], states[2]);
}

INSTANTIATE_TEST_SUITE_P(Commands, ArcFaults, ::testing::ValuesIn(commands),
                         [](const ::testing::TestParamInfo<Command>& param) { return std::string(param.param.name); });

}  // namespace
