// The command dispatch on the test PC: the exact command tail each code gives the
// archiver, the extractor, the editor and the interpreter (recorded by fake programs in
// the current directory), how the main loop goes on, the member names that are refused,
// the commands that do not fit, the failed run's error line and the edit sequence.
#include "commands/dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "commands/compose.h"
#include "commands/run.h"
#include "platform/fronts.h"
#include "tests/support/shell_machine.h"

namespace {

namespace fs = std::filesystem;

class Dispatch : public CommandMachine {
 protected:
  void SetUp() override {
    CommandMachine::SetUp();
    for (const char* program : {"pkarc", "pkxarc", "edit", "fakecmd"}) fake(program);
    interpreter = dos_dir + "\\FAKECMD";
    dos_setenv("COMSPEC", interpreter.c_str());
    archive = shell.archive_path;
    add_entry("README.DOC");
  }

  void fake(const char* program, int status = 0) { write_fake(program, "lists", status); }
  std::string read(const char* name) { return read_file(name); }
  std::string log() { return read("log"); }
  // The text with {A} standing for the archive's name and {S} for the interpreter's.
  std::string expand(std::string text) {
    for (auto [mark, value] : {std::pair<std::string, std::string>{"{A}", archive}, {"{S}", interpreter}})
      for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
    return text;
  }
  static bool keys_left() {
    uint16_t key = 0;
    return bios_peek_key(&key) != 0;
  }
  Continuation dispatch(int code, int16_t entry = 0) {
    shell.command_code = int16_t(code);
    return dispatch_command(entry);
  }

  std::string archive, interpreter;
};

const std::string secret = "gSECRET";

// Each code's command line, with and without the password, the overwrite switch on and
// off, the extraction directory empty and set, and how the main loop goes on.
TEST_F(Dispatch, CommandLinesAndContinuations) {
  struct Case {
    int16_t code;
    std::string password, overwrite, extract_dir, keys, expected;
    Continuation next;
  } cases[] = {
      {'E', "", "e", "", "", "PKXARC -e {A}  README.DOC", back_to_window},
      {'E', "", "e", "C:\\TMP\\", "", "PKXARC -e {A} C:\\TMP\\ README.DOC", back_to_window},
      {'E', secret, "r", "C:\\TMP\\", "", "PKXARC -rgSECRET {A} C:\\TMP\\ README.DOC", back_to_window},
      {'Z', "", "e", "C:\\TMP\\", "", "PKXARC -e {A} C:\\TMP\\ *.*", back_to_window},
      {'Z', secret, "r", "", "", "PKXARC -rgSECRET {A}  *.*", back_to_window},
      {'e', "", "r", "C:\\TMP\\", "", "PKXARC -e {A} C:\\TMP\\ *.TXT", read_again},
      {'e', secret, "e", "", "", "PKXARC -egSECRET {A}  *.TXT", read_again},
      {'P', "", "e", "", "", "PKXARC -p {A} README.DOC", back_to_window},
      {'P', secret, "e", "", "", "PKXARC -pgSECRET {A} README.DOC", back_to_window},
      {'A', "", "e", "", "", "PKARC -a {A} *.TXT", read_again},
      {'A', secret, "e", "", "", "PKARC -agSECRET {A} *.TXT", read_again},
      {'M', secret, "e", "", "", "PKARC -mgSECRET {A} *.TXT", read_again},
      {'F', "", "e", "", "", "PKARC -f {A} *.TXT", read_again},
      {'U', secret, "e", "", "", "PKARC -ugSECRET {A} *.TXT", read_again},
      {'x', "", "e", "", "", "PKARC -x {A}", read_again},
      {'x', secret, "e", "", "", "PKARC -xgSECRET {A}", read_again},
      {'c', secret, "e", "", "", "PKARC -cgSECRET {A}", read_again},
      {'D', secret, "e", "", "y", "PKARC -d {A} README.DOC", read_again},  // never the password
      {'d', "", "e", "", "Y", "PKARC -d {A} *.TXT", read_again},
      {'d', secret, "e", "", "Y", "PKARC -dgSECRET {A} *.TXT", read_again},
      {'T', "", "e", "", " ", "PKXARC -t {A}", back_to_window},
      {'T', secret, "e", "", " ", "PKXARC -tgSECRET {A}", back_to_window},
      {'V', "", "e", "", "", "{S} /C PKXARC -c {A} README.DOC | list /s", back_to_window},
      {'V', secret, "e", "", "", "{S} /C PKXARC -cgSECRET {A} README.DOC | list /s", back_to_window},
      {'I', "", "e", "", "", "{S} /C PKARC -vc {A}  | list /s", back_to_window},
      {'I', secret, "e", "", "", "{S} /C PKARC -vcgSECRET {A}  | list /s", back_to_window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.code)) + " " + c.expected);
    fs::remove(host_dir / "log");
    copy_text(shell.password_option, c.password.c_str());
    copy_text(shell.extract_switch, c.overwrite.c_str());
    copy_text(shell.extract_dir, c.extract_dir.c_str());
    copy_text(shell.dialog_filespec, "*.TXT");
    pc_test_push_text(c.keys.c_str());
    EXPECT_EQ(c.next, dispatch(c.code));
    EXPECT_EQ(expand(c.expected) + "\n", log());
    EXPECT_FALSE(keys_left());
    EXPECT_EQ(0, shell.run_status);
  }
}

