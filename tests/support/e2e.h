// Runs a built program through the headless front with a key script, and reads the
// screen dumps it wrote. For end-to-end tests that read like a person at the keyboard:
//
//   E2eRun run = e2e_run({.program = TOVEL_PATH, .args = {"SAMPLE.ARC"},
//                         .keys = "<Down><Down><Enter><dump>"});
//   EXPECT_EQ(run.status, 124);               // the script was used up
//   EXPECT_EQ(run.dumps[0].row(2), "...");    // what the screen shows at row 2
//   EXPECT_EQ(run.dumps[0].attr(2, 0), 0x1F);
//
// The key script and dump formats are described in platform/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One screen dump.
struct E2eScreen {
  int number = 0;
  std::string label;          // "" for <dump>, "out of keys" or "exit" for the final one
  int rows = 0;
  int mode = 0;
  bool blink = true;
  int cursor_row = 0;
  int cursor_column = 0;
  std::string cursor;         // "underline", "block" or "hidden"
  std::vector<std::u32string> cells;      // rows of 80 characters
  std::vector<std::vector<uint8_t>> attrs;  // rows of 80 attribute bytes

  // Row r as UTF-8, trailing blanks removed ("" for a row off the screen).
  std::string row(int r) const;
  // n cells from row r, column c, as UTF-8 (blanks kept).
  std::string text(int r, int c, int n) const;
  // The attribute byte at row r, column c (0 off the screen).
  uint8_t attr(int r, int c) const;
  // True when some row holds the UTF-8 text.
  bool contains(const std::string& text) const;
  // Row and column where the text first appears, or false.
  bool find(const std::string& text, int* r, int* c) const;
  // The whole screen as text, one row a line, for failure messages.
  std::string to_string() const;
};

struct E2eOptions {
  std::string program = {};              // path of the built program
  std::vector<std::string> args = {};
  std::vector<std::string> env = {};     // "NAME=value", added to (or replacing in) ours
  std::string cwd = {};                  // "" for the test's own
  std::string keys = {};                 // the key script's text
  int timeout_seconds = 20;
};

struct E2eRun {
  int status = -1;        // exit status, 128 + signal when a signal ended it, -1 not run
  bool timed_out = false; // killed after timeout_seconds (the test has failed then)
  std::string output;     // what it wrote to standard output and error
  std::vector<E2eScreen> dumps;  // every dump, the final one last

  // The final dump (an empty screen when there is none).
  const E2eScreen& last() const;
};

// Runs the program with TOVEL_FRONT=headless, the key script and a dump file, standard
// input from /dev/null, in a process group of its own. A run longer than the timeout
// is ended (SIGTERM, then SIGKILL) and reported as a test failure with its output.
E2eRun e2e_run(const E2eOptions& options);

// The dumps in a dump file's text.
std::vector<E2eScreen> e2e_parse_dumps(const std::string& text);
