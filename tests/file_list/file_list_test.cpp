// The file list window's keys on a test PC of 25 lines (23 list rows): the bar, paging,
// tags, directories, deletion, the letter search, the modes and the results. Which
// entry the bar is on is read from what Enter picks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_list/file_list.h"
#include "file_list/scan.h"
#include "platform/bios.h"
#include "shell/shell_state.h"
#include "tests/archive_window/screen_at_key.h"
#include "tests/support/shell_machine.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;

class FileListWindow : public ShellMachine {
 protected:
  void SetUp() override {
    ShellMachine::SetUp();
    copy_text(shell.config.sort_flag, "Y");
    copy_text(shell.default_name, "*");
    copy_text(shell.default_ext, "ARC");
  }
  // count archives F00.ARC, F01.ARC, ...
  void make_files(int count) {
    char name[16];
    for (int k = 0; k < count; ++k) {
      std::snprintf(name, sizeof name, "F%02d.ARC", k);
      write_file(name, "x");
    }
  }
  // Runs the window on the pattern in the test directory with the keys queued; every
  // key must be used.
  int16_t run(int16_t mode, std::initializer_list<int> keys, const std::string& pattern = "*.ARC") {
    copy_text(spec, (dos_dir + "\\" + pattern).c_str());
    push_keys(keys);
    int16_t result = file_list_window(shell.file_table, shell.files_per_directory, mode, spec, 0x1F);
    uint16_t left;
    EXPECT_EQ(0, bios_peek_key(&left)) << "keys left over";
    while (bios_peek_key(&left)) bios_read_key();
    return result;
  }
  // The name part of chosen_path after a pick.
  static std::string picked() {
    std::string path = chosen_path;
    return path.substr(path.rfind('\\') + 1);
  }
  // Repeats a key.
  static std::vector<int> times(int count, int key) { return std::vector<int>(count, key); }
  int16_t run_keys(int16_t mode, const std::vector<int>& keys) {
    copy_text(spec, (dos_dir + "\\*.ARC").c_str());
    for (int key : keys) push_keys({key});
    int16_t result = file_list_window(shell.file_table, shell.files_per_directory, mode, spec, 0x1F);
    uint16_t left;
    EXPECT_EQ(0, bios_peek_key(&left)) << "keys left over";
    return result;
  }
  // Key sequences joined one after another.
  static std::vector<int> seq(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> keys;
    for (const std::vector<int>& part : parts) keys.insert(keys.end(), part.begin(), part.end());
    return keys;
  }
  std::string live_names() {
    std::string out;
    for (int k = 0; shell.file_table[k].name[0] != '\0'; ++k)
      if (shell.file_table[k].name[0] != DELETED_MARK) out += std::string(shell.file_table[k].name) + " ";
    return out;
  }

  char spec[81];
};

TEST_F(FileListWindow, PagingWithOneAndTwoPages) {
  make_files(23);
  EXPECT_EQ(file_list_chosen, run(2, {key_pgdn, key_enter}));  // one page: nothing
  EXPECT_EQ("F00.ARC", picked());
  write_file("F23.ARC", "x");
  EXPECT_EQ(file_list_chosen, run(2, {key_pgdn, key_enter}));  // entry 24 alone
  EXPECT_EQ("F23.ARC", picked());
  run(2, {key_pgdn, key_pgdn, key_enter});  // past the end: stays
  EXPECT_EQ("F23.ARC", picked());
  run(2, {key_pgdn, key_down, key_enter});  // the page holds one row: Down wraps
  EXPECT_EQ("F23.ARC", picked());
  run(2, {key_pgdn, key_pgup, key_down, key_enter});
  EXPECT_EQ("F01.ARC", picked());
  run(2, {key_pgdn, key_home, key_enter});
  EXPECT_EQ("F00.ARC", picked());
  EXPECT_EQ(spec, dos_dir + "\\*.ARC");
}