// README.DOC of C:\ARCS\TOOLS.ARC with extraction into C:\TMP\: E, V, I and D as a user reads them.
TEST_F(Dispatch, ToolsArchiveExample) {
  copy_text(shell.archive_path, "C:\\ARCS\\TOOLS.ARC");
  copy_text(shell.extract_dir, "C:\\TMP\\");
  dispatch('E');
  dispatch('V');
  dispatch('I');
  pc_test_push_text("Y");
  dispatch('D');
  EXPECT_EQ(expand("PKXARC -e C:\\ARCS\\TOOLS.ARC C:\\TMP\\ README.DOC\n"
                   "{S} /C PKXARC -c C:\\ARCS\\TOOLS.ARC README.DOC | list /s\n"
                   "{S} /C PKARC -vc C:\\ARCS\\TOOLS.ARC  | list /s\n"
                   "PKARC -d C:\\ARCS\\TOOLS.ARC README.DOC\n"),
            log());
}

TEST_F(Dispatch, TestWaitsForAKeyBelowTheReport) {
  pc_test_push_key(' ');
  fake("pkxarc", 2);  // its status is neither kept nor reported
  shell.run_status = 7;
  EXPECT_EQ(back_to_window, dispatch('T'));
  EXPECT_EQ(7, shell.run_status);
  EXPECT_EQ("Press any key to continue", screen_row(0));  // the fake printed nothing
  EXPECT_EQ(0x0B, screen_attr(0, 0));                     // on the command screen
  EXPECT_FALSE(keys_left());
}

TEST_F(Dispatch, AnsweringNToADeleteRunsNothingAndLeavesTheScreen) {
  put_text(5, 10, 0x1F, "WINDOW");
  for (int code : {'D', 'd'}) {
    pc_test_push_text("n");
    EXPECT_EQ(back_to_window, dispatch(code));
    EXPECT_EQ("", log());
    EXPECT_EQ("WINDOW", screen_text(5, 10, 6));  // not cleared
  }
}

// A member name that is not one plain word of a command line runs nothing; the error
// box (one key) says why. A wildcard would stand for other members, a control byte
// could end a line.
TEST_F(Dispatch, MemberNamesThatAreNotPlainAreRefused) {
  copy_text(shell.config.editor_name, "EDIT");
  struct Case {
    const char *name, *why;
  } cases[] = {
      {"C:X.TXT", "Member name has a path"},     {"DIR\\X.TXT", "Member name has a path"},
      {"DIR/X.TXT", "Member name has a path"},   {"A B.TXT", "Member name has a blank"},
      {"A|B.TXT", "Member name has | < or >"},   {"A<B", "Member name has | < or >"},
      {"A>B", "Member name has | < or >"},       {"", "Member has no name"},
      {"*.*", "Member name has a wildcard"},     {"A?.TXT", "Member name has a wildcard"},
      {"X\n*.*", "Member name has a wildcard"},     {"X\nY.TXT", "Member name has control bytes"},
      {"\x7F.TXT", "Member name has control bytes"}, {"A\tB", "Member name has control bytes"},
  };
  for (const Case& c : cases) {
    shell.last_entry = -1;
    add_entry(c.name);
    EXPECT_STREQ(c.why, name_refusal(c.name, true)) << c.name;
    for (int code : std::initializer_list<int>{'D', 'E', 'P', 'V', 322}) {
      SCOPED_TRACE(std::string(c.name) + " code " + std::to_string(code));
      pc_test_push_key(' ');
      EXPECT_EQ(back_to_window, dispatch(code));
      EXPECT_FALSE(keys_left());
    }
  }
  EXPECT_EQ("", log());
  // In a list file a blank or a pipe sign is only a character of the line.
  EXPECT_EQ(nullptr, name_refusal("A B.TXT", false));
  EXPECT_STREQ("Member name has control bytes", name_refusal("X\nY.TXT", false));
}

