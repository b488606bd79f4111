// Installing like any Linux program: every program's lone --help (or -h) and --version, the
// manual pages checked by the man page linters, and cmake --install into a temporary
// prefix whose tovel, moved elsewhere and started from another directory, opens a real
// archive with its own companions and never the build tree's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

// A host command's status and what it wrote to standard output and error.
struct Shell {
  int status = -1;
  std::string output;
};

Shell shell(const std::string& command) {
  Shell result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool on_path(const std::string& program) {
  return shell("command -v " + program + " >/dev/null").status == 0;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A fresh directory under /tmp with a short name, so every DOS name of it is its own.
fs::path fresh_directory() {
  std::random_device seed;
  char name[16];
  std::snprintf(name, sizeof name, "ti%06x", static_cast<unsigned>(seed()) & 0xFFFFFF);
  fs::path dir = fs::path("/tmp") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct Program {
  const char* name;
  std::string path;
};

const std::vector<Program> programs = {
    {"tovel", TOVEL_PATH},
    {"tovelcfg", TOVELCFG_PATH},
    {"pkarc", std::string(TOVEL_DOSBIN) + "/pkarc"},
    {"pkxarc", std::string(TOVEL_DOSBIN) + "/pkxarc"},
    {"list", std::string(TOVEL_DOSBIN) + "/list"},
    {"command", std::string(TOVEL_DOSBIN) + "/command"},
};

// Through the headless front, so a program that started its PC would leave a dump.
TEST(HelpAndVersion, EveryProgramAnswersWithoutStartingThePc) {
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    E2eRun version = e2e_run({.program = p.path, .args = {"--version"}});
    EXPECT_EQ(0, version.status);
    EXPECT_EQ(std::string(p.name) + " " + TOVEL_VERSION_TEXT + "\n", version.output);
    EXPECT_TRUE(version.dumps.empty());

    for (const char* word : {"--help", "-h"}) {
      E2eRun help = e2e_run({.program = p.path, .args = {word}});
      EXPECT_EQ(0, help.status) << word;
      EXPECT_EQ(0u, help.output.rfind(std::string("Usage: ") + p.name, 0)) << word << ": " << help.output;
      EXPECT_TRUE(help.dumps.empty());
    }
  }
}

TEST(HelpAndVersion, OnlyALoneWordIsAnswered) {
  E2eRun run = e2e_run({.program = programs[2].path, .args = {"--version", "X.ARC"}});
  EXPECT_EQ(2, run.status);  // pkarc's usage error: the line keeps its old meaning
  EXPECT_EQ(std::string::npos, run.output.find(TOVEL_VERSION_TEXT)) << run.output;

  // tovel takes --HELPX as the archive it was asked for.
  fs::path dir = fresh_directory();
  run = e2e_run({.program = TOVEL_PATH, .args = {"--helpx"}, .cwd = dir.string(), .keys = "<dump>x"});
  fs::remove_all(dir);
  ASSERT_FALSE(run.dumps.empty());
  EXPECT_NE(std::string::npos, run.dumps[0].row(0).find("--HELPX.ARC not found.")) << run.dumps[0].to_string();
}

TEST(ManualPages, PassTheLinters) {
  bool mandoc = on_path("mandoc"), groff = on_path("groff");
  if (!mandoc && !groff) GTEST_SKIP() << "neither mandoc nor groff is installed";
  for (const char* page : {"tovel.1", "tovelcfg.1", "pkarc.1", "pkxarc.1"}) {
    SCOPED_TRACE(page);
    fs::path path = fs::path(TOVEL_MAN_DIR) / page;
    ASSERT_TRUE(fs::exists(path));
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_NE(std::string::npos, first.find(std::string("\"tovel ") + TOVEL_VERSION_TEXT + "\"")) << first;
    if (mandoc) {
      Shell lint = shell("mandoc -Tlint " + quoted(path));
      EXPECT_EQ(0, lint.status);
      EXPECT_EQ("", lint.output);
    }
    if (groff) {
      Shell lint = shell("groff -ww -man -z " + quoted(path));
      EXPECT_EQ(0, lint.status);
      EXPECT_EQ("", lint.output);
    }
  }
}

class Installed : public ::testing::Test {
 protected:
  void SetUp() override { dir = fresh_directory(); }
  void TearDown() override { fs::remove_all(dir); }

  // cmake --install of the build tree; destdir "" for none.
  Shell install(const fs::path& prefix, const fs::path& destdir = {}) {
    std::string env = destdir.empty() ? "" : "DESTDIR=" + quoted(destdir) + " ";
    return shell(env + quoted(CMAKE_PROGRAM) + " --install " + quoted(TOVEL_BUILD_DIR) + " --prefix " +
                 quoted(prefix));
  }
  // The installed tovel through the headless front, with a PATH that holds no build tree.
  E2eRun run_tovel(const fs::path& prefix, const fs::path& cwd, const std::string& archive) {
    return e2e_run({.program = (prefix / "bin/tovel").string(),
                    .args = {archive},
                    .env = {"PATH=/usr/bin:/bin"},
                    .cwd = cwd.string(),
                    .keys = "<dump>"});
  }

  fs::path dir;
};

TEST_F(Installed, LayoutUnderThePrefixAndUnderDestdir) {
  const std::vector<std::string> files = {
      "bin/tovel", "bin/tovelcfg", "libexec/tovel/pkarc", "libexec/tovel/pkxarc",
      "libexec/tovel/list", "libexec/tovel/command", "share/man/man1/tovel.1",
      "share/man/man1/tovelcfg.1", "share/man/man1/pkarc.1", "share/man/man1/pkxarc.1",
      "share/doc/tovel/README.md"};
  Shell plain = install(dir / "usr");
  ASSERT_EQ(0, plain.status) << plain.output;
  Shell staged = install("/opt/tovel", dir / "stage");
  ASSERT_EQ(0, staged.status) << staged.output;
  for (const std::string& file : files) {
    EXPECT_TRUE(fs::is_regular_file(dir / "usr" / file)) << file;
    EXPECT_TRUE(fs::is_regular_file(dir / "stage/opt/tovel" / file)) << file;
  }
  for (const char* program : {"bin/tovel", "libexec/tovel/pkarc"})
    EXPECT_NE(fs::perms::none, fs::status(dir / "usr" / program).permissions() & fs::perms::owner_exec);
}

TEST_F(Installed, MovedCopyOpensAnArchiveWithItsOwnCompanions) {
  ASSERT_EQ(0, install(dir / "first").status);
  // Moved after installing: the programs find the companions from where they are.
  fs::rename(dir / "first", dir / "moved");
  fs::path prefix = dir / "moved", work = dir / "work";
  fs::create_directories(work);
  std::ofstream(work / "NOTE.TXT") << "A note kept in an archive made by the installed pkarc.\n";
  Shell made = shell("cd " + quoted(work) + " && " + quoted(prefix / "libexec/tovel/pkarc") + " -a DOCS.ARC NOTE.TXT");
  ASSERT_EQ(0, made.status) << made.output;

  // Started from the work directory, well away from the prefix and the build tree.
  E2eRun run = run_tovel(prefix, work, "DOCS.ARC");
  EXPECT_EQ(124, run.status) << run.output;
  EXPECT_TRUE(run.last().contains("NOTE.TXT")) << run.last().to_string();

  // Without the installed archiver tovel finds none, though the build tree still has
  // one: the build tree is not where it looks.
  ASSERT_TRUE(fs::exists(std::string(TOVEL_DOSBIN) + "/pkarc"));
  fs::remove(prefix / "libexec/tovel/pkarc");
  run = run_tovel(prefix, work, "DOCS.ARC");
  ASSERT_FALSE(run.dumps.empty());
  EXPECT_EQ("ARC Program PKARC.EXE not found in path.", run.dumps[0].row(0)) << run.dumps[0].to_string();
}

}  // namespace
