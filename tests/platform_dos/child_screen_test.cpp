// Children on the PC screen: their output, colours and cursor land in video memory,
// keys reach them, and no child can hang the shell.
#include "tests/platform_dos/dos_fixture.h"

#include "platform/bios.h"
#include "platform/front_headless.h"
#include "platform/fronts.h"
#include "platform/testing.h"

namespace {

class DosChild : public DosTest {
 protected:
  std::string saved_path;
  void start() override {
    saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (root + ":/usr/bin:/bin").c_str(), 1);
    pc_test_reset(AdapterKind::vga, 25);
    dos_start();
  }
  void TearDown() override {
    set_front_kind(FrontKind::none);
    setenv("PATH", saved_path.c_str(), 1);
    DosTest::TearDown();
  }
  static uint8_t* cells() { return video_memory(0xB800); }
  static std::string row_text(int row) {
    std::string text;
    for (int c = 0; c < 80; ++c) text += char(cells()[(row * 80 + c) * 2]);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static uint8_t attr(int row, int column) { return cells()[(row * 80 + column) * 2 + 1]; }
  static void paint(int row, const char* text, uint8_t attribute) {
    for (int c = 0; c < 80; ++c) {
      cells()[(row * 80 + c) * 2] = uint8_t(*text ? *text++ : ' ');
      cells()[(row * 80 + c) * 2 + 1] = attribute;
    }
  }
  static void cursor(uint8_t* row, uint8_t* column) {
    uint8_t start, end;
    bios_get_cursor(0, row, column, &start, &end);
  }
};

TEST_F(DosChild, OutputColoursAndCursorLandInVideoMemory) {
  for (int r = 0; r < 25; ++r) paint(r, "", 0x1F);
  paint(0, "SHELL LINE", 0x0B);
  bios_set_cursor_pos(0, 2, 0);
  write_script("show",
               "printf 'hello\\nworld'\n"
               "printf '\\n\\033[31mR\\033[0m \\033[32;47mG\\033[0m \\033[1mB\\033[0m \\033[7mV\\033[0m '\n"
               "printf '\\342\\224\\200 \\342\\202\\254'\n");  // U+2500 (in code page 437), U+20AC (not)
  EXPECT_EQ(dos_exec("show", ""), 0);
  EXPECT_EQ(row_text(0), "SHELL LINE");
  EXPECT_EQ(attr(0, 0), 0x0B);
  EXPECT_EQ(row_text(2), "hello");
  EXPECT_EQ(row_text(3), "world");
  EXPECT_EQ(attr(2, 0), 0x1F);  // default colours keep the cell's attribute
  EXPECT_EQ(row_text(4), "R G B V \xC4 ?");
  EXPECT_EQ(attr(4, 0), 0x14);  // red on the cell's blue
  EXPECT_EQ(attr(4, 2), 0x72);  // green on white
  EXPECT_EQ(attr(4, 4), 0x1F);  // bold: bright
  EXPECT_EQ(attr(4, 6), 0xF1);  // reverse
  EXPECT_EQ(attr(4, 8), 0x1F);
  uint8_t row, column;
  cursor(&row, &column);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(column, 11);
}

TEST_F(DosChild, ScrollingCarriesTheScreenAlong) {
  for (int r = 0; r < 25; ++r) paint(r, ("ROW " + std::to_string(r)).c_str(), uint8_t(r + 1));
  bios_set_cursor_pos(0, 24, 6);
  write_script("two", "printf 'x\\ny\\n'");
  EXPECT_EQ(dos_exec("two", ""), 0);
  EXPECT_EQ(row_text(0), "ROW 2");
  EXPECT_EQ(attr(0, 0), 3);
  EXPECT_EQ(row_text(22), "ROW 24x");
  EXPECT_EQ(attr(22, 6), 25);  // x in default colours keeps the attribute of its cell
  EXPECT_EQ(row_text(23), "y");
  EXPECT_EQ(row_text(24), "");
  uint8_t row, column;
  cursor(&row, &column);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 0);
}

TEST_F(DosChild, TheTerminalIsThePcScreen) {
  write_script("size", "stty size; printf '%s' \"$TERM\"");
  bios_set_cursor_pos(0, 0, 0);
  EXPECT_EQ(dos_exec("size", ""), 0);
  EXPECT_EQ(row_text(0), "25 80");
  EXPECT_EQ(row_text(1), "xterm");
  pc_test_reset(AdapterKind::vga, 50);
  EXPECT_EQ(dos_exec("size", ""), 0);
  EXPECT_EQ(row_text(0), "50 80");
  // It takes and gives UTF-8, whatever character set the host's locale has.
  const char* outer = std::getenv("LC_ALL");
  std::string outer_all = outer != nullptr ? outer : "";
  setenv("LC_ALL", "C", 1);
  write_script("charmap", "printf '%s %s' \"$(locale charmap)\" \"$LANG\"");
  bios_set_cursor_pos(0, 0, 0);
  EXPECT_EQ(dos_exec("charmap", ""), 0);
  EXPECT_EQ(row_text(0), "UTF-8 C");  // the rest of the locale as it was
  if (outer != nullptr) setenv("LC_ALL", outer_all.c_str(), 1);
  else unsetenv("LC_ALL");
}

TEST_F(DosChild, FloodsSignalsAndSilentChildrenEnd) {
  write_script("flood", "seq 1 30000");
  EXPECT_EQ(dos_exec("flood", ""), 0);
  EXPECT_EQ(row_text(23), "30000");
  write_script("killed", "echo before; kill -KILL $$");
  EXPECT_EQ(dos_exec("killed", ""), 128 + 9);
  // Waits for input that never comes: ended once quiet with no key left.
  write_script("waits", "read line");
  EXPECT_EQ(dos_exec("waits", ""), 128 + 1);
  // The shell goes on as before.
  write_script("ok", "exit 3");
  EXPECT_EQ(dos_exec("ok", ""), 3);
}

TEST_F(DosChild, ScriptedKeysReachTheChildAsAnXtermSendsThem) {
  std::string dump = host("dump.txt");
  headless_start_with("<child>ab<BS>c<Up><F1><Alt-X><Enter></child>z", dump.c_str());
  set_front_kind(FrontKind::headless);
  write_script("reads", "IFS= read -r line; printf '%s' \"$line\" > got.txt");
  EXPECT_EQ(dos_exec("reads", ""), 0);
  EXPECT_EQ(read_host(host("got.txt")), "ac\x1b[A\x1bOP\x1bx");
  EXPECT_EQ(headless_wait_key() & 0xFF, 'z');  // the shell's own key is still there
}

// A child that shows the cursor (ESC [ ? 25 h) has it shown while it runs, though the
// shell had hidden it; the shell's own cursor is back when the child ends.
TEST_F(DosChild, TheChildShowsOrHidesTheCursor) {
  std::string dump = host("dump.txt");
  headless_start_with("<child><dump asking>x<Enter></child>", dump.c_str());
  set_front_kind(FrontKind::headless);
  bios_set_cursor_type(0x26, 7);  // hidden, as the shell's windows keep it
  write_script("asks", "printf 'Comment: \\033[?25h'; IFS= read -r line");
  EXPECT_EQ(dos_exec("asks", ""), 0);
  std::string dumped = read_host(dump);
  EXPECT_NE(dumped.find("underline"), std::string::npos) << dumped;
  EXPECT_EQ(dumped.find("hidden"), std::string::npos) << dumped;
  uint8_t row, column, start, end;
  bios_get_cursor(0, &row, &column, &start, &end);
  EXPECT_EQ(start, 0x26);
  EXPECT_EQ(end, 7);
}

}  // namespace
