// tovel started from a host shell with a host path: long names, blanks, "..", "./x",
// an absolute path, a pattern in a long-named directory and a directory deeper than
// DOS reaches each open what they name, and a deep directory is worked in through a
// drive of its own, by tovel and by the companions it starts; long names typed in the
// dialogs reach their directories too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e_shell/shell_e2e.h"

namespace {

namespace fs = std::filesystem;

class HostPaths : public ShellE2e {
 protected:
  void SetUp() override {
    ShellE2e::SetUp();
    fs::create_directories(dir / "Long Directory Name" / "sub");
    fs::create_directories(dir / "arc");
    fs::create_directories(dir / "My.Dir");
    fs::create_directories(dir / deep);
    // Through DOS a new file gets an 8.3 name: long names are given afterwards.
    make_named("Long Directory Name/my-old-archive.arc", "OLD.TXT");
    make_named("Blank Name.arc", "BLANK.TXT");
    make_named("arc/x.arc", "X.TXT");
    make_named("My.Dir/dotted.arc", "DOTTED.TXT");
    make_named("Long Directory Name/sub/inner.arc", "INNER.TXT");
    make_named(deep + "/deep.arc", "DEEP.TXT");
  }
  // An archive of one member at a host path, whatever its name.
  void make_named(const std::string& path, const std::string& member) {
    make_archive("new.arc", {{member, "member " + member}});
    fs::rename(dir / "new.arc", dir / path);
  }
  // About 100 characters of directories below the test directory.
  std::string deep = [] {
    std::string path;
    for (char k = 'a'; path.size() < 100; ++k) path += (path.empty() ? "" : "/") + std::string("deepdir") + k;
    return path;
  }();
};

TEST_F(HostPaths, EachArgumentOpensWhatItNames) {
  struct Case {
    std::string argument;
    fs::path cwd;
    std::string archive;  // the archive window's title, or
    std::string spec;     // the pattern the file list shows
    std::string listed;   // and a name in the list
  };
  fs::path long_dir = dir / "Long Directory Name";
  std::string long_dos = dos_dir + "\\LONGDI~1";
  const Case cases[] = {
      {"my-old-archive.arc", long_dir, long_dos + "\\MY-OLD~1.ARC", "", ""},
      {"../Blank Name.arc", long_dir, dos_dir + "\\BLANKN~1.ARC", "", ""},
      {"..", long_dir, "", dos_dir + "\\*.ARC", "BLANKN~1.ARC"},
      {"../arc", long_dir, "", dos_dir + "\\ARC\\*.ARC", "X.ARC"},
      {"./sub", long_dir, "", long_dos + "\\SUB\\*.ARC", "INNER.ARC"},
      {"../My.Dir", long_dir, "", dos_dir + "\\MY.DIR\\*.ARC", "DOTTED.ARC"},  // a dot in a directory's name
      {(long_dir / "my-old-archive.arc").string(), dir, long_dos + "\\MY-OLD~1.ARC", "", ""},
      {"Long Directory Name/*.arc", dir, "", long_dos + "\\*.ARC", "MY-OLD~1.ARC"},
      {(dir / deep / "deep.arc").string(), dir, "D:\\DEEP.ARC", "", ""},
      {"", dir / deep, "", "D:\\*.ARC", "DEEP.ARC"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    if (!c.argument.empty()) args.push_back(c.argument);
    E2eRun result = run(args, "<dump><Esc>", {}, c.cwd);
    const E2eScreen& screen = shown(result);
    EXPECT_EQ(0, result.status) << c.argument << "\n" << result.output;
    if (!c.archive.empty()) {
      EXPECT_TRUE(screen.contains("[" + c.archive + "]")) << c.argument << "\n" << screen.to_string();
      EXPECT_TRUE(screen.contains("TXT")) << c.argument << "\n" << screen.to_string();  // its member
      continue;
    }
    EXPECT_TRUE(screen.contains("Files found matching filespec:")) << c.argument << "\n" << screen.to_string();
    EXPECT_NE(std::string::npos, screen.row(16).find(c.spec)) << c.argument << "\n" << screen.to_string();
    EXPECT_TRUE(screen.contains(" " + c.listed + " ")) << c.argument << "\n" << screen.to_string();
  }
}

// In a directory too deep for DOS tovel starts on a drive rooted there: the environment
// screen shows it, and the extractor it starts works on that drive too.
TEST_F(HostPaths, DeepDirectoryIsWorkedInThroughItsOwnDrive) {
  use_real_companions();
  E2eRun result = run({"*.arc"}, "<dump><Esc>", {}, dir / deep);
  const E2eScreen& screen = shown(result);
  EXPECT_EQ("D:\\", screen.text(18, 17 + 29, 3)) << screen.to_string();  // the start directory, centred
  EXPECT_NE(std::string::npos, screen.row(16).find("D:\\*.ARC")) << screen.to_string();

  result = run({"deep.arc"}, "E<dump><Esc>", {}, dir / deep);
  EXPECT_EQ(0, result.status) << result.output;
  EXPECT_TRUE(shown(result).contains("[D:\\DEEP.ARC]")) << shown(result).to_string();
  EXPECT_EQ("member DEEP.TXT", read_file(deep + "/deep.txt"));  // DEEP.TXT, the selected member
}

// Long names typed in full in the dialogs reach their directories, and the command
// lines composed from them reach the companions.
TEST_F(HostPaths, LongNamesTypedInDialogs) {
  use_real_companions();
  fs::create_directories(dir / "Other Folder");
  E2eRun result = run({"Long Directory Name/my-old-archive.arc"},
                      "<Alt-P>Other Folder\\<Enter>E"                      // OLD.TXT into it
                      "<F2>Long Directory Name\\sub\\*.arc<Enter><dump listed>"
                      "<Enter>T<dump tested> <Esc><Esc>");  // the window, then the list
  EXPECT_EQ(0, result.status) << result.output;
  EXPECT_EQ("member OLD.TXT", read_file("Other Folder/old.txt"));
  ASSERT_EQ(3u, result.dumps.size()) << result.output;
  EXPECT_NE(std::string::npos, result.dumps[0].row(16).find(dos_dir + "\\LONGDI~1\\SUB\\*.ARC"))
      << result.dumps[0].to_string();
  EXPECT_TRUE(result.dumps[1].contains("No errors detected.")) << result.dumps[1].to_string();
  EXPECT_TRUE(result.dumps[1].contains("Testing archive " + dos_dir + "\\LONGDI~1\\SUB\\INNER.ARC"))
      << result.dumps[1].to_string();
}

// A long file name typed in full in the Add dialog reaches the archiver as its alias.
TEST_F(HostPaths, LongFileNameTypedInTheAddDialog) {
  use_real_companions();
  write_file("Other Folder/my notes.text", "notes\n");
  E2eRun result = run({"Long Directory Name/my-old-archive.arc"},
                      "AOther Folder\\my notes.text<Enter><dump added><Esc>");
  EXPECT_EQ(0, result.status) << result.output;
  ASSERT_FALSE(result.dumps.empty()) << result.output;
  EXPECT_TRUE(result.dumps[0].contains("MYNOTE~1.TEX")) << result.dumps[0].to_string();
  EXPECT_FALSE(result.dumps[0].contains("[ERROR FROM PKARC")) << result.dumps[0].to_string();
}

}  // namespace
