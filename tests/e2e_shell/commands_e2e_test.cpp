// tovel's commands end to end through the headless front, with fake outside programs
// that log the command line they were given (and the list file, when they get one):
// the extract commands, the delete confirmation, the viewer pipes through the
// interpreter, the test, the edit sequence, a failed run's error line and a command
// too long to run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e_shell/shell_e2e.h"

namespace {

namespace fs = std::filesystem;

class Commands : public ShellE2e {
 protected:
  void SetUp() override {
    ShellE2e::SetUp();
    make_archive("T.ARC", {{"README.DOC", "read me\n"}, {"B.TXT", "bee\n"}, {"C.TXT", "sea\n"}});
    archive = dos_dir + "\\T.ARC";
  }
  // A fake that logs its command line, then any list file it is given ("@" + name),
  // prints the output on the screen and exits with the status.
  void recorder(const std::string& program, int status = 0, const std::string& output = "") {
    std::string log = (dir / "log").string();
    write_file("bin/" + program, "#!/bin/sh\nprintf '%s\\n' \"$CMDLINE\" >> " + log +
                                     "\nfor a in \"$@\"; do case \"$a\" in @*) cat \"${a#@}\" >> " + log +
                                     ";; esac; done\nprintf '" + output + "'\nexit " +
                                     std::to_string(status) + "\n");
    fs::permissions(dir / "bin" / program, fs::perms::owner_all);
  }
  // The text with {A} standing for the archive's DOS name.
  std::string expand(std::string text) const {
    for (size_t at; (at = text.find("{A}")) != std::string::npos;) text.replace(at, 3, archive);
    return text;
  }