TEST_F(FileListWindow, DownAndUpScrollOrWrap) {
  make_files(23);
  run_keys(2, seq({times(22, key_down), {key_enter}}));
  EXPECT_EQ("F22.ARC", picked());  // the last row
  run_keys(2, seq({times(23, key_down), {key_enter}}));
  EXPECT_EQ("F00.ARC", picked());  // nothing below: back to row 1
  run(2, {key_up, key_enter});
  EXPECT_EQ("F22.ARC", picked());  // above row 1 of the first page: the last row shown

  for (int k = 23; k < 30; ++k) write_file("F" + std::to_string(k) + ".ARC", "x");
  run_keys(2, seq({times(23, key_down), {key_enter}}));
  EXPECT_EQ("F23.ARC", picked());  // scrolled by one, the bar on the last row
  run_keys(2, seq({times(23, key_down), {key_up, key_enter}}));
  EXPECT_EQ("F22.ARC", picked());
  run_keys(2, seq({times(23, key_down), times(22, key_up), {key_up, key_enter}}));
  EXPECT_EQ("F00.ARC", picked());  // row 1 of a later page: back by one entry
  run_keys(2, seq({times(29, key_down), {key_enter}}));
  EXPECT_EQ("F29.ARC", picked());  // the last entry on the last row
  run_keys(2, seq({times(29, key_down), {key_down, key_enter}}));
  EXPECT_EQ("F07.ARC", picked());  // nothing follows: row 1 of the same page
}

TEST_F(FileListWindow, SpaceTagsAndMovesOn) {
  make_files(30);
  EXPECT_EQ(file_list_none, run(2, {' ', ' ', key_up, ' ', key_esc}));
  EXPECT_EQ(1, shell.file_table[0].tagged);
  EXPECT_EQ(0, shell.file_table[1].tagged);  // tagged, then untagged
  EXPECT_EQ(0, shell.file_table[2].tagged);

  run_keys(2, seq({times(22, key_down), {' ', key_enter}}));
  EXPECT_EQ(1, shell.file_table[22].tagged);
  EXPECT_EQ("F23.ARC", picked());  // SPACE on the last row scrolls on
}

TEST_F(FileListWindow, SubdirectoriesAndTheParent) {
  write_file("A.ARC", "x");
  write_file("SUB/X.ARC", "x");
  write_file("SUB/Y.TXT", "x");
  // <..> <SUB> A.ARC; SPACE on a subdirectory neither tags nor moves.
  EXPECT_EQ(file_list_chosen, run(1, {' ', key_down, ' ', key_enter, key_down, key_enter}));
  EXPECT_EQ(0, shell.file_table[0].tagged);
  EXPECT_EQ(dos_dir + "\\SUB\\X.ARC", chosen_path);
  EXPECT_EQ(dos_dir + "\\SUB\\*.ARC", spec);  // the caller sees where the user went
  EXPECT_STREQ("X.ARC", shell.file_table[1].name);

  copy_text(spec, (dos_dir + "\\SUB\\*.ARC").c_str());
  push_keys({key_enter, key_down, key_down, key_enter});
  EXPECT_EQ(file_list_chosen, file_list_window(shell.file_table, 500, 1, spec, 0x1F));
  EXPECT_EQ(dos_dir + "\\A.ARC", chosen_path);
  EXPECT_EQ(dos_dir + "\\*.ARC", spec);
}

TEST_F(FileListWindow, ParentDirectory) {
  struct Case {
    const char *in, *out;
  } cases[] = {{"\\ARC\\SUB\\", "\\ARC\\"}, {"\\ARC\\", "\\"}, {"\\", "\\"}, {"SUB\\", "SUB"}};
  for (const Case& c : cases) {
    char directory[67];
    copy_text(directory, c.in);
    parent_dir(directory);
    EXPECT_STREQ(c.out, directory) << c.in;
  }
}

TEST_F(FileListWindow, DeleteAsksAndTakesOnlyDeletedFilesOut) {
  make_files(5);
  run(2, {key_down, key_f1 + 3, 'n', key_enter});
  EXPECT_EQ("F01.ARC", picked());
  EXPECT_TRUE(fs::exists(host_dir / "F01.ARC"));

  EXPECT_EQ(file_list_chosen, run(2, {' ', key_f1 + 3, 'y', key_down, key_enter}));
  EXPECT_FALSE(fs::exists(host_dir / "F01.ARC"));
  EXPECT_EQ("F02.ARC", picked());  // redrawn from the first entry without it
  EXPECT_EQ(4, dir_entry_count);
  EXPECT_EQ("F00.ARC F02.ARC F03.ARC F04.ARC ", live_names());
  EXPECT_EQ(DELETED_MARK, shell.file_table[4].name[0]);  // behind the live entries
  EXPECT_EQ(0, shell.file_table[4].tagged);
  EXPECT_EQ(1, shell.file_table[0].tagged);

  // A file that cannot be deleted stays in the list; the error box says so and takes
  // a key.
  fs::permissions(host_dir / "F02.ARC", fs::perms::owner_read);
  run(2, {key_down, key_f1 + 3, 'Y', key_esc, key_enter});
  EXPECT_TRUE(fs::exists(host_dir / "F02.ARC"));
  EXPECT_EQ(4, dir_entry_count);
  EXPECT_EQ("F02.ARC", picked());
  fs::permissions(host_dir / "F02.ARC", fs::perms::owner_all);

  // A subdirectory is never deleted.
  fs::create_directories(host_dir / "SUB");
  run(1, {key_down, key_f1 + 3, 'y', key_esc});
  EXPECT_TRUE(fs::exists(host_dir / "SUB"));
}