// The DOS command tail holds 126 characters for a program started directly, 123 for a
// line run through the interpreter; a longer text runs nothing and the error box (one
// key) says why.
TEST_F(Dispatch, CommandsLongerThanTheCommandTailAreNotRun) {
  std::string password = "g" + std::string(64, 'P');
  copy_text(shell.password_option, password.c_str());
  struct Case {
    int16_t code;
    size_t archive_length;
    bool runs;
  } cases[] = {
      {'x', 58, true},  // "-x" + 65 + " " + 58 = 126
      {'x', 59, false},
      {'I', 37, true},  // "PKARC -vc" + 65 + " " + 37 + " " + " | list /s" = 123
      {'I', 38, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.code)) + " " + std::to_string(c.archive_length));
    fs::remove(host_dir / "log");
    std::string name = "C:\\" + std::string(c.archive_length - 7, 'A') + ".ARC";
    copy_text(shell.archive_path, name.c_str());
    if (!c.runs) pc_test_push_key(' ');
    Continuation next = dispatch(c.code);
    EXPECT_FALSE(keys_left());
    if (c.runs) {
      EXPECT_NE("", log());
    } else {
      EXPECT_EQ(back_to_window, next);
      EXPECT_EQ("", log());
    }
  }
}

// Texts longer than command_line itself: nothing is written past it and nothing runs.
TEST_F(Dispatch, CommandsLongerThanTheBufferAreNotRun) {
  copy_text(shell.password_option, ("g" + std::string(64, 'P')).c_str());
  copy_text(shell.archive_path, ("C:\\" + std::string(76, 'A')).c_str());
  copy_text(shell.extract_dir, ("C:\\" + std::string(75, 'T') + "\\").c_str());
  copy_text(shell.dialog_filespec, std::string(80, 'F').c_str());
  copy_text(shell.config.editor_name, "EDIT");
  for (int code : std::initializer_list<int>{'E', 'Z', 'e', 'A', 'd', 'V', 322}) {
    SCOPED_TRACE(code);
    shell.run_status = 11;
    copy_text(shell.run_name, "KEEP");
    pc_test_push_key(' ');
    EXPECT_EQ(back_to_window, dispatch(code));
    EXPECT_FALSE(keys_left());
    EXPECT_EQ(11, shell.run_status);  // the fields after command_line are untouched
    EXPECT_STREQ("KEEP", shell.run_name);
    EXPECT_LT(std::strlen(shell.command_line), sizeof shell.command_line);
  }
  EXPECT_EQ("", log());
}

// A failed run keeps its status, shows the error line in reverse video on the line
// after the program's output, waits for a key, and the command goes on as after success.
TEST_F(Dispatch, AFailedRunIsReported) {
  fake("pkarc", 3);
  pc_test_push_key(' ');
  EXPECT_EQ(read_again, dispatch('x'));
  EXPECT_EQ(3, shell.run_status);
  EXPECT_FALSE(keys_left());
  const std::string message = "[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]";
  EXPECT_EQ(message, screen_row(1));  // a line break first, then the message
  for (int column = 0; column < int(message.size()); ++column) EXPECT_EQ(0x70, screen_attr(1, column));
  EXPECT_EQ(0x0B, screen_attr(1, int(message.size())));

  copy_text(shell.extractor_base, "NOSUCH");  // a program that cannot be started counts as failed
  pc_test_push_key(' ');
  EXPECT_EQ(back_to_window, dispatch('E'));
  EXPECT_EQ(-1, shell.run_status);
  EXPECT_EQ(message, screen_row(1));
}

TEST_F(Dispatch, EditExtractsRunsTheEditorAndMovesTheMemberBack) {
  EXPECT_EQ(back_to_window, dispatch(322));  // no editor configured: nothing at all
  EXPECT_EQ("", log());

  copy_text(shell.config.editor_name, "EDIT");
  copy_text(shell.password_option, secret.c_str());
  copy_text(shell.extract_dir, "C:\\TMP\\");  // not used: the member lands in the work directory
  EXPECT_EQ(read_again, dispatch(322));
  EXPECT_EQ(expand("PKXARC -egSECRET {A} README.DOC\nEDIT README.DOC\nPKARC -mgSECRET {A} README.DOC\n"),
            log());
  EXPECT_EQ(0, shell.run_status);
  EXPECT_EQ(shell.start_drive, dos_get_drive());

  // Only the archiver's status is reported.
  fs::remove(host_dir / "log");
  fake("edit", 9);
  fake("pkarc", 4);
  pc_test_push_key(' ');
  EXPECT_EQ(read_again, dispatch(322));
  EXPECT_EQ(4, shell.run_status);
  EXPECT_FALSE(keys_left());
}

