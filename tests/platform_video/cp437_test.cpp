// Code page 437 glyphs as Unicode and UTF-8.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/cp437.h"

namespace {

TEST(VideoCp437, GlyphsAcrossTheTable) {
  const struct { uint8_t byte; char32_t code; } cases[] = {
      {0x00, U' '},     {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x10, U'\u25BA'}, {0x18, U'\u2191'},
      {0x1B, U'\u2190'}, {0x41, U'A'},     {0x7F, U'\u2302'}, {0x81, U'\u00FC'}, {0x9E, U'\u20A7'},
      {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
      {0xCD, U'\u2550'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'},
      {0xF9, U'\u2219'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uint32_t(cp437_to_unicode(c.byte)), uint32_t(c.code)) << int(c.byte);
    if (c.byte != 0) {
      EXPECT_EQ(unicode_to_cp437(c.code), c.byte);
    }
  }
  EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);  // the euro sign came later
}

TEST(VideoCp437, Utf8OfOneTwoAndThreeByteGlyphs) {
  const struct { uint8_t byte; const char* utf8; } cases[] = {
      {'A', "A"}, {0x82, "\xC3\xA9"}, {0xC9, "\xE2\x95\x94"}, {0x02, "\xE2\x98\xBB"},
  };
  for (const auto& c : cases) {
    char out[4];
    int n = utf8_encode(cp437_to_unicode(c.byte), out);
    EXPECT_EQ(std::string(out, size_t(n)), c.utf8);
  }
}

TEST(VideoCp437, Utf8DecodingTakesTheShortestFormsOnly) {
  const struct { std::string text; long code; size_t length; } cases[] = {
      {"A", 'A', 1},           {"\xC3\xA9", 0xE9, 2},   {"\xE2\x95\x94", 0x2554, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xC0\xAF", -1, 0},     // overlong '/'
      {"\xE0\x80\xAF", -1, 0}, // overlong, three bytes
      {"\xED\xA0\x80", -1, 0}, // a surrogate
      {"\xF4\x90\x80\x80", -1, 0},  // beyond U+10FFFF
      {"\xE2\x95", -1, 0},     // cut off
      {"\x95", -1, 0},          // a continuation byte alone
  };
  for (const auto& c : cases) {
    size_t pos = 0;
    EXPECT_EQ(utf8_decode(c.text, &pos), c.code) << c.text;
    EXPECT_EQ(pos, c.length) << c.text;
  }
}

// The table both ways for every byte beyond ASCII: UTF-8 and back, whole.
TEST(VideoCp437, DosTextAndUtf8BothWays) {
  std::string high;
  for (int b = 0x80; b < 0x100; ++b) high += char(b);
  std::string dos;
  EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(high), &dos), 0u);
  EXPECT_EQ(dos, high);
  EXPECT_EQ(cp437_to_utf8("M\x81LLER.TXT"), "M\xc3\xbcLLER.TXT");
  EXPECT_EQ(utf8_to_cp437("\xe2\x82\xac 5 \xff", &dos), 2u);  // the euro sign, a byte that is no UTF-8
  EXPECT_EQ(dos, "? 5 ?");
}

// Text for a host terminal: the locale's characters, control bytes visible, nothing raw.
TEST(VideoCp437, HostTextShowsControlBytesAndTheLocalesCharacters) {
  std::string before = std::setlocale(LC_CTYPE, nullptr);
  const struct { const char* locale; std::string dos; std::string host; } cases[] = {
      {"C.UTF-8", "M\x81LLER.TXT", "M\xc3\xbcLLER.TXT"},
      {"C.UTF-8", "\x1b]52;c;eHg=\x07", "\\x1B]52;c;eHg=\\x07"},
      {"C.UTF-8", std::string("a\0b\nc\x7f", 6), "a\\x00b\\x0Ac\\x7F"},
      {"C.UTF-8", "\x9b" "2J \xc9\xcd\xbb", "\xc2\xa2" "2J \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"},  // not C1: the cent sign
      {"C", "M\x81LLER \xc9", "M?LLER ?"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr) << c.locale;
    EXPECT_EQ(host_text(c.dos), c.host) << c.locale << " " << c.dos;
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
  EXPECT_EQ(dos_text_from_host("\xc3\x84\xc3\x96\xc3\x9c \xe2\x95\x94 \xe2\x82\xac"), "\x8e\x99\x9a \xc9 ?");
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(dos_text_from_host("ab \xc3\x84"), "ab ??");  // no character of the locale: one "?" a byte
  std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
