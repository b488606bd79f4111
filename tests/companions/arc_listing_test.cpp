// The texts of a listing's line, put together by hand, read as printf writes them:
// numbers right-aligned ("%8u", "%4d", "%04X"), names and methods left-aligned and
// padded ("%-8s"), dates "%2d %s %02d" and times "%02d:%02d".
#include "companions/arc/arc_dos.h"

#include <gtest/gtest.h>

namespace {

TEST(ArcListing, NumbersAsPrintfWritesThem) {
  struct Case {
    uint64_t value;
    size_t width;
    char fill;
    bool hex;
    const char* text;
  } cases[] = {
      {0, 8, ' ', false, "       0"},       {12345, 8, ' ', false, "   12345"},
      {4294967295u, 8, ' ', false, "4294967295"}, {100, 4, ' ', false, " 100"},
      {0xBEEF, 4, '0', true, "BEEF"},        {0x1A, 4, '0', true, "001A"},
      {0, 4, '0', true, "0000"},             {7, 2, '0', false, "07"},
      {31, 2, ' ', false, "31"},             {5, 2, ' ', false, " 5"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    arc_append_number(out, c.value, c.width, c.fill, c.hex);
    EXPECT_EQ(out, std::string("x") + c.text) << c.text;
  }
}

TEST(ArcListing, PaddedTextsAndShownNames) {
  std::string out;
  arc_append_padded(out, "stored", 8);
  arc_append_padded(out, "distilled", 8);
  EXPECT_EQ(out, "stored  distilled");
  out.clear();
  arc_append_blanks(out, 40);
  EXPECT_EQ(out, std::string(40, ' '));
  struct Case {
    const char* dos;
    const char* shown;
  } cases[] = {
      {"A.TXT", "A.TXT       "},
      {"ABCDEFGH.TXT", "ABCDEFGH.TXT"},
      {"DOCS\\LONGNAME.TXT", "DOCS\\LONGNAME.TXT"},
      {"A\x01.TXT", "A\\x01.TXT   "},  // a control byte shows as four columns
  };
  for (const Case& c : cases) {
    out = "> ";
    arc_append_shown(out, c.dos, 12);
    EXPECT_EQ(out, std::string("> ") + c.shown) << c.dos;
    EXPECT_EQ(arc_shown(c.dos, 12), c.shown) << c.dos;
  }
}

TEST(ArcListing, DatesAndTimes) {
  struct Case {
    uint16_t date, time;
    const char* date_text;
    const char* time_text;
  } cases[] = {
      {(8 << 9) | (12 << 5) | 22, (13 << 11) | (5 << 5), "22 Dec 88", "13:05"},
      {(0 << 9) | (1 << 5) | 1, 0, " 1 Jan 80", "00:00"},
      {(127 << 9) | (13 << 5) | 31, (31 << 11) | (63 << 5), "31 ??? 07", "31:63"},
      {0, (9 << 11) | (7 << 5), " 0 ??? 80", "09:07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arc_date_text(c.date), c.date_text);
    EXPECT_EQ(arc_time_text(c.time), c.time_text);
  }
}

}  // namespace
