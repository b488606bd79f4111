// tovel end to end with the real viewer: DOS text shown through list and less on the
// PC screen, as the frame's own cells (C9h, CDh, BBh ...) and the ANSI colours, for a
// member viewed with V (pkxarc -c ... | list /s) and for a file that is no archive
// (list FILE).
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "tests/e2e_shell/shell_e2e.h"

namespace {

// A read-me as DOS made them: a frame, CR LF, ANSI colour, the end mark, and bytes
// after it that no viewer shows.
const std::string readme =
    "\xC9\xCD\xCD\xBB\r\n"
    "\xBA Hi\xBA\r\n"
    "\xC8\xCD\xCD\xBC\r\n"
    "\x1B[1;33;44m\xDB\xDB\x1B[0m art\r\n"
    "\x1A" "after the end";

// less has drawn the whole short file once its prompt says the end is in view.
const std::string settle = "<wait (END)>";

// The real list and less, in a UTF-8 locale, without the user's less options.
class ViewerE2e : public ShellE2e {
 protected:
  E2eRun view(const std::vector<std::string>& args, const std::string& keys) {
    use_real_companions();
    return run(args, keys, {"PAGER=less", "LESS=", "LC_ALL=C.UTF-8"});
  }
};

// Checks the frame and the coloured blocks on a screen the viewer shows.
void expect_readme(const E2eScreen& screen) {
  int r, c;
  ASSERT_TRUE(screen.find("╔══╗", &r, &c)) << screen.to_string();
  EXPECT_EQ(screen.text(r + 1, c, 5), "║ Hi║");
  EXPECT_EQ(screen.text(r + 2, c, 4), "╚══╝");
  const uint8_t top[] = {0xC9, 0xCD, 0xCD, 0xBB};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(unicode_to_cp437(screen.cells[size_t(r)][size_t(c + k)]), top[k]);
  EXPECT_EQ(screen.text(r + 3, c, 6), "██ art");
  EXPECT_EQ(screen.attr(r + 3, c), 0x1E);  // bright yellow on blue
  EXPECT_EQ(screen.attr(r + 3, c + 1), 0x1E);
  EXPECT_NE(screen.attr(r + 3, c + 3), 0x1E);
  EXPECT_FALSE(screen.contains("after the end"));
}

TEST_F(ViewerE2e, MembersShowAsDosTextAndAnsiArt) {
  const std::string art =
      "\x1B[2J\x1B[1;1H\x1B[0;1;31;42m\xB0\xB1\xB2\x1B[0m\x1B[5C\x1B[36m\xDC\xDF\x1B[0m\r\n\x1A"
      "SAUCE00 record after the end mark";
  make_archive("ART.ARC", {{"FRAME.TXT", readme}, {"PICTURE.ANS", art}});
  // One run for each member: the viewer's keys go to the first child of a run only.
  E2eRun result = view({"art.arc"}, "V<child>" + settle + "<dump frame>q</child>");
  expect_readme(shown(result));

  result = view({"art.arc"}, "<Down>V<child>" + settle + "<dump art>q</child>");

  const E2eScreen& screen = shown(result);
  int r, c;
  ASSERT_TRUE(screen.find("░▒▓     ▄▀", &r, &c)) << screen.to_string();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(screen.attr(r, c + k), 0x2C) << k;  // bright red on green
  EXPECT_EQ(screen.attr(r, c + 8) & 0x0F, 0x03);                           // cyan
  EXPECT_EQ(screen.attr(r, c + 9) & 0x0F, 0x03);
  EXPECT_FALSE(screen.contains("SAUCE00"));
}

// Random bytes are no text: the viewer shows them in hexadecimal, not as a few lines of
// glyphs cut at the first 1Ah.
TEST_F(ViewerE2e, RandomDataShowsInHexadecimal) {
  std::string noise = "\x1A\x05";  // no archive header after the mark
  uint32_t seed = 7;
  for (int k = 0; k < 2000; ++k) {
    seed = seed * 1103515245 + 12345;
    noise += char(seed >> 16);
  }
  write_file("NOISE.ARC", noise);
  // The dump is longer than a page: less shows no (END), but the heading's line.
  E2eRun result = view({"noise.arc"}, "v<child><wait shown in hexadecimal.><dump viewer>q</child>");
  const E2eScreen& viewer = shown(result);
  EXPECT_TRUE(viewer.contains("is a binary file (2002 bytes), shown in hexadecimal.")) << viewer.to_string();
  EXPECT_TRUE(viewer.contains("00000000  1A 05 ")) << viewer.to_string();
}

TEST_F(ViewerE2e, FileThatIsNoArchiveShowsAsDosText) {
  write_file("README.ARC", readme);
  E2eRun result = view({"readme.arc"}, "v<child>" + settle + "<dump viewer>q</child>");
  EXPECT_EQ(1, result.status);
  expect_readme(shown(result));
}

// A garbled member viewed without the password: the extractor's failure comes down the
// pipe after the data, so the pager shows why it is empty and what to do; E says the
// same on the screen.
TEST_F(ViewerE2e, GarbledMemberWithoutThePasswordSaysWhy) {
  std::string text;
  for (int k = 0; k < 200; ++k) text += "line " + std::to_string(k % 7) + " of a squeezable note\r\n";
  make_archive("G.ARC", {{"NOTE.TXT", text}}, "agSECRET");
  const std::string why = "give its password)";  // the line is wrapped before it
  E2eRun result = view({"g.arc"}, "V<child>" + settle + "<dump viewer>q</child>");
  const E2eScreen& viewer = shown(result);
  EXPECT_TRUE(viewer.contains("pkxarc: NOTE.TXT: compressed data is damaged")) << viewer.to_string();
  EXPECT_TRUE(viewer.contains("(or t")) << viewer.to_string();
  EXPECT_TRUE(viewer.contains(why)) << viewer.to_string();

  result = view({"g.arc"}, "E<dump extracted><Esc>");
  EXPECT_TRUE(shown(result).contains(why)) << shown(result).to_string();
  EXPECT_FALSE(std::filesystem::exists(dir / "note.txt"));
}

}  // namespace
