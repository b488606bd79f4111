// The terminal front on a pipe: terminal input decoded into BIOS keystrokes, and what
// a flush sends for terminals with 16, 8 and no colours.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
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
  void start(const char* type) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    ASSERT_EQ(pipe(input_), 0);
    ASSERT_EQ(pipe(output_), 0);
    fcntl(output_[0], F_SETFL, O_NONBLOCK);
    fcntl(output_[0], F_SETPIPE_SZ, 1 << 20);
    in_ = fdopen(input_[0], "r");
    out_ = fdopen(output_[1], "w");
    pc_test_reset(AdapterKind::vga, 25);
    ASSERT_TRUE(terminal_start(out_, in_, type));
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

// A keystroke within two seconds, so a key the front drops fails the test, never hangs it.
int read_key_soon(uint16_t* key) {
  for (int waited = 0; waited < 2000; waited += 5) {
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

TEST_F(TerminalOnPipes, BitSevenBlinksOrBrightensTheBackground) {
  start("xterm-256color");
  draw_sample();  // 'B' in 0xCE: bright yellow on red, bit 7 set
  terminal_flush();
  std::string blinking = sent();
  EXPECT_NE(blinking.find("\033[41m"), std::string::npos);
  EXPECT_NE(blinking.find("5m"), std::string::npos);
  EXPECT_NE(blinking.find("\033[93m"), std::string::npos);
  bios_set_blink(0);
  terminal_flush();
  std::string bright = sent();
  EXPECT_NE(bright.find("\033[101m"), std::string::npos);
  EXPECT_EQ(bright.find("5m"), std::string::npos);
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
  EXPECT_NE(out.find("\033[0;4m"), std::string::npos);
  EXPECT_NE(out.find("\033[97m\033[40mN"), std::string::npos);
  EXPECT_NE(out.find("\033[47mR"), std::string::npos);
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
  terminal_stop();
  EXPECT_NE(sent().find("\033[2 q"), std::string::npos);
  TearDown();
  in_ = out_ = nullptr;
  // Without DECSCUSR the block is the terminal's "very visible" cursor.
  start("screen");
  bios_set_cursor_type(0, 7);
  terminal_flush();
  EXPECT_NE(sent().find("\033[34l"), std::string::npos);
}

TEST_F(TerminalOnPipes, SmallTerminalShowsANoticeInsteadOfThePcScreen) {
  setenv("LINES", "20", 1);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  ASSERT_EQ(pipe(input_), 0);
  ASSERT_EQ(pipe(output_), 0);
  fcntl(output_[0], F_SETFL, O_NONBLOCK);
  in_ = fdopen(input_[0], "r");
  out_ = fdopen(output_[1], "w");
  pc_test_reset(AdapterKind::vga, 25);
  ASSERT_TRUE(terminal_start(out_, in_, "xterm-256color"));
  setenv("LINES", "25", 1);
  draw_sample();
  terminal_flush();
  std::string out = sent();
  EXPECT_NE(out.find("needs 80 x 25"), std::string::npos);
  EXPECT_EQ(out.find("\xE2\x95\x94"), std::string::npos);
}

}  // namespace
