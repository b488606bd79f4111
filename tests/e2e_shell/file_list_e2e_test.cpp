// tovel started on a pattern: the environment screen with the file list beside it,
// walking into a subdirectory and back, picking an archive and coming back to it,
// shelling out to DOS, and creating an archive with F7 from files picked in the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e_shell/shell_e2e.h"

namespace {

namespace fs = std::filesystem;

class FileListE2e : public ShellE2e {
 protected:
  // Archives in the folder and in a subdirectory; the listing sorted (the default
  // configuration says Y).
  void make_archives() {
    configure(programs("PKARC.EXE", "PKXARC.EXE"));
    make_archive("ONE.ARC", {{"A.TXT", "alpha\n"}});
    make_archive("TWO.ARC", {{"B.TXT", "beta\n"}, {"C.TXT", "gamma\n"}});
    fs::create_directories(dir / "sub");
    make_archive("sub/THREE.ARC", {{"D.TXT", "delta\n"}});
  }
  // The name on row r of the file list (columns 1 to 14, without the blank of an
  // untagged file).
  static std::string entry(const E2eScreen& screen, int r) {
    std::string text = screen.text(r, 1, 14);
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    return text.rfind(' ', 0) == 0 ? text.substr(1) : text;
  }
};

TEST_F(FileListE2e, PickAnArchiveWalkDirectoriesAndComeBack) {
  make_archives();
  E2eRun result = run({"*.arc"},
                      "<dump list><Down><Down><Enter><dump sub><Enter><dump back>"
                      "<Down><Down><Down><Down><Enter><dump archive><Esc><dump again><Esc>");
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_EQ(6u, result.dumps.size()) << result.output;

  // The environment screen beside the list: <..>, the subdirectories, the archives.
  const E2eScreen& list = result.dumps[0];
  EXPECT_TRUE(list.contains("[CURRENT TOVEL ENVIRONMENT]")) << list.to_string();
  EXPECT_EQ("┌─[FILE LIST]──┐", list.text(0, 0, 16));
  EXPECT_EQ("<..>", entry(list, 1));
  EXPECT_EQ("<BIN>", entry(list, 2));
  EXPECT_EQ("<SUB>", entry(list, 3));
  EXPECT_EQ("ONE.ARC", entry(list, 4));
  EXPECT_EQ("TWO.ARC", entry(list, 5));
  EXPECT_EQ(0x79, list.attr(1, 2));  // the bar in the inverse of 0x1F
  EXPECT_EQ(0x1F, list.attr(2, 2));
  EXPECT_EQ("hidden", list.cursor);
  std::string spec = dos_dir + "\\*.ARC";
  EXPECT_EQ(spec, list.text(16, 17 + int(62 - spec.size()) / 2, int(spec.size())));

  // Into SUB: its archive, and the specification line follows.
  const E2eScreen& sub = result.dumps[1];
  EXPECT_EQ("<..>", entry(sub, 1)) << sub.to_string();
  EXPECT_EQ("THREE.ARC", entry(sub, 2));
  EXPECT_EQ("", entry(sub, 3));
  EXPECT_TRUE(sub.contains(dos_dir + "\\SUB\\*.ARC"));

  const E2eScreen& back = result.dumps[2];
  EXPECT_EQ("TWO.ARC", entry(back, 5)) << back.to_string();
  EXPECT_TRUE(back.contains(spec));

  // TWO.ARC in the archive window, and after Esc back in the list on the first row.
  const E2eScreen& archive = result.dumps[3];
  EXPECT_TRUE(archive.contains("B.TXT")) << archive.to_string();
  EXPECT_TRUE(archive.contains("C.TXT"));
  const E2eScreen& again = result.dumps[4];
  EXPECT_EQ("TWO.ARC", entry(again, 1)) << again.to_string();
  EXPECT_EQ(0x79, again.attr(1, 2));
  EXPECT_EQ("", entry(again, 2));
}

TEST_F(FileListE2e, DosShellAndViewerGiveTheListBack) {
  make_archives();
  write_file("NOTES.ARC", "not an archive\n");
  E2eRun result = run({"*.arc"},
                      "<Down><Down><Down><dump before><F10><child><wait " + dos_dir + "<gt>><dump shell>exit<Enter></child>"
                      "<dump after><F3><dump viewed><Esc>");
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_EQ(5u, result.dumps.size()) << result.output;
  EXPECT_EQ(0x0B, result.dumps[1].attr(24, 79)) << result.dumps[1].to_string();
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(result.dumps[0].row(row), result.dumps[2].row(row)) << row;
    EXPECT_EQ(result.dumps[0].row(row), result.dumps[3].row(row)) << row;
  }
  EXPECT_EQ("hidden", result.dumps[2].cursor);
  EXPECT_EQ(0x79, result.dumps[3].attr(4, 2));
  EXPECT_EQ("list " + dos_dir + "\\NOTES.ARC\n", log());  // the fake viewer's command line
}