  std::string archive;
};

// The window lists the members in the archive's (name) order, B.TXT first.
TEST_F(Commands, ExtractTheMemberAllAndTheTagged) {
  recorder("pkxarc");
  E2eRun result = run({"t.arc"}, "E<Alt-X><Space><Space><Ctrl-E><dump>");
  EXPECT_EQ(expand("PKXARC -e {A}  B.TXT\n"
                   "PKXARC -e {A}  *.*\n"
                   "PKXARC -e {A}  @AA.AAA\nB.TXT\nC.TXT\n"),
            log());
  const E2eScreen& screen = shown(result);
  EXPECT_EQ("════════>README.DOC", screen.text(5, 1, 19)) << screen.to_string();  // where it was
  EXPECT_FALSE(fs::exists(dir / "AA.AAA"));

  // The overwrite switch and an extraction directory.
  fs::remove(dir / "log");
  run({"t.arc"}, "O<Down>E<Alt-X>", {"TOVELEX=C:\\TMP"});
  EXPECT_EQ(expand("PKXARC -r {A} C:\\TMP\\ C.TXT\nPKXARC -r {A} C:\\TMP\\ *.*\n"), log());
}

TEST_F(Commands, DeleteAsksFirst) {
  recorder("pkarc");
  E2eRun result = run({"t.arc"}, "D<dump>n<dump>Dy<dump>");
  ASSERT_EQ(4u, result.dumps.size());
  EXPECT_TRUE(result.dumps[0].contains("[Delete B.TXT From Archive? Y or N]")) << result.dumps[0].to_string();
  EXPECT_EQ("════════>B.TXT", result.dumps[1].text(3, 1, 14)) << result.dumps[1].to_string();
  EXPECT_EQ(expand("PKARC -d {A} B.TXT\n"), log());             // only after Y
  EXPECT_EQ("════════>B.TXT", result.dumps[2].text(3, 1, 14));  // read again, first entry
}

// V and ALT-I run through the companion interpreter, which starts both ends of the pipe.
TEST_F(Commands, ViewAndCommentsThroughThePipe) {
  recorder("pkxarc", 0, "member text\\n");
  recorder("pkarc", 0, "listing\\n");
  recorder("list");
  run({"t.arc"}, "V<Alt-I><dump>");
  std::string logged = log();
  EXPECT_NE(std::string::npos, logged.find(expand("PKXARC -c {A} B.TXT\n"))) << logged;
  EXPECT_NE(std::string::npos, logged.find(expand("PKARC -vc {A}\n"))) << logged;
  size_t first = logged.find("list /s\n");
  ASSERT_NE(std::string::npos, first) << logged;
  EXPECT_NE(std::string::npos, logged.find("list /s\n", first + 1)) << logged;
}

TEST_F(Commands, TestWaitsForAKey) {
  recorder("pkxarc", 3, "testing\\n");  // its status is not reported
  E2eRun result = run({"t.arc"}, "T<dump> <dump>");
  ASSERT_EQ(3u, result.dumps.size());
  const E2eScreen& screen = result.dumps[0];
  EXPECT_EQ("testing", screen.row(0)) << screen.to_string();
  EXPECT_EQ("Press any key to continue", screen.row(1));
  EXPECT_EQ(0x0B, screen.attr(1, 0));
  EXPECT_FALSE(screen.contains("ERROR FROM PKARC"));
  EXPECT_TRUE(result.dumps[1].contains("[" + archive + "]"));  // the window again
  EXPECT_EQ(expand("PKXARC -t {A}\n"), log());
}

TEST_F(Commands, EditNeedsAnEditor) {
  recorder("pkxarc");
  recorder("pkarc");
  recorder("myed");
  E2eRun result = run({"t.arc"}, "<F8><dump>");
  EXPECT_EQ("", log());
  EXPECT_EQ("════════>B.TXT", shown(result).text(3, 1, 14)) << shown(result).to_string();

  ConfigRecord record = programs("PKARC.EXE", "PKXARC.EXE");
  std::snprintf(record.editor_name, sizeof record.editor_name, "%s", "MYED");
  configure(record);
  run({"t.arc"}, "<Down><F8>");
  EXPECT_EQ(expand("PKXARC -e {A} C.TXT\nMYED C.TXT\nPKARC -m {A} C.TXT\n"), log());
}

// The error line comes on the line after the program's output, in reverse video, and
// waits for a key before the window comes back.
TEST_F(Commands, AFailedRunShowsTheErrorLine) {
  recorder("pkxarc", 2, "pkxarc: B.TXT could not be written");
  E2eRun result = run({"t.arc"}, "E<dump> <dump>");
  ASSERT_EQ(3u, result.dumps.size());
  const E2eScreen& screen = result.dumps[0];
  const std::string message = "[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]";
  EXPECT_EQ("pkxarc: B.TXT could not be written", screen.row(0)) << screen.to_string();
  EXPECT_EQ(message, screen.row(1));
  for (int column = 0; column < int(message.size()); ++column) EXPECT_EQ(0x70, screen.attr(1, column));
  EXPECT_EQ(0x0B, screen.attr(1, int(message.size())));
  EXPECT_EQ("════════>B.TXT", result.dumps[1].text(3, 1, 14)) << result.dumps[1].to_string();
}

// A command whose text does not fit the DOS command tail is not run, and the error box
// says why.
TEST_F(Commands, ACommandTooLongIsNotRun) {
  recorder("pkxarc");
  std::string tovelex = "C:\\" + std::string(8, 'X');
  for (int k = 0; k < 7; ++k) tovelex += "\\" + std::string(8, 'X');  // 74 characters
  // -e, a password of 30, the archive, the directory and the member: 137 characters.
  E2eRun result =
      run({"t.arc"}, "G" + std::string(30, 'P') + "<Enter>E<dump> <dump>", {"TOVELEX=" + tovelex});
  ASSERT_EQ(3u, result.dumps.size());
  EXPECT_TRUE(result.dumps[0].contains("Command line too long")) << result.dumps[0].to_string();
  EXPECT_FALSE(result.dumps[1].contains("Command line too long"));
  EXPECT_EQ("", log());
}

}  // namespace
