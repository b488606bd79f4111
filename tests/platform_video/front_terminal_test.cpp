// The terminal front on a pipe: terminal input decoded into BIOS keystrokes, and what
// a flush sends for terminals with 16, 8 and no colours.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>

#include "platform/bios.h"
#include "platform/front_terminal.h"
#include "platform/testing.h"

namespace {

// The front on a terminal of a type whose input is a pipe we write and whose output
// is a pipe we read.
class TerminalOnPipes : public ::testing::Test {
 protected:
  // lines: the terminal's height.
  void start(const char* type, const char* lines = "25") {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    setenv("LINES", lines, 1);
    setenv("COLUMNS", "80", 1);
    ASSERT_EQ(pipe(input_), 0);
    ASSERT_EQ(pipe(output_), 0);
    fcntl(output_[0], F_SETFL, O_NONBLOCK);
    fcntl(output_[0], F_SETPIPE_SZ, 1 << 20);
    in_ = fdopen(input_[0], "r");
    out_ = fdopen(output_[1], "w");
    pc_test_reset(AdapterKind::vga, 25);
    ASSERT_TRUE(terminal_start(out_, in_, type));
    setenv("LINES", "25", 1);
  }
  void TearDown() override {
    terminal_stop();
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    close(input_[1]);
    close(output_[0]);
  }
  void type_bytes(const std::string& bytes) { ASSERT_EQ(write(input_[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Everything the front has sent so far.
  std::string sent() {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(output_[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    return text;
  }
  int input_[2] = {-1, -1};
  int output_[2] = {-1, -1};
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

// What a terminal sends for a key, and the keystroke the program must get.
struct TypedKey {
  const char* bytes;
  uint16_t key;
};

// Keys as an xterm sends them; ncurses knows them from terminfo or the front decodes them.
const TypedKey xterm_keys[] = {
    {"a", 0x1E61},          {"Z", 0x2C5A},          {"\r", 0x1C0D},         {"\x7f", 0x0E08},
    {"\b", 0x0E08},         {"\t", 0x0F09},         {"\x05", 0x1205},       {"\x15", 0x1615},
    {"\x03", 0x2E03},       {"\033OP", 0x3B00},     {"\033[21~", 0x4400},   {"\033[24~", 0x8600},
    {"\033[1;2P", 0x5400},  {"\033OA", 0x4800},     {"\033OB", 0x5000},     {"\033OD", 0x4B00},
    {"\033OC", 0x4D00},     {"\033OH", 0x4700},     {"\033OF", 0x4F00},     {"\033[5~", 0x4900},
    {"\033[6~", 0x5100},    {"\033[2~", 0x5200},    {"\033[3~", 0x5300},    {"\033[1;5H", 0x7700},
    {"\033[1;5F", 0x7500},  {"\033x", 0x2D00},      {"\033D", 0x2000},      {"\0333", 0x7A00},
    {"\033", 0x011B},       {"\xC3\xA9", 0x0082},   {"\033[Z", 0x0F00},     {"\033[1;5D", 0x7300},
    {"\033[5;5~", 0x8400},  {"\033[1;5A", 0x8D00},  {"\033[3;3~", 0xA300},  {"\033[15;5~", 0x6200},
    {"\033Ow", 0x4737},     {"\033Ox", 0x4838},     {"\033Op", 0x5230},     {"\033OM", 0x1C0D},
    {"\033Ok", 0x4E2B},
};

// Sequences of other terminals (tmux and screen, rxvt, the Linux console, PuTTY) that
// a terminfo entry of another kind does not name.
const TypedKey foreign_keys[] = {
    {"\033[1~", 0x4700},    {"\033[4~", 0x4F00},    {"\033[7~", 0x4700},    {"\033[8~", 0x4F00},
    {"\033[H", 0x4700},     {"\033[F", 0x4F00},     {"\033[A", 0x4800},     {"\033OA", 0x4800},
    {"\033[11~", 0x3B00},   {"\033[14~", 0x3E00},   {"\033[[A", 0x3B00},    {"\033[[E", 0x3F00},
    {"\033OP", 0x3B00},     {"\033OS", 0x3E00},     {"\033[1;2P", 0x5400},  {"\033[1;5P", 0x5E00},
    {"\033[1;3P", 0x6800},  {"\033O5P", 0x5E00},    {"\033[20;2~", 0x5C00}, {"\033[7^", 0x7700},
    {"\033[8^", 0x7500},    {"\033[5^", 0x8400},    {"\033Od", 0x7300},     {"\033[b", 0x5000},
    {"\033[Z", 0x0F00},     {"\033[2~", 0x5200},    {"\033[3~", 0x5300},    {"\033[6~", 0x5100},
    {"\033Oy", 0x4939},
};

// A keystroke within twenty seconds, so a key the front drops fails the test, never
// hangs it.
int read_key_soon(uint16_t* key) {
  for (int waited = 0; waited < 20000; waited += 5) {
    if (terminal_read_key(false, key)) return 1;
    usleep(5000);
  }
  return 0;
}

// Types each case and checks the keystroke; a key that is no PC key (dropped) must not
// leave Esc or stray characters behind, which the trailing "!" shows.
void expect_keys(const TypedKey* cases, size_t count, const std::function<void(const std::string&)>& type) {
  for (size_t i = 0; i < count; ++i) {
    const TypedKey& c = cases[i];
    type(c.bytes);
    uint16_t key = 0;
    ASSERT_EQ(read_key_soon(&key), 1) << c.bytes + 1;
    EXPECT_EQ(key, c.key) << c.bytes + (c.bytes[0] == 27);
  }
  uint16_t key;
  EXPECT_EQ(terminal_read_key(false, &key), 0);
}

TEST_F(TerminalOnPipes, TerminalKeysBecomeBiosKeystrokes) {
  start("xterm-256color");
  auto type = [&](const std::string& bytes) { type_bytes(bytes); };
  expect_keys(xterm_keys, std::size(xterm_keys), type);
}

TEST_F(TerminalOnPipes, SequencesTheTerminalTypeDoesNotNameAreDecoded) {
  for (const char* type : {"xterm-256color", "xterm", "screen", "linux", "vt100"}) {
    SCOPED_TRACE(type);
    start(type);
    expect_keys(foreign_keys, std::size(foreign_keys), [&](const std::string& bytes) { type_bytes(bytes); });
    // Sequences that are no PC key, or come cut short, vanish whole: the "!" typed
    // after them is the next key.
    for (std::string junk : {"\033[200~", "\033[?1;2c", "\033[9;9;9H", "\033[1;5"}) {
      type_bytes(junk + "!");
      uint16_t key = 0;
      ASSERT_EQ(read_key_soon(&key), 1) << junk.substr(1);
      EXPECT_EQ(key, 0x0221) << junk.substr(1);
    }
    TearDown();
    in_ = out_ = nullptr;
  }
}

TEST_F(TerminalOnPipes, EscThenAKeyThatIsNoLetterStaysTwoKeys) {
  start("xterm-256color");
  type_bytes("\033\r");
  uint16_t key = 0;
  ASSERT_EQ(terminal_read_key(true, &key), 1);
  EXPECT_EQ(key, 0x011B);
  ASSERT_EQ(terminal_read_key(true, &key), 1);
  EXPECT_EQ(key, 0x1C0D);
}

// Draws a frame corner and text in bright and blinking attributes.
void draw_sample() {
  bios_set_cursor_pos(0, 0, 0);
  bios_write_cells(0, 0xC9, 0x1F, 1);
  bios_set_cursor_pos(0, 0, 1);
  bios_write_cells(0, 'B', 0xCE, 1);
  bios_set_cursor_pos(0, 2, 5);
}

TEST_F(TerminalOnPipes, FlushSendsGlyphsOnEveryKindOfTerminal) {
  for (const char* type : {"xterm-256color", "xterm", "vt100"}) {
    SCOPED_TRACE(type);
    start(type);
    draw_sample();
    terminal_flush();
    std::string out = sent();
    EXPECT_NE(out.find("\xE2\x95\x94"), std::string::npos);  // the double-line corner
    EXPECT_NE(out.find('B'), std::string::npos);
    // Nothing changed: the next flush sends (almost) nothing.
    terminal_flush();
    EXPECT_LT(sent().size(), 16u);
    TearDown();
    in_ = out_ = nullptr;
  }
}

// Rows that moved up or down as a block are scrolled by the terminal (scroll region,
// then index or reverse index): only the row that comes in is sent, in full.
TEST_F(TerminalOnPipes, AScrolledBlockIsScrolledByTheTerminal) {
  for (const char* type : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(type);
    start(type);
    auto write_row = [](int row, int number) {
      std::string text = "member " + std::to_string(number);
      for (size_t i = 0; i < text.size(); ++i) {
        bios_set_cursor_pos(0, uint8_t(row), uint8_t(10 + i));
        bios_write_cells(0, uint8_t(text[i]), 0x1F, 1);
      }
    };
    for (int row = 3; row <= 23; ++row) write_row(row, row);
    terminal_flush();
    sent();
    bios_scroll_up(1, 0x1F, 3, 0, 23, 79);
    write_row(23, 24);
    terminal_flush();
    std::string up = sent();
    EXPECT_NE(up.find("\033[4;24r"), std::string::npos) << up;
    EXPECT_NE(up.find("member 24"), std::string::npos);
    EXPECT_EQ(up.find("member 23"), std::string::npos);  // moved by the terminal, not sent
    EXPECT_LT(up.size(), 140u);
    bios_scroll_down(1, 0x1F, 3, 0, 23, 79);
    write_row(3, 3);
    terminal_flush();
    std::string down = sent();
    EXPECT_NE(down.find("\033M"), std::string::npos) << down;  // reverse index
    EXPECT_NE(down.find("member 3"), std::string::npos);
    EXPECT_EQ(down.find("member 4"), std::string::npos);
    TearDown();
    in_ = out_ = nullptr;
  }
}

TEST_F(TerminalOnPipes, BitSevenBlinksOrBrightensTheBackground) {
  start("xterm-256color");
  draw_sample();  // 'B' in 0xCE: bright yellow on red, bit 7 set
  terminal_flush();
  std::string blinking = sent();
  EXPECT_NE(blinking.find("\033[5;93;41mB"), std::string::npos);  // blink, colours: one sequence
  bios_set_blink(0);
  terminal_flush();
  std::string bright = sent();
  EXPECT_NE(bright.find("\033[93;101mB"), std::string::npos);
  EXPECT_EQ(bright.find("\033[5;93"), std::string::npos);
}

TEST_F(TerminalOnPipes, MonochromeAttributesAsTheAdapterShowsThem) {
  start("xterm-256color");
  pc_test_reset(AdapterKind::mono, 25);
  const char* text = "UNRI";
  const uint8_t attrs[] = {0x01, 0x0F, 0x70, 0x00};  // underline, intense, reverse, invisible
  for (int i = 0; i < 4; ++i) {
    bios_set_cursor_pos(0, 0, uint8_t(i));
    bios_write_cells(0, uint8_t(text[i]), attrs[i], 1);
  }
  terminal_flush();
  std::string out = sent();
  EXPECT_NE(out.find("\033[4;37;40mU"), std::string::npos);
  EXPECT_NE(out.find("\033[m\033[97;40mN"), std::string::npos);  // underline off: sgr0 first
  EXPECT_NE(out.find("\033[30;47mR"), std::string::npos);
  EXPECT_EQ(out.find('I'), std::string::npos);
}

TEST_F(TerminalOnPipes, CursorShapeAndVisibility) {
  // DECSCUSR where terminfo has it: blinking underline 3, blinking block 1; the
  // terminal's own shape (Se) comes back at the end.
  start("xterm-256color");
  terminal_flush();
  EXPECT_NE(sent().find("\033[3 q"), std::string::npos);
  bios_set_cursor_type(0, 7);
  terminal_flush();
  EXPECT_NE(sent().find("\033[1 q"), std::string::npos);
  bios_set_cursor_type(0x26, 7);
  terminal_flush();
  EXPECT_NE(sent().find("\033[?25l"), std::string::npos);
  bios_set_cursor_type(6, 7);
  terminal_flush();
  std::string shown = sent();
  EXPECT_NE(shown.find("\033[?25h"), std::string::npos);
  EXPECT_NE(shown.find("\033[3 q"), std::string::npos);
  // The user's own shape at the end (DECSCUSR 0), not the steady block xterm's Se names.
  terminal_stop();
  std::string end = sent();
  EXPECT_NE(end.find("\033[0 q"), std::string::npos);
  EXPECT_EQ(end.find("\033[2 q"), std::string::npos);
  TearDown();
  in_ = out_ = nullptr;
  // Without DECSCUSR the block is the terminal's "very visible" cursor.
  start("screen");
  bios_set_cursor_type(0, 7);
  terminal_flush();
  EXPECT_NE(sent().find("\033[34l"), std::string::npos);
}

TEST_F(TerminalOnPipes, TooSmallTerminalShowsANoticeInsteadOfThePcScreen) {
  start("xterm-256color", "19");
  draw_sample();
  terminal_flush();
  std::string out = sent();
  EXPECT_NE(out.find("This terminal is 80 x 19."), std::string::npos);
  EXPECT_NE(out.find("80 x 20 shows part of it"), std::string::npos);
  EXPECT_NE(out.find("Ctrl-C or Esc twice ends the program."), std::string::npos);
  EXPECT_EQ(out.find("\xE2\x95\x94"), std::string::npos);
}

// At the notice, Ctrl-C or two Esc in a row end the program with 130 and the terminal
// given back (the alternate screen left); other keys are dropped and break an Esc pair.
TEST_F(TerminalOnPipes, CtrlCOrEscTwiceAtTheNoticeEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* keys : {"x\003", "\033x\033\033"}) {
    SCOPED_TRACE(keys + 1);
    EXPECT_EXIT(
        {
          start("xterm-256color", "19");
          terminal_flush();
          type_bytes(keys);
          uint16_t key;
          for (int i = 0; i < 2000; ++i) {  // Ctrl-C or Esc twice end it long before
            if (terminal_read_key(false, &key)) std::_Exit(1);  // no key gets through
            usleep(10000);
          }
          std::_Exit(2);
        },
        ::testing::ExitedWithCode(130), "");
  }
}

// A terminal of 20 lines or more but fewer than the PC's shows a window of the PC
// screen, with a hint until the first key (the hint comes once); the window starts at
// the top, follows what is written, and Shift-Up and Shift-Down move it.
TEST_F(TerminalOnPipes, ShortTerminalShowsPartOfThePcScreenWithAHintOnce) {
  start("xterm-256color", "24");
  draw_sample();
  terminal_flush();
  std::string first = sent();
  const char* hint = "Showing 24 of 25 rows; Shift-Up and Shift-Down move the view.";
  EXPECT_NE(first.find(hint), std::string::npos);
  EXPECT_EQ(first.find("This terminal is"), std::string::npos);
  EXPECT_NE(first.find('B'), std::string::npos);
  EXPECT_NE(first.find("\xE2\x95\x94"), std::string::npos);  // row 0's corner
  // A line written on the bottom row, the cursor after it: the window goes down.
  bios_set_cursor_pos(0, 24, 0);
  bios_write_cells(0, 'Z', 0x07, 1);
  bios_set_cursor_pos(0, 24, 1);
  terminal_flush();
  EXPECT_NE(sent().find('Z'), std::string::npos);
  // Shift-Up brings row 0 back; the key after it is the program's.
  type_bytes("\033[1;2Aa");
  uint16_t key = 0;
  ASSERT_EQ(read_key_soon(&key), 1);
  EXPECT_EQ(key, 0x1E61);
  EXPECT_NE(sent().find("\xE2\x95\x94"), std::string::npos);
  terminal_invalidate();
  terminal_flush();
  EXPECT_EQ(sent().find("Showing"), std::string::npos);
}

// The terminal types a full-screen program cannot use are refused before anything is
// sent, each with its reason; the usable ones are not.
TEST_F(TerminalOnPipes, TerminalTypesThatCannotPlaceTheCursorAreRefused) {
  const struct { const char* type; const char* reason; } cases[] = {
      {"dumb", "cannot place the cursor"},  {"no-such-terminal", "is unknown to terminfo"},
      {"", "TERM is not set"},              {"xterm-256color", ""},
      {"linux", ""},                        {"vt100", ""},
  };
  for (const auto& c : cases) {
    std::string refusal = terminal_refusal(c.type, 1);
    if (*c.reason == 0) {
      EXPECT_EQ(refusal, "") << c.type;
    } else {
      EXPECT_NE(refusal.find(c.reason), std::string::npos) << c.type << ": " << refusal;
    }
  }
  const char* term = std::getenv("TERM");
  std::string saved = term ? term : "";
  unsetenv("TERM");
  EXPECT_NE(terminal_refusal(nullptr, 1).find("TERM is not set"), std::string::npos);
  if (term) setenv("TERM", saved.c_str(), 1);

  ASSERT_EQ(pipe(input_), 0);
  ASSERT_EQ(pipe(output_), 0);
  fcntl(output_[0], F_SETFL, O_NONBLOCK);
  in_ = fdopen(input_[0], "r");
  out_ = fdopen(output_[1], "w");
  EXPECT_FALSE(terminal_start(out_, in_, "dumb"));
  std::fflush(out_);
  EXPECT_EQ(sent(), "");
}

// Terminals without an alternate screen are cleared at the end, so no picture stays;
// those with one are only switched back.
TEST_F(TerminalOnPipes, TerminalWithoutAnAlternateScreenIsClearedAtTheEnd) {
  const struct { const char* type; bool cleared; } cases[] = {
      {"linux", true}, {"vt100", true}, {"xterm-256color", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    start(c.type);
    draw_sample();
    terminal_flush();
    sent();
    terminal_stop();
    std::string end = sent();
    size_t clear = end.rfind("\033[H\033[J");
    EXPECT_EQ(clear != std::string::npos, c.cleared) << end;
    if (c.cleared) {
      EXPECT_EQ(end.find_first_not_of('\0', clear + 6), std::string::npos) << "after the clear";
    }
    TearDown();
    in_ = out_ = nullptr;
  }
}

}  // namespace
