// The sample program through the headless front: what it draws, the keys it reads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/dos.h"
#include "tests/support/e2e.h"

namespace {

// Each test runs the sample program as a child through e2e_run with a key script, environment or
// arguments, then checks its exit status and the screens it left. Named dumps capture the screen
// midway through the script, while last() holds the final one. A script that runs out before Esc
// ends the run with 124 instead of the sample's own 3.
TEST(FrontHeadless, ScreenKeysAndExit) {
  E2eRun run = e2e_run({.program = FRONT_SAMPLE, .keys = "x<dump after x>\n<Alt-X><Ctrl-Home><Esc>"});
  EXPECT_EQ(run.status, 3) << run.output;
  ASSERT_EQ(run.dumps.size(), 2u) << run.output;
  const E2eScreen& screen = run.dumps[0];
  EXPECT_EQ(screen.label, "after x");
  EXPECT_EQ(screen.rows, 25);
  EXPECT_FALSE(screen.blink);
  EXPECT_EQ(screen.row(0), "Hello");
  EXPECT_EQ(screen.attr(0, 0), 0x1F);
  EXPECT_EQ(screen.attr(1, 6), 0x4E);
  EXPECT_EQ(screen.row(2), "╔══╗");
  EXPECT_EQ(screen.row(3), "░▒▓█");
  EXPECT_EQ(screen.attr(4, 0), 0xF0);
  EXPECT_EQ(screen.text(24, 70, 10), "bottom    ");
  // The high byte is the scan code and the low byte the character: 2D and 78 for x.
  EXPECT_EQ(screen.row(5), "key 2D78");
  EXPECT_EQ(screen.cursor_row, 6);
  EXPECT_EQ(screen.cursor_column, 0);
  EXPECT_EQ(screen.cursor, "underline");
  EXPECT_EQ(run.last().label, "exit");
  // Esc leaves the sample's loop before the key line is redrawn, so Ctrl-Home's code is still
  // there.
  EXPECT_EQ(run.last().row(5), "key 7700");
}

TEST(FrontHeadless, UsedUpScriptEndsTheRunWith124) {
  E2eRun run = e2e_run({.program = FRONT_SAMPLE, .keys = "a"});
  EXPECT_EQ(run.status, 124);
  EXPECT_EQ(run.last().label, "out of keys");
  EXPECT_EQ(run.last().row(5), "key 1E61");
}

TEST(FrontHeadless, RowsAndAdapterFromTheEnvironment) {
  // The adapter limits the rows: asking for 50 gives 43 on ega and 25 on mono.
  const struct { const char* adapter; const char* rows; int shown; int mode; } cases[] = {
      {"vga", "50", 50, 3}, {"ega", "50", 43, 3}, {"cga", "43", 25, 3}, {"mono", "50", 25, 7},
  };
  for (const auto& c : cases) {
    E2eRun run = e2e_run({.program = FRONT_SAMPLE,
                          .env = {std::string("TOVEL_ADAPTER=") + c.adapter, std::string("TOVEL_ROWS=") + c.rows}});
    EXPECT_EQ(run.status, 124) << c.adapter << run.output;
    EXPECT_EQ(run.last().rows, c.shown) << c.adapter;
    EXPECT_EQ(run.last().mode, c.mode) << c.adapter;
    EXPECT_EQ(run.last().row(0), "Hello") << c.adapter;
  }
}

TEST(FrontHeadless, DosNamesHandedOutHereMeanTheSameInTheProgram) {
  // A DOS name this test handed out keeps its file in the program it runs, though a
  // name that sorts before it has come in beside it since.
  std::string pattern = ::testing::TempDir() + "e2e_names_XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::string dir = pattern;
  std::ofstream(dir + "/longname_b.txt") << "bee\n";
  dos_start_plain();
  char dos[dos_path_size];
  ASSERT_EQ(dos_path_from_host((dir + "/longname_b.txt").c_str(), dos, sizeof dos), 0);
  EXPECT_NE(std::string(dos).find("LONGNA~1.TXT"), std::string::npos) << dos;
  // Created only after the short name is taken: numbering afresh in sorted order would give ~1 to
  // this file, and row 7 would read "ay".
  std::ofstream(dir + "/longname_a.txt") << "ay\n";
  E2eRun run = e2e_run({.program = FRONT_SAMPLE, .args = {dos}});
  EXPECT_EQ(run.status, 124) << run.output;
  EXPECT_EQ(run.last().row(7), "bee");
  unlink((dir + "/longname_a.txt").c_str());
  unlink((dir + "/longname_b.txt").c_str());
  // rmdir removes only an empty directory, so both files go first.
  rmdir(dir.c_str());
}

}  // namespace