TEST_F(FileListE2e, CreateAnArchiveWithF7FromPickedFiles) {
  use_real_companions();
  make_archives();
  write_file("P.TXT", "picked\n");
  write_file("Q.TXT", "also picked\n");
  write_file("R.TXT", "left out\n");
  E2eRun result = run({"*.arc"},
                      "<F7><dump create>NEW.ARC<Enter>x<Enter>qa<Enter><Enter>"
                      "*.TXT<Enter><dump pick><Space><Space><Esc><dump created><Esc>");
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_GE(result.dumps.size(), 4u) << result.output;
  EXPECT_TRUE(result.dumps[0].contains("[ENTER DRIVE:PATHNAME OF NEW ARC FILE TO BE CREATED BELOW:]"))
      << result.dumps[0].to_string();
  const E2eScreen& pick = result.dumps[1];
  EXPECT_EQ("P.TXT", entry(pick, 1)) << pick.to_string();
  EXPECT_EQ("Q.TXT", entry(pick, 2));
  EXPECT_EQ("R.TXT", entry(pick, 3));
  EXPECT_EQ(0x28, pick.attr(5, 5));  // the picking colour
  EXPECT_TRUE(pick.contains(" F1=HELP         F3=VIEW F4=DELETE F5=STATS F6=SORT F10=DOS"));

  // The new archive is listed and holds the two picked files.
  const E2eScreen& created = result.dumps[2];
  EXPECT_EQ("NEW.ARC", entry(created, 4)) << created.to_string();
  ASSERT_TRUE(fs::exists(dir / "NEW.ARC"));
  std::string bytes = read_file("NEW.ARC");
  EXPECT_NE(std::string::npos, bytes.find("P.TXT"));
  EXPECT_NE(std::string::npos, bytes.find("Q.TXT"));
  EXPECT_EQ(std::string::npos, bytes.find("R.TXT"));
}

TEST_F(FileListE2e, EscLeaves) {
  make_archives();
  E2eRun result = run({"*.arc"}, "<Esc>");
  EXPECT_EQ(0, result.status) << result.output;
}

// F4 on a file that cannot be deleted: the error box says so and the file stays listed.
TEST_F(FileListE2e, F4OnAReadOnlyFileSaysItWasNotDeleted) {
  write_file("KEEP.TXT", "keep\n");
  fs::permissions(dir / "KEEP.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  E2eRun result = run({"*.txt"}, "<dump before><F4>Y<dump refused><Esc><dump after><Esc>");
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_EQ(4u, result.dumps.size()) << result.output;
  EXPECT_EQ("KEEP.TXT", entry(result.dumps[0], 1)) << result.dumps[0].to_string();
  EXPECT_TRUE(result.dumps[1].contains("FILE COULD NOT BE DELETED")) << result.dumps[1].to_string();
  for (int row = 0; row < 25; ++row) EXPECT_EQ(result.dumps[0].row(row), result.dumps[2].row(row)) << row;
  EXPECT_TRUE(fs::exists(dir / "KEEP.TXT"));
}

}  // namespace