TEST_F(FileListWindow, NothingActsOnceEveryFileIsDeleted) {
  make_files(2);
  EXPECT_EQ(file_list_none,
            run(2, {key_f1 + 3, 'y', key_f1 + 3, 'y', key_enter, ' ', key_down, key_up, key_f1 + 3,
                    key_f1 + 4, key_f1 + 2, key_pgdn, 'f', key_esc}));
  EXPECT_EQ(0, dir_entry_count);
  EXPECT_FALSE(fs::exists(host_dir / "F00.ARC"));
  EXPECT_FALSE(fs::exists(host_dir / "F01.ARC"));
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(DELETED_MARK, shell.file_table[k].name[0]);
    EXPECT_EQ(0, shell.file_table[k].tagged);
    EXPECT_EQ(0, shell.file_table[k].chosen);
  }
}

TEST_F(FileListWindow, ModeZeroShowsTheTableAsLeft) {
  make_files(24);
  run(2, {key_down, key_down, key_down, key_enter});
  EXPECT_EQ("F03.ARC", picked());
  write_file("NEW.ARC", "x");  // not read again in mode 0
  EXPECT_EQ(file_list_chosen, run(0, {key_enter}));
  EXPECT_EQ("F03.ARC", picked());  // the entry picked last is on the first row
  EXPECT_EQ(24, dir_entry_count);
  run(0, {key_up, key_enter});     // and its chosen flag was cleared: only one is set
  EXPECT_EQ("F02.ARC", picked());
  int chosen = 0;
  for (int k = 0; k < 24; ++k) chosen += shell.file_table[k].chosen;
  EXPECT_EQ(1, chosen);

  // Deleted entries of an earlier call are not counted: 23 left fit one page.
  fs::remove(host_dir / "NEW.ARC");
  run(2, {key_f1 + 3, 'y', key_esc});
  EXPECT_EQ(file_list_chosen, run(0, {key_pgdn, key_enter}));
  EXPECT_EQ(23, dir_entry_count);
  EXPECT_EQ("F01.ARC", picked());
}

TEST_F(FileListWindow, LetterSearch) {
  for (const char* name : {"ALPHA.ARC", "CAT.ARC", "DOG.ARC"}) write_file(name, "x");
  struct Case {
    int letter;
    const char* picked;
  } cases[] = {{'b', "ALPHA.ARC"}, {'C', "CAT.ARC"}, {'d', "DOG.ARC"}, {'Z', "CAT.ARC"}};
  for (const Case& c : cases) {
    run(2, {key_down, c.letter, key_enter});  // Z: no entry at or above it, the bar stays
    EXPECT_EQ(c.picked, picked()) << char(c.letter);
  }
}

TEST_F(FileListWindow, PickingModeDiffers) {
  write_file("A.ARC", "x");
  write_file("SUB/B.ARC", "x");
  EXPECT_EQ(file_list_chosen, run(2, {key_f1 + 1, key_enter}));  // F2 does nothing
  EXPECT_EQ("A.ARC", picked());
  EXPECT_EQ(1, dir_entry_count);  // no subdirectories
  EXPECT_EQ(file_list_create, run(2, {key_f1 + 6}));
  EXPECT_EQ(file_list_create, run(1, {key_f1 + 6}));
}

TEST_F(FileListWindow, SwitchToAnotherSpecification) {
  write_file("A.ARC", "x");
  copy_text(shell.archive_spec, (dos_dir + "\\*.ARC").c_str());
  push_keys({key_f1 + 1, key_esc, key_f1 + 1, 'D', ':', key_enter});
  EXPECT_EQ(file_list_new_spec, file_list_window(shell.file_table, 500, 1, shell.archive_spec, 0x1F));
  EXPECT_STREQ("D:*.ARC", shell.archive_spec);
}

