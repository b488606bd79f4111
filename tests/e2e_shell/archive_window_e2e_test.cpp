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

// The help opened in the create dialog's file list has a saved screen of its own, so
// the dialog puts back the archive window, not the list the help was opened over.
TEST_F(ArchiveWindowE2e, HelpInsideTheCreateDialogLeavesNoStaleWindow) {
  make_members(5);
  write_file("P.TXT", "picked\n");
  E2eRun result = run({"t.arc"},
                      "<Down><Down><dump before>C<dump dialog>NEWB.ARC<Enter>a<Enter><Enter>"
                      "<Home><Ctrl-End>*.TXT<Enter><dump pick><F1><dump help><Esc><Space><Esc><dump after><Esc>");
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_EQ(6u, result.dumps.size()) << result.output;
  EXPECT_TRUE(result.dumps[2].contains("P.TXT")) << result.dumps[2].to_string();
  EXPECT_TRUE(result.dumps[3].contains("[HELP WINDOW]")) << result.dumps[3].to_string();
  const E2eScreen& after = result.dumps[4];
  for (int row = 0; row < 25; ++row) EXPECT_EQ(result.dumps[0].row(row), after.row(row)) << row;
  EXPECT_EQ(marker, after.text(5, 1, 9)) << after.to_string();
  EXPECT_NE(std::string::npos, log().find("-a NEWB.ARC @")) << log();
}

// D clears the tags before it asks; answered with N, the window shows the rows as the
// tag words are now, so what looks tagged is what Ctrl-E extracts.
TEST_F(ArchiveWindowE2e, TagsClearedByADeclinedDeleteAreNotShown) {
  make_members(5);
  E2eRun result = run({"t.arc"}, "<Space><Space><dump tagged>D<dump asked>N<dump after><Esc>");
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_EQ(4u, result.dumps.size()) << result.output;
  EXPECT_EQ(role(8), result.dumps[0].attr(3, 10)) << result.dumps[0].to_string();
  EXPECT_TRUE(result.dumps[1].contains("Delete M02.TXT From Archive? Y or N")) << result.dumps[1].to_string();
  const E2eScreen& after = result.dumps[2];
  for (int row : {3, 4}) EXPECT_EQ(role(0), after.attr(row, 10)) << row << after.to_string();
  EXPECT_EQ(marker, after.text(5, 1, 9));
  EXPECT_EQ("", log());
}

// An archive path of 77 characters: the window's title keeps the path's end between
// the corners, and the statistics title keeps it inside the panel (columns 9 to 70).
TEST_F(ArchiveWindowE2e, LongArchivePathIsCutToFitItsTitles) {
  // Directories of up to eight letters under the test directory, so that
  // C:\...\ABCDEFGH.ARC has 77 characters.
  std::string sub, dos_path = dos_dir;
  for (int rest = 77 - int(dos_dir.size()) - 13; rest > 0;) {
    int take = rest >= 11 ? 9 : rest <= 9 ? rest : 5;  // a backslash and 1 to 8 letters
    std::string name(size_t(take - 1), char('A' + sub.size() % 26));
    sub += (sub.empty() ? "" : "/") + name;
    dos_path += "\\" + name;
    rest -= take;
  }
  dos_path += "\\ABCDEFGH.ARC";
  ASSERT_EQ(77u, dos_path.size()) << dos_path;
  std::filesystem::create_directories(dir / sub);
  make_archive(sub + "/ABCDEFGH.ARC", {{"A.TXT", "alpha\n"}});
  E2eRun result = run({"abcdefgh.arc"}, "<dump window>I<dump statistics><Esc><Esc>", {}, dir / sub);
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_EQ(3u, result.dumps.size()) << result.output;

  const E2eScreen& window = result.dumps[0];
  std::string title = "[..." + dos_path.substr(dos_path.size() - 73) + "]";
  EXPECT_EQ("┌" + title + "┐", window.row(0)) << window.to_string();
  EXPECT_TRUE(window.row(24).find("[↑↓ Pgup-dn") != std::string::npos) << window.row(24);

  const E2eScreen& statistics = result.dumps[1];
  EXPECT_EQ("Statistics for Archive file ..." + dos_path.substr(dos_path.size() - 31),
            statistics.text(1, 9, 62)) << statistics.to_string();
  EXPECT_EQ("▒", statistics.text(1, 71, 1));
  EXPECT_EQ("│", statistics.text(1, 79, 1));
}

// More members than the table holds (a table of 10 keeps 9): the separator and the
// statistics say that the first 9 of 30 are shown and where the limit is raised.
TEST_F(ArchiveWindowE2e, MembersPastTheTableAreCountedAndTold) {
  ConfigRecord record = config_defaults();
  record.files_per_archive = 10;
  configure(record);
  make_members(30);
  E2eRun result = run({"t.arc"}, "<dump window>I<dump statistics><Esc><Esc>");
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_EQ(3u, result.dumps.size()) << result.output;
  const E2eScreen& window = result.dumps[0];
  std::string note = "[First 9 of 30 shown: tovelcfg raises the limit]";
  EXPECT_EQ(note + "╡", window.text(2, 79 - int(note.size()), int(note.size()) + 1)) << window.to_string();
  EXPECT_EQ(role(1), window.attr(2, 40));
  EXPECT_EQ("M08.TXT", window.text(11, 10, 7));
  EXPECT_EQ(std::string(78, ' '), window.text(12, 1, 78));

  const E2eScreen& statistics = result.dumps[1];
  EXPECT_EQ("Number of files Archived = 9 of 30", statistics.text(3, 9, 34)) << statistics.to_string();
  EXPECT_EQ("Only the first 9 are listed: tovelcfg raises the limit", statistics.text(6, 9, 54));
}

}  // namespace
