// The file-list dialog: the typed specification completed into its four parts, the
// extraction directory edited as it stands under P, and the bottom rows put back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_window/file_list_dialog.h"
#include "platform/bios.h"
#include "shell/shell_state.h"
#include "tests/support/shell_machine.h"
#include "text/text.h"

namespace {

class FileListDialog : public ShellMachine {
 protected:
  // Queues the keys before the dialog is called, so each test must also push an ending key. The
  // cast keeps characters above 127 from turning into negative key values.
  static void type(const std::string& text) {
    for (char ch : text) push_keys({uint8_t(ch)});
  }
  // Bars keep empty parts visible: *.doc has neither drive nor directory and gives ||*|DOC.
  static std::string parts() {
    return std::string(shell.dialog_drive) + "|" + shell.dialog_dir + "|" + shell.dialog_name +
           "|" + shell.dialog_ext;
  }
};

// A last component without an extension can go either way: C:\WORK becomes a directory and gets
// *.*, while C:\A\B stays a name and gets only .*.
TEST_F(FileListDialog, CompletesTheSpecification) {
  struct Case {
    const char *typed, *spec, *parts;
  } cases[] = {
      {"C:\\WORK", "C:\\WORK\\*.*", "C|\\WORK\\|*|*"},
      {"*.doc", "*.DOC", "||*|DOC"},
      {"README", "README.*", "||README|*"},
      {"C:\\A\\B", "C:\\A\\B.*", "C|\\A\\|B|*"},
      {"C:\\A\\", "C:\\A\\*.*", "C|\\A\\|*|*"},
      {"d:\\x.y\\f?.t*", "D:\\X.Y\\F?.T*", "D|\\X.Y\\|F?|T*"},
  };
  for (const Case& c : cases) {
    // The field opens with the text of the previous call, so without this the next case would
    // start from the last result.
    shell.dialog_filespec[0] = '\0';
    type(c.typed);
    push_keys({key_enter});
    EXPECT_EQ(key_enter, file_list_dialog('A')) << c.typed;
    EXPECT_STREQ(c.spec, shell.dialog_filespec) << c.typed;
    EXPECT_EQ(c.parts, parts()) << c.typed;
  }
}

TEST_F(FileListDialog, KeepsTheTextBetweenCallsAndCompletesOnAnyKey) {
  copy_text(shell.dialog_filespec, "C:\\WORK\\*.TXT");
  push_keys({key_end, key_backspace, key_esc});  // the field shows the last text to edit
  EXPECT_EQ(key_esc, file_list_dialog('D'));
  EXPECT_STREQ("C:\\WORK\\*.TX", shell.dialog_filespec);  // completed all the same
  // Emptied: the parts of the previous split are used again.
  push_keys({key_ctrl_end, key_f1});
  EXPECT_EQ(key_f1, file_list_dialog('E'));
  // Rebuilt from C, \WORK\, * and TX, which the Esc call left in the shell's state.
  EXPECT_STREQ("C:\\WORK\\*.TX", shell.dialog_filespec);
}

TEST_F(FileListDialog, PathEditsTheExtractionDirectoryAsItStands) {
  // Lower case on purpose: the other actions turn the specification into capitals, but under P the
  // path keeps its case and gains no wildcard or closing backslash.
  copy_text(shell.extract_dir, "c:\\out\\");
  copy_text(shell.dialog_filespec, "*.TXT");
  push_keys({key_enter});
  EXPECT_EQ(key_enter, file_list_dialog('P'));
  EXPECT_STREQ("c:\\out\\", shell.extract_dir);
  EXPECT_STREQ("*.TXT", shell.dialog_filespec);  // untouched
  push_keys({key_end});
  type("sub");
  push_keys({key_enter});
  file_list_dialog('P');
  EXPECT_STREQ("c:\\out\\sub", shell.extract_dir);
}

TEST_F(FileListDialog, PutsTheBottomRowsBack) {
  // Each row gets its own letter, a to y, so a row put back in the wrong place shows up.
  for (int row = 0; row < 25; ++row) put_text(int16_t(row), 0, 0x4E, std::string(80, char('a' + row)).c_str());
  std::vector<std::string> before;
  for (int row = 0; row < 25; ++row) before.push_back(screen_row(row));
  type("*.ARC");
  push_keys({key_enter});
  file_list_dialog('U');
  for (int row = 0; row < 25; ++row) EXPECT_EQ(before[row], screen_row(row)) << row;
  EXPECT_EQ(0x4E, screen_attr(23, 20));
  uint16_t key;
  // Zero means the queue is empty: the dialog took the Enter and left nothing for its caller.
  EXPECT_EQ(0, bios_peek_key(&key));
}

}  // namespace
