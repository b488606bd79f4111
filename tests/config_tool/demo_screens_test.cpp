// The demo screens keep the layout of the windows they imitate.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config_tool/config_tool.h"

namespace {

// The length is taken up to the first zero byte, so a line cut short fails as well as one too
// long. The next test relies on this width: it reads from a column without checking where the line
// ends.
TEST(TovelcfgDemoScreens, EveryLineIsEightyCharacters) {
  for (const DemoScreen* screen :
       {&demo_archive, &demo_stats, &demo_file_list, &demo_input, &demo_help})
    for (const auto& line : screen->lines) EXPECT_EQ(std::strlen(line), 80u) << line;
}

// Frame pieces are single code page 437 bytes, so a column is also a byte offset. A hex escape
// swallows every hex digit after it: text beginning with 0-9 or A-F right after one needs a split
// literal.
TEST(TovelcfgDemoScreens, PiecesStandWhereTheWindowsPutThem) {
  struct Case {
    const DemoScreen& screen;
    int line, column;
    std::string text;
  } cases[] = {
      {demo_archive, 0, 0, "\xDA\xC4"},
      {demo_archive, 0, 78, "\xC4\xBF"},
      {demo_archive, 1, 0, "\xB3SELECT   NAME"},
      {demo_archive, 1, 65, "COMPRESSION   \xB3"},
      {demo_archive, 2, 0, "\xB3" + std::string(78, '-') + "\xB3"},
      {demo_archive, 3, 1, "========>"},
      {demo_archive, 4, 1, "         "},
      {demo_archive, 9, 0, "\xC0[\x18\x19 Pgup-dnHomeEnd^Home^End(ESC=EXIT F1=HELP F2=CDIR F8=EDIT F9=SORT F10=DOS)]\xD9"},
      {demo_stats, 0, 33, "[STAT WINDOW]"},
      {demo_stats, 3, 0, "\xB3\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1Number of files Archived ="},
      {demo_stats, 3, 71, "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB3"},
      {demo_stats, 6, 26, "[Press any Key to Continue]"},
      {demo_stats, 7, 1, "         MENU.BAT"},
      {demo_stats, 9, 1, "[\x18\x19"},
      {demo_file_list, 0, 0, "\xDA\xC4[FILE LIST]\xC4\xC4\xBF\xC4"},
      {demo_file_list, 0, 79, "\xBF"},
      {demo_file_list, 1, 0, "\xB3 BACKUP.ARC   \xB3"},
      {demo_file_list, 1, 79, "\xB3"},
      {demo_file_list, 2, 15, "\xB3---"},
      {demo_file_list, 5, 15, "\xB3 "},
      {demo_file_list, 9, 0, "\xC0\xC4\xC4[ESC=EXIT]\xC4\xC4\xD9 F1=HELP         F3=VIEW F4=DELETE F5=STATS F6=SORT F10=DOS     "},
      {demo_input, 3, 1, "========>"},
      {demo_input, 5, 0, "\xB3\xDA\xC4"},
      {demo_input, 5, 23, "[ENTER ARCHIVE FILE MASK BELOW:]"},
      {demo_input, 5, 76, "\xBF  \xB3"},
      {demo_input, 6, 0, "\xB3\xB3*.* "},
      {demo_input, 7, 75, " \xB3  \xB3"},
      {demo_input, 8, 1, "\xC0\xC4"},
      {demo_input, 8, 28, "[PRESS ESC TO CANCEL]"},
      {demo_input, 8, 76, "\xD9  \xB3"},
      {demo_help, 0, 33, "[HELP WINDOW]"},
      {demo_help, 1, 37, " |O"},
      {demo_help, 4, 37, "*|A"},
      {demo_help, 8, 38, "|"},
      {demo_help, 9, 4, "\xC4[ESC | ENTER to exit help or any listed key to perform that function]\xC4"},
  };
  // Exactly as many bytes as the expected text has are compared, so column plus length must stay
  // within 80: the corner at column 78 takes two bytes, 78 and 79.
  for (const Case& c : cases)
    EXPECT_EQ(std::string(c.screen.lines[c.line] + c.column, c.text.size()), c.text)
        << "line " << c.line << " column " << c.column;
}

}  // namespace
