// The prompt dialogs: what each stores in the shell's state for the keys typed, and
// that each puts back exactly the screen it covered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_window/prompts.h"
#include "file_list/file_list.h"
#include "platform/bios.h"
#include "shell/shell_state.h"
#include "tests/archive_window/screen_at_key.h"
#include "tests/support/shell_machine.h"
#include "text/text.h"

namespace {

class Prompts : public ShellMachine {
 protected:
  void SetUp() override {
    ShellMachine::SetUp();
    copy_text(shell.default_name, "*");
    copy_text(shell.default_ext, "ARC");
    // A screen to cover: every cell distinct enough to see what was put back.
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column)
        put_char(int16_t(row), int16_t(column), int16_t(0x10 + row % 7),
                 uint8_t('!' + (row * 80 + column) % 90));
    before = screen();
  }
  static std::vector<std::string> screen() {
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row) {
      std::string cells;
      for (int column = 0; column < 80; ++column) {
        cells += char(cell(row, column)[0]);
        cells += char(cell(row, column)[1]);
      }
      rows.push_back(cells);
    }
    return rows;
  }
  void expect_screen_back() {
    std::vector<std::string> now = screen();
    for (int row = 0; row < 25; ++row) EXPECT_EQ(before[row], now[row]) << "row " << row;
  }
  static void type(const std::string& text) {
    for (char ch : text) push_keys({uint8_t(ch)});
  }
  static void expect_all_keys_used() {
    uint16_t key;
    EXPECT_EQ(0, bios_peek_key(&key)) << "keys left over";
  }

  std::vector<std::string> before;
};

TEST_F(Prompts, SwitchPromptCompletesTheSpecification) {
  struct Case {
    const char *typed, *spec;
  } cases[] = {
      {"C:\\WORK", "C:\\WORK\\*.ARC"}, {"C:\\A\\B", "C:\\A\\B.ARC"}, {"D:", "D:*.ARC"},
      {"x.arc", "X.ARC"},             {"c:\\a\\*.zip", "C:\\A\\*.ZIP"},
  };
  for (const Case& c : cases) {
    type(c.typed);
    push_keys({key_enter});
    EXPECT_TRUE(switch_prompt()) << c.typed;
    EXPECT_STREQ(c.spec, shell.archive_spec) << c.typed;
    expect_screen_back();
  }
  EXPECT_STREQ("C", shell.dialog_drive);
  EXPECT_STREQ("\\A\\", shell.dialog_dir);

  // Esc, another ending key, or Enter on nothing: the specification stays.
  for (int key : {int(key_esc), int(key_f1), int(key_enter)}) {
    if (key != key_enter) type("E:\\NEW");
    push_keys({key});
    EXPECT_FALSE(switch_prompt()) << key;
    EXPECT_STREQ("C:\\A\\*.ZIP", shell.archive_spec);
  }
  expect_screen_back();
  expect_all_keys_used();
}

TEST_F(Prompts, MaskPrompt) {
  struct Case {
    const char *typed, *mask;
  } cases[] = {
      {"*.DOC", "????????.DOC"}, {"A*", "A???????.   "}, {"*.*", "????????.???"}, {"x.c", "X       .C  "},
  };
  for (const Case& c : cases) {
    shell.entry_mask[0] = '\0';
    push_keys({key_ctrl_end});
    type(c.typed);
    push_keys({key_enter});
    EXPECT_TRUE(mask_prompt()) << c.typed;
    EXPECT_STREQ(c.mask, shell.entry_mask) << c.typed;
  }
  // An empty mask is offered as *.* to edit.
  shell.entry_mask[0] = '\0';
  push_keys({key_enter});
  EXPECT_TRUE(mask_prompt());
  EXPECT_STREQ("????????.???", shell.entry_mask);
  // Esc puts the mask back, empty or not.
  shell.entry_mask[0] = '\0';
  type("Z");
  push_keys({key_esc});
  EXPECT_FALSE(mask_prompt());
  EXPECT_STREQ("", shell.entry_mask);
  copy_text(shell.entry_mask, "????????.DOC");
  type("Z");
  push_keys({key_up});
  EXPECT_FALSE(mask_prompt());
  EXPECT_STREQ("????????.DOC", shell.entry_mask);
  expect_screen_back();
  expect_all_keys_used();
}

TEST_F(Prompts, PasswordPrompt) {
  // 63 characters are taken; a 64th is refused by the field.
  std::string password;
  for (int k = 0; k < 64; ++k) password += char('!' + k);
  type(password);
  push_keys({key_enter});
  EXPECT_TRUE(password_prompt());
  EXPECT_EQ(password.substr(0, 63), shell.password_text);
  EXPECT_EQ("g" + password.substr(0, 63), shell.password_option);
  expect_screen_back();

  // Enter on nothing, Esc and other ending keys all leave no password.
  for (int key : {int(key_enter), int(key_esc), int(key_f1)}) {
    copy_text(shell.password_text, "old");
    copy_text(shell.password_option, "gold");
    if (key != key_enter) type("new");
    push_keys({key});
    EXPECT_EQ(key == key_enter, password_prompt()) << key;
    EXPECT_STREQ("", shell.password_text) << key;
    EXPECT_STREQ("", shell.password_option) << key;
  }
  expect_screen_back();
  expect_all_keys_used();
}

TEST_F(Prompts, YesNoPromptWaitsForYOrN) {
  push_keys({'x', key_esc, key_enter, 'y'});
  EXPECT_FALSE(yes_no_prompt("DELETE THE FILES?"));
  push_keys({'N'});
  EXPECT_TRUE(yes_no_prompt("DELETE THE FILES?"));
  push_keys({'Y'});
  EXPECT_FALSE(yes_no_prompt(std::string(80, 'Q').c_str()));  // a title too long is left out
  expect_screen_back();
  expect_all_keys_used();
}

