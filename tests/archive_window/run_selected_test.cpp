// Running a program member: the extractor's command tail (with the password), the
// parameters typed, the program started from the work drive's current directory only
// and deleted afterwards, the drive put back, and the members that are not run at all.
// The extractor is a fake on PATH that logs its command line and directory and writes
// the member as a small script that logs how it was started.
#include "archive_window/run_selected.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/archive_window/screen_at_key.h"
#include "tests/support/shell_machine.h"

namespace {

namespace fs = std::filesystem;

class RunSelected : public ShellMachine {
 protected:
  void SetUp() override {
    ShellMachine::SetUp();
    log_path = host_dir / "log";
    // FAKE_STATUS: the extractor's exit status; FAKE_WRITE=no: nothing extracted.
    // The member it writes is a script that logs its command line and directory.
    std::string log_to = " >> '" + log_path.string() + "'\n";
    write_file("member", "#!/bin/sh\nprintf 'run %s in %s\\n' \"$CMDLINE\" \"$(pwd)\"" + log_to);
    script("bin/pkxarc",
           "printf 'extract %s\\n' \"$CMDLINE\"" + log_to +
           "printf 'extract in %s\\n' \"$(pwd)\"" + log_to +
           "for member; do :; done\n"
           "if [ \"$FAKE_WRITE\" != no ] && [ -z \"$FAKE_STATUS\" ]; then\n"
           "  /bin/cp '" + (host_dir / "member").string() + "' \"$member\"\n"
           "  /bin/chmod +x \"$member\"\n"
           "fi\n"
           "exit ${FAKE_STATUS:-0}\n");
    use_path("bin");
    copy_text(shell.run_name, "GAME.EXE");
  }
  void TearDown() override {
    unsetenv("TOVEL_DRIVES");
    ShellMachine::TearDown();
  }
  // An executable shell script at a path under the test directory.
  void script(const std::string& name, const std::string& body) {
    write_file(name, "#!/bin/sh\n" + body);
    fs::permissions(host_dir / name, fs::perms::owner_all);
  }
  // The DOS PATH: one directory under the test directory.
  void use_path(const std::string& name) {
    char dos[dos_path_size];
    ASSERT_EQ(0, dos_path_from_host((host_dir / name).c_str(), dos, sizeof dos));
    dos_setenv("PATH", dos);
  }
  std::string log() {
    std::ifstream in(log_path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs the member with the keys; returns what went to the console.
  std::string run(const std::string& keys) {
    testing::internal::CaptureStdout();
    screens = screens_at_keys(host_dir / "dump", keys, [] { run_selected(); });
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  fs::path log_path;
  std::vector<DumpedScreen> screens;
};

TEST_F(RunSelected, ExtractsRunsWithTheParametersAndDeletes) {
  std::string console = run("<dump>abc  d<Enter><dump>x");
  std::string archive = dos_dir + "\\TEST.ARC";
  EXPECT_EQ("extract PKXARC -e " + archive + " GAME.EXE\n"
            "extract in " + host_dir.string() + "\n"
            "run .\\GAME.EXE abc  d in " + host_dir.string() + "\n",
            log());
  EXPECT_EQ(0, shell.run_status);
  EXPECT_FALSE(fs::exists(host_dir / "GAME.EXE"));
  EXPECT_NE(std::string::npos, console.find("\r\nExecuting GAME\r\n\r\n")) << console;
  // Without a screen for the console the cursor stays at the top left, where the
  // prompt and then the closing line stand.
  ASSERT_EQ(2u, screens.size());
  EXPECT_EQ("OPTIONAL PROGRAM PRAMATERS=>", screens[0].row(0));
  EXPECT_EQ(0x78, screens[0].attr(0, 0));
  EXPECT_EQ("Press any key to continue", screens[1].text(0, 0, 25));
  EXPECT_EQ(0x78, screens[1].attr(0, 0));
}

TEST_F(RunSelected, PasswordGoesWithTheExtractionAndEscStillRuns) {
  copy_text(shell.password_option, "gSECRET");
  copy_text(shell.run_name, "tool.com");  // the extension is upper-cased for the test
  run("-v<Esc>x");
  EXPECT_EQ("extract PKXARC -egSECRET " + dos_dir + "\\TEST.ARC tool.com\n"
            "extract in " + host_dir.string() + "\n"
            "run .\\tool.COM -v in " + host_dir.string() + "\n",
            log());
  EXPECT_FALSE(fs::exists(host_dir / "tool.com"));
}

TEST_F(RunSelected, MembersThatAreNotRun) {
  for (const char* name : {"README.DOC", "GAME", ".EXE", "GAME.", "GAME.C", "GAME.CO", "GAME.XE", "GAME.EX",
                           "GAME.EXEC", "C:GAME.EXE", "SUB\\GAME.EXE", "SUB/GAME.EXE", "A B.EXE", "A|B.EXE"}) {
    copy_text(shell.run_name, name);
    shell.run_status = 7;
    run("");  // no key is read either
    EXPECT_EQ("", log()) << name;
    EXPECT_EQ(7, shell.run_status) << name;
  }
}

TEST_F(RunSelected, FailedExtractionRunsNothing) {
  write_file("GAME.EXE", "the user's own file");
  dos_setenv("FAKE_STATUS", "3");
  run("x");  // the key of the error line
  dos_setenv("FAKE_STATUS", nullptr);
  EXPECT_EQ(3, shell.run_status);
  EXPECT_EQ(std::string::npos, log().find("run ")) << log();
  EXPECT_TRUE(fs::exists(host_dir / "GAME.EXE"));  // not deleted
}

TEST_F(RunSelected, OnlyTheCurrentDirectoryIsSearchedForTheProgram) {
  script("bin/game", "echo \"path program\" >> '" + log_path.string() + "'\n");
  script("bin/GAME.EXE", "echo \"path program\" >> '" + log_path.string() + "'\n");
  dos_setenv("FAKE_WRITE", "no");
  std::string console = run("<Enter>x");
  dos_setenv("FAKE_WRITE", nullptr);
  EXPECT_EQ(std::string::npos, log().find("path program")) << log();
  EXPECT_NE(std::string::npos, console.find("Executing GAME")) << console;  // the closing steps still come
}

TEST_F(RunSelected, WorkDriveIsCurrentForTheRunsAndTheStartDriveAfter) {
  fs::create_directories(host_dir / "work");
  setenv("TOVEL_DRIVES", ("D=" + (host_dir / "work").string()).c_str(), 1);
  dos_start_plain();
  use_path("bin");
  ASSERT_EQ(1, dos_drive_exists(3));
  shell.start_drive = dos_get_drive();
  shell.work_drive = 3;
  // A GAME.COM already there is started instead of the extracted GAME.EXE.
  script("work/GAME.COM", "echo \"com in $(pwd)\" >> '" + log_path.string() + "'\n");
  run("p<Enter>x");
  std::string work = (host_dir / "work").string();
  EXPECT_EQ("extract PKXARC -e " + dos_dir + "\\TEST.ARC GAME.EXE\n"
            "extract in " + work + "\n"
            "com in " + work + "\n",
            log());
  EXPECT_FALSE(fs::exists(host_dir / "work" / "GAME.EXE"));
  EXPECT_TRUE(fs::exists(host_dir / "work" / "GAME.COM"));
  EXPECT_EQ(shell.start_drive, dos_get_drive());
}

// The name is tried bare, then with .COM, then with .EXE: a program GAME without
// extension in the directory starts before GAME.COM and the extracted GAME.EXE.
TEST_F(RunSelected, BareNameIsTriedBeforeComAndExe) {
  script("GAME", "echo \"bare $CMDLINE\" >> '" + log_path.string() + "'\n");
  script("GAME.COM", "echo \"com $CMDLINE\" >> '" + log_path.string() + "'\n");
  run("-x<Enter>x");
  EXPECT_NE(std::string::npos, log().find("bare .\\GAME. -x\n")) << log();
  EXPECT_EQ(std::string::npos, log().find("com ")) << log();
  EXPECT_EQ(std::string::npos, log().find("run ")) << log();
  EXPECT_FALSE(fs::exists(host_dir / "GAME.EXE"));
}

}  // namespace