// An editor that cannot be started leaves the member as it was: it still goes back into
// the archive, and the user is told why nothing was edited.
TEST_F(Dispatch, EditSaysWhenTheEditorCannotBeStarted) {
  copy_text(shell.config.editor_name, "NOSUCHED");
  pc_test_push_key(' ');
  EXPECT_EQ(read_again, dispatch(322));
  EXPECT_EQ(expand("PKXARC -e {A} README.DOC\nPKARC -m {A} README.DOC\n"), log());
  EXPECT_EQ(0, shell.run_status);
  EXPECT_FALSE(keys_left());
  EXPECT_EQ("Cannot start the editor NOSUCHED: not found along PATH", screen_row(0));
  EXPECT_EQ("[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]", screen_row(2));
}

// When the member could not be extracted, the editor is not started and nothing is
// moved into the archive in its place.
TEST_F(Dispatch, EditStopsWhenTheExtractionFails) {
  copy_text(shell.config.editor_name, "EDIT");
  fake("pkxarc", 1);
  pc_test_push_key(' ');
  EXPECT_EQ(read_again, dispatch(322));
  EXPECT_EQ(expand("PKXARC -e {A} README.DOC\n"), log());
  EXPECT_EQ(1, shell.run_status);
  EXPECT_FALSE(keys_left());
  EXPECT_EQ("[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]", screen_row(1));
}

// The list-file commands and the create command need the newer extractor.
TEST_F(Dispatch, ListCommandsNeedTheNewerExtractor) {
  shell.newer_extractor = false;
  shell.entry_table[0].tag = 1;
  shell.pick_table[0] = DirEntry{1, 0, "A.C"};
  for (int code : {'C', 'a', 'f', 'm', 'u', 't'}) {
    SCOPED_TRACE(char(code));
    pc_test_push_key(' ');  // the error box
    EXPECT_EQ(back_to_window, dispatch(code));
    EXPECT_FALSE(keys_left());
  }
  EXPECT_EQ("", log());
}

TEST_F(Dispatch, ListCommandsRunTheirListFiles) {
  shell.pick_table[0] = DirEntry{1, 0, "A.C"};
  for (int code : {'a', 'f', 'm', 'u'}) {
    EXPECT_EQ(read_again, dispatch(code));
  }
  EXPECT_EQ(
      expand("PKARC -a {A} @AA.AAA\nPKARC -f {A} @AA.AAA\nPKARC -m {A} @AA.AAA\nPKARC -u {A} @AA.AAA\n"),
      log());
  shell.entry_table[0].tag = 1;
  EXPECT_EQ(back_to_window, dispatch('t'));
  EXPECT_EQ("A.C\nA.C\nA.C\nA.C\nREADME.DOC\n", read("lists"));
}

TEST_F(Dispatch, NewArchiveMaskAndSwitch) {
  copy_text(shell.archive_spec, "C:\\ARCS\\TOOLS.ARC");
  shell.wildcard_mode = true;
  EXPECT_EQ(select_again, dispatch('N'));
  EXPECT_STREQ("C:\\ARCS\\TOOLS.ARC", shell.archive_spec);  // back to the file list as it was
  shell.wildcard_mode = false;
  EXPECT_EQ(select_again, dispatch('N'));
  EXPECT_STREQ("*.arc", shell.archive_spec);

  push_keys({27});
  EXPECT_EQ(back_to_window, dispatch('z'));
  pc_test_push_text("*.TXT\r");
  EXPECT_EQ(read_again, dispatch('z'));

  shell.rescan_directory = false;
  push_keys({27});
  EXPECT_EQ(back_to_window, dispatch(316));
  EXPECT_FALSE(shell.rescan_directory);
  pc_test_push_text("C:\\*.ARC\r");
  EXPECT_EQ(select_again, dispatch(316));
  EXPECT_TRUE(shell.rescan_directory);
  EXPECT_EQ("", log());

  EXPECT_EQ(back_to_window, dispatch('Q'));  // a code without a command
}

}  // namespace