TEST_F(FileListWindow, SortOnRequest) {
  copy_text(shell.config.sort_flag, "N");
  write_file("b.arc", "x");
  write_file("C.ARC", "x");
  run(2, {key_enter});
  EXPECT_EQ("C.ARC", picked());  // the host's order
  run(2, {key_f1 + 5, key_enter});
  EXPECT_EQ("B.ARC", picked());
}

TEST_F(FileListWindow, EmptyListingEndsAtOnce) {
  EXPECT_EQ(file_list_none, run(2, {}));  // nothing matches: no key is read
}

TEST_F(FileListWindow, LeavingPutsTheScreenAndCursorBack) {
  make_files(3);
  for (int row = 0; row < 25; ++row) put_text(row, 0, 0x07, "0123456789ABCDEFGHIJ");
  std::vector<std::string> before;
  for (int row = 0; row < 25; ++row) before.push_back(screen_row(row));
  set_cursor(7, 9);
  set_cursor_shape(cursor_underline);
  run(2, {key_down, key_esc});
  for (int row = 0; row < 25; ++row) EXPECT_EQ(before[row], screen_row(row)) << row;
  int16_t row, column;
  EXPECT_EQ(0, get_cursor(&row, &column));
  EXPECT_EQ(7, row);
  EXPECT_EQ(9, column);
}

}  // namespace

namespace {

// What the window shows: frame, entries, tag mark, bar, key line, specification line,
// F4's question and F5's information.
TEST_F(FileListWindow, Layout) {
  write_file("A.ARC", "x");
  write_file("B.ARC", "12345");
  fs::create_directories(host_dir / "SUB");
  uint16_t handle;
  ASSERT_EQ(0, dos_open((dos_dir + "\\B.ARC").c_str(), DOS_OPEN_READ_WRITE, &handle));
  dos_set_stamp(handle, uint16_t(13 << 11 | 45 << 5 | 29), uint16_t(9 << 9 | 3 << 5 | 7));
  dos_close(handle);
  copy_text(spec, (dos_dir + "\\*.ARC").c_str());
  auto screens = screens_at_keys(host_dir / "dump", "<dump><Down><Down><Space><dump><F4><dump>n<F5><dump>x<Esc>",
                                 [this] { file_list_window(shell.file_table, 500, 1, spec, 0x1F); });
  ASSERT_EQ(4u, screens.size());
  const DumpedScreen& first = screens[0];
  EXPECT_EQ("<..>", first.text(1, 1, 4));
  EXPECT_EQ("<SUB>         ", first.text(2, 1, 14));
  EXPECT_EQ(" A.ARC       ", first.text(3, 1, 13));
  EXPECT_EQ(0x79, first.attr(1, 2));   // the bar
  EXPECT_EQ(0x79, first.attr(1, 13));
  EXPECT_EQ(0x1F, first.attr(1, 14));
  EXPECT_EQ(0x1F, first.attr(2, 2));
  EXPECT_EQ("F1=HELP F2=CDIR F3=VIEW F4=DEL F5=STAT F6=SORT F7=CREATE F10=DOS", first.text(24, 16, 64));
  EXPECT_EQ(0x1F, first.attr(24, 16));
  std::string shown_spec = dos_dir + "\\*.ARC";
  int pad = (62 - int(shown_spec.size())) / 2;
  EXPECT_EQ(shown_spec, first.text(16, 17 + pad, int(shown_spec.size())));

  const DumpedScreen& tagged = screens[1];
  EXPECT_EQ("»A.ARC", tagged.text(3, 1, 6));
  EXPECT_EQ(0x79, tagged.attr(4, 2));  // moved on to B.ARC
  EXPECT_EQ(0x1F, tagged.attr(3, 2));

  const DumpedScreen& question = screens[2];
  EXPECT_EQ("<==DELETE HIGHLIGHTED FILE? (Y OR N)->", question.row(4).substr(question.row(4).find("<==")));
  EXPECT_EQ(0x5E, question.attr(4, 16));
  EXPECT_EQ(0x5E, question.attr(4, 78));

  const DumpedScreen& info = screens[3];
  EXPECT_EQ("<==[FILE DATE=03/07/1989  TIME=13:45:58  SIZE=5]", info.text(4, 16, 48));
  EXPECT_EQ(0x5E, info.attr(4, 70));
}

}  // namespace
