// The list files on the test PC: what run_archiver_list and run_extract_tagged write
// (the directory line, the picked or tagged names in order), what the program is
// given, that the file is gone afterwards, and the runs that do not happen.
#include "commands/list_runs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fronts.h"
#include "tests/support/shell_machine.h"

namespace {

namespace fs = std::filesystem;

class ListRuns : public CommandMachine {
 protected:
  void SetUp() override {
    CommandMachine::SetUp();
    fake("pkarc");
    fake("pkxarc");
  }
  // A program that logs its CMDLINE, then the content of the list file it was given.
  void fake(const char* program, int status = 0) { write_fake(program, "log", status); }
  std::string log() { return read_file("log"); }
  void pick(std::initializer_list<std::pair<const char*, bool>> chosen) {
    int k = 0;
    for (auto [name, tagged] : chosen) {
      picks[k] = DirEntry{};
      picks[k].tagged = tagged;
      copy_text(picks[k].name, name);
      ++k;
    }
  }
  bool list_file_exists() { return fs::exists(host_dir / "AA.AAA"); }
  static bool keys_left() {
    uint16_t key = 0;
    return bios_peek_key(&key) != 0;
  }
};

// The directory line comes from the dialog's drive and directory, without the last
// backslash; only the picked files follow, in table order.
TEST_F(ListRuns, ArchiverListFiles) {
  struct Case {
    const char *drive, *directory, *password;
    char letter;
    const char* expected;
  } cases[] = {
      {"C", "\\SRC\\", "", 'a', "PKARC -a TEST.ARC @AA.AAA\n@C:\\SRC\nMAIN.C\nUTIL.C\n"},
      {"", "", "gPW", 'f', "PKARC -fgPW TEST.ARC @AA.AAA\nMAIN.C\nUTIL.C\n"},
      {"C", "\\", "", 'm', "PKARC -m TEST.ARC @AA.AAA\n@C:\nMAIN.C\nUTIL.C\n"},
      {"", "\\SRC\\", "", 'u', "PKARC -u TEST.ARC @AA.AAA\n@\\SRC\nMAIN.C\nUTIL.C\n"},
  };
  pick({{"<SUB>", false}, {"MAIN.C", true}, {"OTHER.C", false}, {"UTIL.C", true}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    fs::remove(host_dir / "log");
    copy_text(shell.dialog_drive, c.drive);
    copy_text(shell.dialog_dir, c.directory);
    copy_text(shell.password_option, c.password);
    EXPECT_EQ(0, run_archiver_list(c.letter, "TEST.ARC"));
    EXPECT_EQ(c.expected, log());
    EXPECT_FALSE(list_file_exists());
  }
}

TEST_F(ListRuns, NothingPickedRunsNothing) {
  pick({{"MAIN.C", false}, {"", true}, {"AFTER.C", true}});  // the empty name ends the table
  shell.run_status = 5;
  EXPECT_EQ(5, run_archiver_list('a', "TEST.ARC"));
  EXPECT_EQ("", log());
  EXPECT_FALSE(list_file_exists());
}

TEST_F(ListRuns, AFailedArchiverRunIsReported) {
  fake("pkarc", 2);
  pick({{"MAIN.C", true}});
  pc_test_push_key(' ');
  EXPECT_EQ(2, run_archiver_list('a', "TEST.ARC"));
  EXPECT_EQ("[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]", screen_row(1));
  EXPECT_EQ(0x70, screen_attr(1, 0));
  EXPECT_FALSE(list_file_exists());
}

// A file the user has under the reserved name is neither used nor touched.
TEST_F(ListRuns, ATakenListFileNameIsPassedOver) {
  write_file("AA.AAA", "mine");
  pick({{"MAIN.C", true}});
  EXPECT_EQ(0, run_archiver_list('a', "TEST.ARC"));
  EXPECT_EQ("PKARC -a TEST.ARC @AA.AAB\nMAIN.C\n", log());
  std::ifstream in(host_dir / "AA.AAA");
  EXPECT_EQ("mine", std::string(std::istreambuf_iterator<char>(in), {}));
  EXPECT_FALSE(fs::exists(host_dir / "AA.AAB"));
}

TEST_F(ListRuns, TaggedMembersInTableOrder) {
  copy_text(shell.archive_path, "C:\\ARCS\\TOOLS.ARC");
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"}) add_entry(name);
  for (int k : {3, 0, 4}) shell.entry_table[k].tag = 1;
  struct Case {
    const char *overwrite, *password, *extract_dir, *expected;
  } cases[] = {
      {"r", "", "C:\\TMP\\", "PKXARC -r C:\\ARCS\\TOOLS.ARC C:\\TMP\\ @AA.AAA\nA.TXT\nD.TXT\nE.TXT\n"},
      {"e", "gPW", "", "PKXARC -egPW C:\\ARCS\\TOOLS.ARC  @AA.AAA\nA.TXT\nD.TXT\nE.TXT\n"},
  };
  for (const Case& c : cases) {
    fs::remove(host_dir / "log");
    copy_text(shell.extract_switch, c.overwrite);
    copy_text(shell.password_option, c.password);
    copy_text(shell.extract_dir, c.extract_dir);
    run_extract_tagged();
    EXPECT_EQ(c.expected, log());
    EXPECT_FALSE(list_file_exists());
  }
}

TEST_F(ListRuns, NothingTaggedRunsNothing) {
  add_entry("A.TXT");
  shell.entry_table[1].tag = 1;  // past last_entry: not a member
  put_text(0, 0, 0x1F, "WINDOW");
  run_extract_tagged();
  EXPECT_EQ("", log());
  EXPECT_FALSE(list_file_exists());
  EXPECT_EQ("WINDOW", screen_text(0, 0, 6));  // the screen was not cleared
}

// A tagged name that is no plain file name never reaches the list: a wildcard would
// stand for every member, a line feed would make two lines of it. The error box (one
// key) tells the first one; the others are extracted.
TEST_F(ListRuns, NamesThatAreNotPlainStayOutOfTheList) {
  copy_text(shell.archive_path, "T.ARC");
  for (const char* name : {"*.*", "A.TXT", "X\n*.*", "B?.TXT", "C.TXT"}) add_entry(name).tag = 1;
  pc_test_push_key(' ');
  run_extract_tagged();
  EXPECT_FALSE(keys_left());
  EXPECT_EQ("PKXARC -e T.ARC  @AA.AAA\nA.TXT\nC.TXT\n", log());

  fs::remove(host_dir / "log");
  shell.last_entry = -1;
  add_entry("*.*").tag = 1;
  pc_test_push_key(' ');
  run_extract_tagged();
  EXPECT_EQ("", log());  // nothing left to extract
  EXPECT_FALSE(list_file_exists());

  pick({{"MAIN.C", true}, {"*.C", true}});
  pc_test_push_key(' ');
  EXPECT_EQ(0, run_archiver_list('a', "T.ARC"));
  EXPECT_EQ("PKARC -a T.ARC @AA.AAA\nMAIN.C\n", log());
}

// A list file that cannot be made is told on the command screen with its reason and
// the error line, as a failed run is; nothing runs.
TEST_F(ListRuns, AListFileThatCannotBeMadeIsTold) {
  add_entry("A.TXT").tag = 1;
  pick({{"MAIN.C", true}});
  fs::create_directories(host_dir / "GONE");
  ASSERT_EQ(0, dos_chdir("GONE"));
  fs::remove(host_dir / "GONE");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    pc_test_push_key(' ');
    if (pass == 0)
      run_extract_tagged();
    else
      EXPECT_EQ(1, run_archiver_list('a', "T.ARC"));
    EXPECT_FALSE(keys_left());
    EXPECT_EQ("Cannot write the list file AA.AAA: the current directory no longer exists.", screen_row(0));
    EXPECT_EQ("[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]", screen_row(2));  // as below a program's lines
  }
  EXPECT_EQ("", log());
}

// The error line starts on a new line wherever the program left the cursor.
TEST_F(ListRuns, ErrorLineBelowTheOutput) {
  clear_screen(0x0B);
  con_printf("pkarc: something failed");
  pc_test_push_key(' ');
  report_run_error();
  EXPECT_EQ("pkarc: something failed", screen_row(0));
  EXPECT_EQ("[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]", screen_row(1));
  EXPECT_EQ(0x70, screen_attr(1, 43));
  EXPECT_EQ(0x0B, screen_attr(1, 44));
  EXPECT_EQ(0x0B, screen_attr(0, 0));
}

}  // namespace
