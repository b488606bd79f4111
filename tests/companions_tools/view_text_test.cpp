// The viewer's text: what list hands to the pager for DOS text, UTF-8 text, ANSI
// colour and binary files, and the screen lines of its own view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companions/list/page_view.h"
#include "companions/list/view_text.h"

namespace {

using namespace std::string_literals;

// Each case compares both the kind that view_text settles on and the text it makes. With
// Reading::automatic, ASCII and well-formed UTF-8 stay plain and keep their line ends and tabs,
// while bytes that are no UTF-8, a lone CR or an end mark lead to DOS text, where each line ends
// in a single LF. A forced reading overrides this: 4D 5A 00 01 read as DOS text gives MZ, a blank
// for the NUL and a smiley, and no dump.
TEST(ListViewText, WhatThePagerGets) {
  // Colours are tracked as a state and written out whole. After 5;7;32 the codes 27;39;41 take
  // away reverse and the green and add a red background, so 0;5;41 is written; 25;22;49 then
  // leaves nothing and a bare 0 follows. A colour still on at a line end is reset there and opened
  // again on the next line. Tabs count columns and not bytes: after 12345678 eight blanks follow,
  // after a single bar seven.
  const struct Case {
    const char* what;
    // Cases with NULs need the s suffix, or the string would end at the first one. Some literals
    // are split because a digit right after a \x escape would be read as part of it.
    std::string bytes;
    Reading reading;
    ViewKind kind;
    // For a binary file this includes the heading with the name and size. In the 20 byte case the
    // second row starts at offset 00000010 and is padded, so that its characters stand under those
    // of the first.
    std::string text;
  } cases[] = {
      {"CP437 frame, CR LF, end mark", "\xC9\xCD\xCD\xBB\r\n\xBA Hi\xBA\r\n\xC8\xCD\xCD\xBC\r\n\x1A",
       Reading::automatic, ViewKind::dos, "╔══╗\n║ Hi║\n╚══╝\n"},
      {"accents and shades", "Caf\x82 \xB0\xB1\xB2\xDB \x9C\xE3\r\n", Reading::automatic, ViewKind::dos,
       "Café ░▒▓█ £π\n"},
      {"ASCII with CR LF stays as it is", "one\r\ntwo\r\n", Reading::automatic, ViewKind::plain, "one\r\ntwo\r\n"},
      {"CR LF read as DOS text", "one\r\ntwo\r\n", Reading::dos, ViewKind::dos, "one\ntwo\n"},
      {"lone CR ends lines", "one\rtwo\r\rthree", Reading::automatic, ViewKind::dos, "one\ntwo\n\nthree\n"},
      {"nothing after the end mark", "end\r\n\x1Agarbage \xC9\xCD\r\n", Reading::automatic, ViewKind::dos,
       "end\n"},
      {"end mark padded with NULs is text", "text\r\n\x1A"s + std::string(100, '\0'), Reading::automatic,
       ViewKind::dos, "text\n"},
      {"tabs every 8 columns", "a\tb\r\n12345678\tx\r\n\xB3\t\xB3", Reading::automatic, ViewKind::dos,
       "a       b\n12345678        x\n│       │\n"},
      {"tabs of plain text stay", "a\tb\n", Reading::automatic, ViewKind::plain, "a\tb\n"},
      {"control bytes as glyphs", "\x01\x07\x08x\x0C\x7F\x1B", Reading::automatic, ViewKind::dos,
       "☺•◘x♀⌂←\n"},
      {"ANSI colour, kept to its line", "\x1B[1;33;44m\xDB\xDB\x1B[0m ok\r\n\x1B[31mred\r\nstill\x1B[m\r\n",
       Reading::automatic, ViewKind::dos,
       "\x1B[0;1;33;44m██\x1B[0m ok\n\x1B[0;31mred\x1B[0m\n\x1B[0;31mstill\x1B[0m\n"},
      {"ANSI colour changes, blink, reverse, defaults",
       "\x1B[5;7;32mA\x1B[27;39;41mB\x1B[25;22;49mC\r\n", Reading::dos, ViewKind::dos,
       "\x1B[0;5;7;32mA\x1B[0;5;41mB\x1B[0mC\n"},
      {"ANSI art moves: clear and home dropped, forward as blanks",
       "\x1B[2J\x1B[1;1H\x1B[?7ha\x1B[3Cb\x1B[Cc\x1B[K\r\n", Reading::dos, ViewKind::dos, "a   b c\n"},
      {"ASCII with colour is plain text", "\x1B[2J\x1B[33mA\x1B[0m\r\n", Reading::automatic, ViewKind::plain,
       "\x1B[0;33mA\x1B[0m\r\n"},
      {"ESC that starts no sequence is its glyph", "\x1BX \x1B[12", Reading::automatic, ViewKind::plain,
       "←X ←[12"},
      {"UTF-8 text stays as it is", "Grüße ╔═╗ ☺\nzweite Zeile", Reading::automatic, ViewKind::plain,
       "Grüße ╔═╗ ☺\nzweite Zeile"},
      {"UTF-8 read as DOS text", "é\n", Reading::dos, ViewKind::dos, "├⌐\n"},
      {"UTF-8 with colour", "\x1B[32mgrün\x1B[0m\n", Reading::automatic, ViewKind::plain,
       "\x1B[0;32mgrün\x1B[0m\n"},
      {"code page 437 forced as UTF-8", "\xC9x\x01\x1A\r\n", Reading::plain, ViewKind::plain,
       "\uFFFDx☺→\r\n"},
      {"C1 controls (CSI, OSC, NEL) never reach the terminal", "a\xC2\x9B" "2Jb\xC2\x9D" "52;c;x\xC2\x85\n",
       Reading::automatic, ViewKind::plain, "a\uFFFD" "2Jb\uFFFD" "52;c;x\uFFFD\n"},
      {"overlong UTF-8 is no UTF-8", "\xC0\xAF\n", Reading::automatic, ViewKind::dos, "└»\n"},
      {"binary: an executable", "MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0\xB8\0A\0"s, Reading::automatic,
       ViewKind::binary,
       "GAME.EXE is a binary file (20 bytes), shown in hexadecimal.\n\n"
       "00000000  4D 5A 90 00 03 00 00 00  04 00 00 00 FF FF 00 00  MZ..............\n"
       "00000010  B8 00 41 00                                       ..A.\n"},
      {"binary: NULs among the bytes", "data\0\0\0\x01\x02\x03"s, Reading::automatic, ViewKind::binary,
       "GAME.EXE is a binary file (10 bytes), shown in hexadecimal.\n\n"
       "00000000  64 61 74 61 00 00 00 01  02 03                    data......\n"},
      {"binary forced as DOS text", "MZ\0\x01"s, Reading::dos, ViewKind::dos, "MZ ☺\n"},
      {"empty file", "", Reading::automatic, ViewKind::plain, ""},
  };
  for (const Case& c : cases) {
    ViewText view = view_text(c.bytes, c.reading, "GAME.EXE");
    // The cast lets a mismatch print as a plain number; c.what tells which case it was.
    EXPECT_EQ(int(view.kind), int(c.kind)) << c.what;
    EXPECT_EQ(view.text, c.text) << c.what;
  }
}

// Data full of control bytes that text has no use for is binary, wherever its first
// end mark falls; text with a few glyphs of them, or with the controls text uses, is not.
TEST(ListViewText, ManyUnusedControlBytesMakeABinaryFile) {
  std::string every_byte, noise;
  for (int b = 0; b < 256; ++b) every_byte += char(b);
  // A fixed seed gives the same noise on every run. The unsigned product wraps by definition, and
  // the byte is taken from bit 16 up because the low bits of such a generator repeat after a short
  // cycle.
  uint32_t seed = 12345;
  for (int k = 0; k < 3000; ++k) {
    seed = seed * 1103515245 + 12345;
    noise += char(seed >> 16);
  }
  std::string art;  // a few smileys and arrows in a page of DOS text
  // Every eighth line, five of the 40, holds three control bytes: 15 in 795 bytes, few enough to
  // remain text.
  for (int k = 0; k < 40; ++k) art += k % 8 == 0 ? "\x01 hello \x18\x19\r\n" : "plain DOS text line\r\n";
  // Form feed, backspace, bell and ESC are controls that text does use, so they must not count
  // towards a binary file.
  std::string print_file = "Title\r\n\fpage two: bold\b\b\b\bbold\a\r\n\x1B[1mX\x1B[0m\r\n";
  // The seven unused controls are the whole of their input and it is still text, so a high share
  // alone does not make a file binary. The noise with 1A in front shows that an early end mark
  // must not keep the bytes behind it from being looked at.
  const struct Case {
    const char* what;
    std::string bytes;
    ViewKind kind;
  } cases[] = {
      {"the bytes 00 to FF", every_byte, ViewKind::binary},
      {"random data", noise, ViewKind::binary},
      {"random data, its end mark first", "\x1A" + noise, ViewKind::binary},
      {"seven unused controls are still text", "\x01\x02\x03\x04\x05\x06\x0E", ViewKind::dos},
      {"DOS text with a few glyphs", art, ViewKind::dos},
      {"form feed, overstrike, bell, colour", print_file, ViewKind::dos},
  };
  for (const Case& c : cases) EXPECT_EQ(int(view_kind(c.bytes)), int(c.kind)) << c.what;
  // Checks that view_text comes to the same kind as view_kind; the heading and the first row of
  // the dump are enough for that.
  EXPECT_TRUE(view_text(every_byte, Reading::automatic, "ALL.BIN").text.starts_with(
      "ALL.BIN is a binary file (256 bytes), shown in hexadecimal.\n\n"
      "00000000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................\n"));
}

TEST(ListViewText, EveryByteIsOneGlyph) {
  // Every byte of code page 437 but the line ends, TAB, ESC and the end mark shows as
  // exactly one glyph, and nothing below 20h reaches the terminal raw.
  std::string all;
  // The counter is an int, as an 8-bit one would never reach 256. Five bytes are left out, so all
  // holds 251.
  for (int b = 0; b < 256; ++b)
    if (b != '\n' && b != '\r' && b != '\t' && b != 0x1A && b != 0x1B) all += char(b);
  std::string text = dos_text(all);
  // The input has no line end, so dos_text must add one. The loop below stops short of it, since
  // LF is itself below 20h.
  ASSERT_EQ(text.back(), '\n');
  // Without the cast, the bytes of UTF-8 characters would be negative where char is signed and
  // fail the comparison.
  for (size_t i = 0; i + 1 < text.size(); ++i) EXPECT_GE(uint8_t(text[i]), 0x20) << i;
  size_t glyphs = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives one per
  // character however long its encoding is.
  for (char c : text) glyphs += (uint8_t(c) & 0xC0) != 0x80;
  // The one more is the final LF: 251 glyphs and the line end make 252.
  EXPECT_EQ(glyphs, all.size() + 1);
}

// The width is in columns: the four frame characters take twelve bytes and still fit in 4. Colour
// sequences take up no column, and a line cut inside a colour is closed with a reset and continued
// with the same colour, so each screen line can be drawn by itself. With width 4, abcdef in red
// gives abcd and ef, both red.
TEST(ListPageView, ScreenLines) {
  const struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"abc\r\ndefgh\n", 4, {"abc", "defg", "h"}},
      {"abcd\n\n", 4, {"abcd", ""}},  // a full line does not make an empty one
      {"╔══╗\n║ok║", 4, {"╔══╗", "║ok║"}},
      {"a\tb", 80, {"a       b"}},
      {"\x1B[0;31mabcdef\x1B[0m\nx", 4, {"\x1B[0;31mabcd\x1B[0m", "\x1B[0;31mef\x1B[0m", "x"}},
  };
  // Whole vectors are compared, so a surplus empty line at the end fails as well.
  for (const Case& c : cases) EXPECT_EQ(screen_lines(c.text, c.width), c.lines) << c.text;
}

}  // namespace