TEST_F(Prompts, FirstLetterPrompt) {
  for (const char* name : {"ALPHA", "BETA", "DELTA"}) add_entry(name);
  struct Case {
    int key;
    int16_t index;
  } cases[] = {{'C', 1}, {'c', 1}, {'A', 0}, {'D', 2}, {'0', 0}, {'Z', 2}, {key_esc, -1}};
  for (const Case& c : cases) {
    push_keys({c.key});
    EXPECT_EQ(c.index, first_letter_prompt()) << c.key;
  }
  expect_screen_back();
  expect_all_keys_used();
}

TEST_F(Prompts, CreateArchiveDialogAsksUntilAOrM) {
  copy_text(shell.password_option, "gold");
  // Esc at the name, then at the question: nothing happens, the password stays.
  push_keys({key_esc});
  create_archive_dialog();
  EXPECT_STREQ("gold", shell.password_option);
  type("NEW.ARC");
  push_keys({key_enter, key_esc});
  create_archive_dialog();
  EXPECT_STREQ("gold", shell.password_option);
  expect_screen_back();

  // x (and nothing at all) bring the error box, which takes one key, and the question
  // again; then m, a password, and Esc in the file-list dialog.
  type("NEW.ARC");
  push_keys({key_enter, 'x', key_enter, 'q', key_enter, 'q', 'M', key_enter});
  type("secret");
  push_keys({key_enter, key_esc});
  create_archive_dialog();
  EXPECT_STREQ("gold", shell.password_option);  // the current archive's password is back
  expect_screen_back();
  expect_all_keys_used();
}

TEST_F(Prompts, FileListPickTagsInThePickTable) {
  write_file("A.TXT", "x");
  write_file("B.TXT", "x");
  write_file("C.DOC", "x");
  copy_text(shell.config.sort_flag, "Y");
  push_keys({key_esc});
  EXPECT_FALSE(file_list_pick('a'));

  shell.dialog_filespec[0] = '\0';
  type(dos_dir + "\\*.TXT");
  push_keys({key_enter, key_down, ' ', key_esc});
  EXPECT_TRUE(file_list_pick('a'));
  EXPECT_STREQ("A.TXT", shell.pick_table[0].name);
  EXPECT_EQ(0, shell.pick_table[0].tagged);
  EXPECT_STREQ("B.TXT", shell.pick_table[1].name);
  EXPECT_EQ(1, shell.pick_table[1].tagged);
  EXPECT_EQ('\0', shell.pick_table[2].name[0]);
  EXPECT_EQ(dos_dir + "\\", std::string(shell.dialog_drive) + ":" + shell.dialog_dir);
  expect_screen_back();
  expect_all_keys_used();
}

}  // namespace

namespace {

// The windows as the user sees them: title, footer, field, shadow; the password as
// stars only.
TEST_F(Prompts, WindowsAsShown) {
  auto screens = screens_at_keys(host_dir / "dump", "C:<dump><Esc>", [] { switch_prompt(); });
  ASSERT_EQ(1u, screens.size());
  const DumpedScreen& switching = screens[0];
  EXPECT_NE(std::string::npos, switching.row(5).find("[ENTER DRIVE:\\PATH\\SPEC TO SWITCH TO:]"));
  EXPECT_NE(std::string::npos, switching.row(8).find("[PRESS ESC TO CANCEL]"));
  EXPECT_EQ("==>C:", switching.text(6, 2, 5));
  EXPECT_EQ(0x0E, switching.attr(6, 2));
  EXPECT_EQ(0x07, switching.attr(9, 3));   // the shadow under the window
  EXPECT_EQ(0x07, switching.attr(6, 78));  // and right of it

  screens = screens_at_keys(host_dir / "dump", "s3cr3t<dump><Enter>", [] { password_prompt(); });
  ASSERT_EQ(1u, screens.size());
  EXPECT_NE(std::string::npos, screens[0].row(5).find("[ENTER PASSWORD 1-63 CHARACTERS NO SPACES]"));
  EXPECT_EQ("==>******   ", screens[0].text(6, 2, 12));
  for (int row = 0; row < 25; ++row) EXPECT_EQ(std::string::npos, screens[0].row(row).find("s3c")) << row;
  EXPECT_STREQ("s3cr3t", shell.password_text);

  screens = screens_at_keys(host_dir / "dump", "<dump>y", [] { yes_no_prompt("DELETE FILES?"); });
  ASSERT_EQ(1u, screens.size());
  EXPECT_NE(std::string::npos, screens[0].row(5).find("[DELETE FILES?]"));
  EXPECT_EQ("Enter Y or N==>", screens[0].text(6, 2, 15));
  EXPECT_EQ(0x07, screens[0].attr(8, 3));

  screens = screens_at_keys(host_dir / "dump", "<dump>NEW.ARC<Enter>x<Enter><dump>q<Esc>",
                            [] { create_archive_dialog(); });
  ASSERT_EQ(2u, screens.size());
  EXPECT_NE(std::string::npos,
            screens[0].row(5).find("[ENTER DRIVE:PATHNAME OF NEW ARC FILE TO BE CREATED BELOW:]"));
  EXPECT_NE(std::string::npos, screens[1].row(3).find("MUST ENTER AN A OR M")) << screens[1].row(3);
  expect_screen_back();
}

}  // namespace
