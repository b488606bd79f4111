// tovel end to end with the real companions: the archive date update seen in the
// statistics window (the archive's bytes unchanged), the help window handing its key
// to the archive window, deleting extracted copies, and running a program member
// (with the password of a garbled archive).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/e2e_shell/shell_e2e.h"

namespace {

namespace fs = std::filesystem;

struct Member {
  std::string name, bytes;
  std::string stamp;  // local time, "YYYY-MM-DD HH:MM:SS"; empty: now
};

// A small host program, stored in archives under a DOS program's name: it prints and
// records the parameters it was started with.
const char tool_script[] = "#!/bin/sh\necho \"tool ran with $*\"\nprintf '%s\\n' \"$*\" > ran.txt\n";

class ExtrasE2e : public ShellE2e {
 protected:
  void SetUp() override {
    ShellE2e::SetUp();
    use_real_companions();
  }
  // An archive made by the real pkarc with the switches ("a", or "agSECRET" for a
  // password) from members with the given file stamps.
  void pack(const std::string& archive, const std::vector<Member>& members, const std::string& switches = "a") {
    fs::path src = dir / "src";
    fs::create_directories(src);
    std::string command = "cd '" + src.string() + "' && '" + std::string(TOVEL_DOSBIN) + "/pkarc' -" + switches +
                          " '" + (dir / archive).string() + "'";
    for (const Member& m : members) {
      write_file("src/" + m.name, m.bytes);
      if (!m.stamp.empty()) touch(src / m.name, m.stamp);
      command += " " + m.name;
    }
    command += " >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    fs::remove_all(src);
  }
  static void touch(const fs::path& path, const std::string& stamp) {
    std::string command = "touch -d '" + stamp + "' '" + path.string() + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
  }
  // The row of the screen that starts with the text, or -1.
  static int row_starting(const E2eScreen& screen, const std::string& text) {
    for (int r = 0; r < screen.rows; ++r)
      if (screen.row(r).rfind(text, 0) == 0) return r;
    return -1;
  }
};

TEST_F(ExtrasE2e, DateUpdateSetsTheStampTheStatisticsShowAndLeavesTheBytes) {
  pack("TOOLS.ARC", {{"A.TXT", "aaa", "1987-05-05 14:00:00"},
                     {"B.TXT", "bbbb", "1988-12-07 09:30:02"},
                     {"C.TXT", "cc", "1988-12-07 17:01:04"}});
  touch(dir / "TOOLS.ARC", "2001-02-03 04:05:06");
  std::string bytes = read_file("TOOLS.ARC");

  E2eRun result = run({"tools.arc"}, "i<dump before>x<Ctrl-T>i<dump after>x<Esc>");
  EXPECT_EQ(0, result.status);
  ASSERT_GE(result.dumps.size(), 2u);
  const E2eScreen& before = result.dumps[0];
  const E2eScreen& after = result.dumps[1];
  EXPECT_EQ("Archive file Time=04:05:06:00 Date=02/03/01", before.text(2, 9, 43)) << before.to_string();
  EXPECT_EQ("Archive file Time=17:01:04:00 Date=12/07/88", after.text(2, 9, 43)) << after.to_string();
  EXPECT_EQ("Number of files Archived = 3", after.text(3, 9, 28));
  EXPECT_NE(std::string::npos, after.row(4).find("Unarchived = 9"));
  EXPECT_EQ("Last update made on 12/07/88", after.text(5, 9, 28));

  EXPECT_EQ(bytes, read_file("TOOLS.ARC"));  // only the stamp changed
  uint16_t handle, time, date;
  ASSERT_EQ(0, dos_open((dos_dir + "\\TOOLS.ARC").c_str(), DOS_OPEN_READ, &handle));
  ASSERT_EQ(0, dos_get_stamp(handle, &time, &date));
  dos_close(handle);
  EXPECT_EQ((17 << 11) | (1 << 5) | 2, time);
  EXPECT_EQ(((1988 - 1980) << 9) | (12 << 5) | 7, date);
}

TEST_F(ExtrasE2e, HelpThenALetterOpensTheStatistics) {
  pack("TOOLS.ARC", {{"A.TXT", "aaa", ""}, {"B.TXT", "bbb", ""}});
  E2eRun result = run({"tools.arc"}, "<F1><dump help>i<dump statistics>x<Esc>");
  EXPECT_EQ(0, result.status);
  ASSERT_GE(result.dumps.size(), 2u);
  EXPECT_TRUE(result.dumps[0].contains("[HELP WINDOW]")) << result.dumps[0].to_string();
  EXPECT_EQ("CTL-X = Add archive comment          ║O     = Toggle overwrite for extract ",
            result.dumps[0].text(1, 1, 75));
  EXPECT_TRUE(result.dumps[1].contains("[STAT WINDOW]")) << result.dumps[1].to_string();
  EXPECT_EQ("Number of files Archived = 2", result.dumps[1].text(3, 9, 28));
}

// A key pressed in the help window shows the same screen as the key pressed in the
// archive window itself.
TEST_F(ExtrasE2e, KeysFromTheHelpWindowDoWhatTheWindowDoes) {
  pack("TOOLS.ARC", {{"A.TXT", "aaa", "1990-01-01 10:00:00"}, {"B.TXT", "bbb", "1990-01-01 10:00:00"}});
  for (const char* key : {"i", "<F9>", "<Alt-D>", "g", "o", "<Space>", "<F1>", "z"}) {
    std::string keys = std::string("<Down>") + key + "<dump>";
    E2eRun direct = run({"tools.arc"}, keys);
    E2eRun helped = run({"tools.arc"}, "<F1>" + keys);
    ASSERT_FALSE(direct.dumps.empty()) << key;
    ASSERT_FALSE(helped.dumps.empty()) << key;
    const E2eScreen &a = direct.dumps[0], &b = helped.dumps[0];
    EXPECT_TRUE(a.cells == b.cells) << key << "\n" << a.to_string() << b.to_string();
    EXPECT_EQ(a.attrs, b.attrs) << key;
    EXPECT_EQ(a.cursor, b.cursor) << key;
  }
}

TEST_F(ExtrasE2e, AltDRemovesTheExtractedCopiesAndReportsTheMissingOne) {
  pack("TOOLS.ARC", {{"A.TXT", "aaa", ""}, {"B.TXT", "bbb", ""}, {"C.TXT", "ccc", ""}});
  fs::create_directories(dir / "out");
  std::string out = dos_dir + "\\OUT\\";
  E2eRun result = run({"tools.arc"}, "e<Down><Down>e<dump extracted><Alt-D><dump report>x<dump back><Esc>",
                      {"TOVELEX=" + out});
  EXPECT_EQ(0, result.status);
  ASSERT_GE(result.dumps.size(), 3u);
  const E2eScreen& report = result.dumps[1];
  EXPECT_EQ("Deleting " + out + "A.TXT", report.row(0)) << report.to_string();
  EXPECT_EQ("Deleting " + out + "B.TXT", report.row(1));
  EXPECT_EQ(" Delete was unsuccessful", report.row(2));
  EXPECT_EQ("Deleting " + out + "C.TXT", report.row(3));
  EXPECT_EQ("Press any key to continue", report.row(4));
  EXPECT_TRUE(fs::is_empty(dir / "out"));
  // The window comes back as it was, the selection on C.TXT.
  EXPECT_TRUE(result.dumps[0].cells == result.dumps[2].cells) << result.dumps[2].to_string();
  EXPECT_EQ("════════>", result.dumps[2].text(5, 1, 9));
}

TEST_F(ExtrasE2e, RunsAProgramMemberWithTheTypedParametersAndRemovesIt) {
  pack("TOOLS.ARC", {{"README.TXT", "read me\n", ""}, {"TOOL.COM", tool_script, ""}});
  E2eRun result = run({"tools.arc"}, "<Down>rone two<Enter><dump ran>x<dump back><Esc>");
  EXPECT_EQ(0, result.status);
  ASSERT_GE(result.dumps.size(), 2u);
  const E2eScreen& ran = result.dumps[0];
  int prompt = row_starting(ran, "OPTIONAL PROGRAM PRAMATERS=>one two");
  int executing = row_starting(ran, "Executing TOOL");
  int output = row_starting(ran, "tool ran with one two");
  int closing = row_starting(ran, "Press any key to continue");
  ASSERT_NE(-1, prompt) << ran.to_string();
  EXPECT_LT(prompt, executing) << ran.to_string();
  EXPECT_LT(executing, output) << ran.to_string();
  EXPECT_LT(output, closing) << ran.to_string();
  EXPECT_EQ(0x78, ran.attr(prompt, 0));
  EXPECT_EQ(0x78, ran.attr(closing, 0));
  EXPECT_EQ("one two\n", read_file("ran.txt"));
  EXPECT_FALSE(fs::exists(dir / "tool.com"));
  EXPECT_FALSE(fs::exists(dir / "TOOL.COM"));
  EXPECT_EQ("════════>", result.dumps[1].text(4, 1, 9));  // back on TOOL.COM
}

// A real DOS program cannot start on this host: R says so, the closing line still
// comes and the extracted file is removed.
TEST_F(ExtrasE2e, AProgramThatCannotStartOnThisHost) {
  struct Case {
    const char* member;
    std::string bytes;
  } cases[] = {
      {"DOSPROG.COM", std::string("\xB4\x4C\xCD\x21", 4)},  // a .COM image: no ELF, no "#!"
      {"GAME.EXE", std::string("MZ\x90\x00\x03\x00", 6)},   // an .EXE image
  };
  for (const Case& c : cases) {
    pack("TOOLS.ARC", {{c.member, c.bytes, ""}});
    E2eRun result = run({"tools.arc"}, "r<Enter><dump>x<Esc>");
    EXPECT_EQ(0, result.status);
    ASSERT_FALSE(result.dumps.empty());
    const E2eScreen& screen = result.dumps[0];
    std::string base = std::string(c.member).substr(0, std::string(c.member).find('.'));
    int executing = row_starting(screen, "Executing " + base);
    int told = row_starting(screen, std::string(c.member) + " is a DOS program; this system cannot run it");
    EXPECT_NE(-1, executing) << screen.to_string();
    EXPECT_LT(executing, told) << screen.to_string();
    EXPECT_LT(told, row_starting(screen, "Press any key to continue")) << screen.to_string();
    EXPECT_FALSE(screen.contains("[ERROR FROM PKARC")) << screen.to_string();
    std::string lower = c.member;
    for (char& ch : lower) ch = char(std::tolower(uint8_t(ch)));
    EXPECT_FALSE(fs::exists(dir / c.member) || fs::exists(dir / lower));
    fs::remove(dir / "TOOLS.ARC");
  }
}

TEST_F(ExtrasE2e, RunsAGarbledMemberWithThePasswordSet) {
  pack("LOCKED.ARC", {{"TOOL.COM", tool_script, ""}}, "agSECRET");

  E2eRun without = run({"locked.arc"}, "r<dump>x<Esc>");
  ASSERT_FALSE(without.dumps.empty());
  EXPECT_TRUE(without.dumps[0].contains("[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]"))
      << without.dumps[0].to_string();
  EXPECT_FALSE(fs::exists(dir / "ran.txt"));

  E2eRun with = run({"locked.arc"}, "gSECRET<Enter>rfine<Enter><dump>x<Esc>");
  EXPECT_EQ(0, with.status);
  ASSERT_FALSE(with.dumps.empty());
  EXPECT_NE(-1, row_starting(with.dumps[0], "tool ran with fine")) << with.dumps[0].to_string();
  EXPECT_EQ("fine\n", read_file("ran.txt"));
  EXPECT_FALSE(fs::exists(dir / "tool.com"));
}

}  // namespace
