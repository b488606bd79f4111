// The archive window in the built tovel, on an archive made by the real pkarc: the
// layout, the marker, tags in the bar colour, paging, and the DOS shell key coming back
// to the same window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "shell/config_record.h"
#include "tests/e2e_shell/shell_e2e.h"

namespace {

const std::string marker = "════════>";

class ArchiveWindowE2e : public ShellE2e {
 protected:
  // An archive of count members M00.TXT, M01.TXT, ... of a few bytes each.
  void make_members(int count) {
    std::vector<std::pair<std::string, std::string>> members;
    for (int k = 0; k < count; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "M%02d.TXT", k);
      members.push_back({name, "member " + std::to_string(k) + "\n"});
    }
    make_archive("T.ARC", members);
  }
  static uint8_t role(int r) { return uint8_t(default_colour_words[r]); }
};

TEST_F(ArchiveWindowE2e, LayoutMarkerTagsAndPaging) {
  make_members(30);
  E2eRun result = run({"t.arc"}, "<dump first><Down><Space><Space><dump tagged><PgDn><dump paged><Esc>");
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_EQ(4u, result.dumps.size());

  const E2eScreen& first = result.dumps[0];
  EXPECT_NE(std::string::npos, first.row(0).find("[" + dos_dir + "\\T.ARC]")) << first.to_string();
  EXPECT_EQ("│SELECT   NAME               SIZE      DATE      TIME    LENGTH  COMPRESSION   │",
            first.row(1));
  EXPECT_EQ("╞" + [] { std::string s; for (int i = 0; i < 78; ++i) s += "═"; return s; }() + "╡",
            first.row(2));
  EXPECT_EQ(marker + "M00.TXT", first.text(3, 1, 16));
  EXPECT_EQ(role(8), first.attr(3, 1));
  EXPECT_EQ("M20.TXT", first.text(23, 10, 7));
  EXPECT_NE(std::string::npos,
            first.row(24).find("[↑↓ Pgup-dnHomeEnd^Home^End(ESC=EXIT F1=HELP F2=CDIR F8=EDIT F9=SORT F10=DOS)]"))
      << first.row(24);
  EXPECT_EQ("hidden", first.cursor);

  // Entries 1 and 2 tagged; the marker on entry 3.
  const E2eScreen& tagged = result.dumps[1];
  EXPECT_EQ(marker, tagged.text(6, 1, 9));
  for (int row : {4, 5}) {
    EXPECT_EQ(role(8), tagged.attr(row, 10)) << row;
    EXPECT_EQ(role(8), tagged.attr(row, 72)) << row;
    EXPECT_EQ(role(0), tagged.attr(row, 1)) << row;
  }
  EXPECT_EQ(role(0), tagged.attr(3, 10));
  EXPECT_EQ(role(0), tagged.attr(6, 10));

  // The second page: entries 21 to 29, the rest blank.
  const E2eScreen& paged = result.dumps[2];
  EXPECT_EQ(marker + "M21.TXT", paged.text(3, 1, 16)) << paged.to_string();
  EXPECT_EQ("M29.TXT", paged.text(11, 10, 7));
  EXPECT_EQ(std::string(78, ' '), paged.text(12, 1, 78));
}

TEST_F(ArchiveWindowE2e, DosShellComesBackToTheSameWindow) {
  make_members(5);
  E2eRun result = run({"t.arc"}, "<Down><Down><dump before><F10><child><wait " + dos_dir +
                                      "<gt>><dump shell>exit<Enter></child><dump after><Esc>");
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_EQ(4u, result.dumps.size()) << result.output;
  const E2eScreen& in_shell = result.dumps[1];
  EXPECT_TRUE(in_shell.contains("ENTER 'EXIT' TO RETURN TO TOVEL")) << in_shell.to_string();
  EXPECT_EQ(uint8_t(default_colour_words[2]), in_shell.attr(24, 79));
  EXPECT_EQ("underline", in_shell.cursor);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(result.dumps[0].row(row), result.dumps[2].row(row)) << row;
  EXPECT_EQ(marker, result.dumps[2].text(5, 1, 9));
  EXPECT_EQ("hidden", result.dumps[2].cursor);
}

TEST_F(ArchiveWindowE2e, EmptyArchiveStillLetsTheUserLeave) {
  write_file("E.ARC", std::string("\x1a\x00", 2));
  E2eRun result = run({"e.arc"}, "<dump><Esc>");
  EXPECT_EQ(0, result.status) << result.output;
  EXPECT_EQ("NO FILES IN ARCHIVE MATCHING MASK", shown(result).text(3, 10, 33)) << shown(result).to_string();
}

}  // namespace
