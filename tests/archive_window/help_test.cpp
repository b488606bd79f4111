// The help window: the table of 23 two-column texts, the full-screen window drawn in
// the help colour on every line count, the screen put back, and the closing key
// handed back (0 for Esc and Enter).
#include "archive_window/help.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/archive_window/screen_at_key.h"
#include "tests/support/shell_machine.h"

namespace {

class Help : public ShellMachine {};

TEST_F(Help, TableOfTwentyThreeTwoColumnTexts) {
  int asterisks = 0;
  // An entry with an empty string ends the table. The count must be right before the loops below
  // index by it, hence the ASSERT.
  int count = 0;
  while (help_lines[count][0] != '\0') ++count;
  ASSERT_EQ(23, count);
  for (int i = 0; i < count; ++i) {
    std::string line = help_lines[i];
    // 37 characters on the left, the bar at index 37, and 37 on the right make 75.
    ASSERT_EQ(75u, line.size()) << i + 1;
    EXPECT_EQ('\xBA', line[37]) << i + 1;
    EXPECT_EQ(std::string::npos, line.find('\xBA', 38)) << i + 1;
    // Index 36 is the last character of the left text, just before the bar. The total of six here
    // and the six row numbers at the end together show that no other row is marked.
    if (line[36] == '*') ++asterisks;
  }
  EXPECT_EQ(6, asterisks);
  struct Row {
    int number;
    const char *left, *right;
  } rows[] = {
      {1, "CTL-X = Add archive comment", "O     = Toggle overwrite for extract"},
      {4, "C     = Create new archive          *", "ALT-S = Speed search"},
      {11, "E     = Extract the selected file", "CLT-T = Update archive file time&date"},
      {13, "G     = Get Password for archive", "V|RET = View the file"},
      {18, "ALT-U = List of files to update     *", "*******Main file window options******"},
      {22, "R     = Run the selected exe,com file", "F6    = Sort file display"},
      {23, "N     = Select new archive file", "F7    = Create new archive file"},
  };
  for (const Row& r : rows) {
    std::string line = help_lines[r.number - 1];
    std::string left = line.substr(0, 37), right = line.substr(38);
    // Trims the padding. On a blank half, npos + 1 wraps to 0 and leaves an empty string.
    EXPECT_EQ(r.left, left.substr(0, left.find_last_not_of(' ') + 1)) << r.number;
    EXPECT_EQ(r.right, right.substr(0, right.find_last_not_of(' ') + 1)) << r.number;
  }
  for (int number : {4, 9, 15, 16, 17, 18}) EXPECT_EQ('*', help_lines[number - 1][36]) << number;
}

TEST_F(Help, ClosingKeyIsHandedBack) {
  // A plain key returns its character and Ctrl-T its control code, 20. Alt-D has no character and
  // returns 256 plus its scan code 32, which is 288.
  struct Case {
    const char* keys;
    int16_t result;
  } cases[] = {
      {"<Esc>", 0}, {"<Enter>", 0}, {"i", 'i'}, {"<F1>", key_f1}, {"<Alt-D>", 288}, {"<Ctrl-T>", 20},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a callback that never ran cannot pass for the 0 of Esc or Enter.
    int16_t result = -1;
    screens_at_keys(host_dir / "dump", c.keys, [&result] { result = help_window(); });
    EXPECT_EQ(c.result, result) << c.keys;
  }
}

TEST_F(Help, FullScreenOnEveryLineCountAndTheScreenPutBack) {
  for (int rows : {25, 43, 50}) {
    start_pc(AdapterKind::vga, rows);
    put_text(5, 3, 0x1F, "the archive window");
    // Characters and attributes of the whole screen, taken after the text is put there and before
    // the window covers it.
    std::vector<uint8_t> before(cell(0, 0), cell(0, 0) + shell.screen_bytes);
    // The dump is made while the window waits for a key; Esc then closes it.
    auto screens = screens_at_keys(host_dir / "dump", "<dump><Esc>", [] { help_window(); });
    ASSERT_EQ(1u, screens.size());
    const DumpedScreen& screen = screens[0];
    EXPECT_NE(std::string::npos, screen.row(0).find("[HELP WINDOW]")) << rows;
    EXPECT_NE(std::string::npos,
              screen.row(rows - 1).find("[ESC | ENTER to exit help or any listed key to perform that function]"))
        << rows;
    EXPECT_EQ("CTL-X = Add archive comment          ║O     = Toggle overwrite for extract ",
              screen.text(1, 1, 75))
        << rows;
    EXPECT_EQ("N     = Select new archive file      ║F7    = Create new archive file      ",
              screen.text(23, 1, 75))
        << rows;
    // Rows between the last text and the bottom border. With 25 lines there are none; with 43 they
    // are 24 to 41, and with 50 they are 24 to 48.
    for (int row = 24; row < rows - 1; ++row) EXPECT_EQ(std::string(78, ' '), screen.text(row, 1, 78)) << rows;
    // Borders and blank cells count too. ASSERT stops at the first wrong cell instead of reporting
    // up to 4000 of them.
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < 80; ++column)
        ASSERT_EQ(shell.colour_words[role_help_window], screen.attr(row, column)) << row << "," << column;
    EXPECT_EQ(before, std::vector<uint8_t>(cell(0, 0), cell(0, 0) + shell.screen_bytes)) << rows;
  }
}

}  // namespace
