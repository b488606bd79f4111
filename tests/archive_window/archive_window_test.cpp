// The archive window on the test PC: movement and paging, tagging and its colours, key
// folding, the empty table, the command codes, resuming, and the layout on 25, 43 and
// 50 rows and in monochrome.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive_window/archive_window.h"
#include "screen/screen.h"
#include "tests/support/shell_machine.h"

namespace {

constexpr int down = 336, up = 328, pgdn = 337, pgup = 329, home = 327, end = 335,
              ctrl_home = 375, ctrl_end = 373, esc = 27, enter = 13, space = 32, f1 = 315,
              f2 = 316, f8 = 322, f9 = 323, f10 = 324, ctrl_u = 21;
constexpr int alt_a = 286, alt_e = 274, alt_f = 289, alt_i = 279, alt_m = 306, alt_u = 278,
              alt_x = 301;

const std::string marker = "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD>";
const std::string no_marker(9, ' ');

class ArchiveWindowTest : public ShellMachine {
 protected:
  // Runs the window from the start on the keys; the last key must end it.
  int16_t run(std::vector<int> keys, int16_t resume = 0) {
    for (int key : keys) push_keys({key});
    return archive_window(resume);
  }
  // As the main loop goes back to the window: the image saved, then the window resumed.
  int16_t resume(std::vector<int> keys, int16_t index) {
    save_screen(0, 0, shell.last_screen_row, 79, shell.window_save);
    return run(keys, index);
  }
  static uint8_t role(int r) { return uint8_t(shell.colour_words[r]); }
  // The entry row as the window prints it from column 10.
  static std::string entry_text(int index) {
    const ArcEntry& e = shell.entry_table[index];
    char text[80];
    std::snprintf(text, sizeof text, "%-13.13s  %8u  %8.8s  %8.8s  %8u  %8.8s", e.name,
                  unsigned(e.size), "12/07/88", "09:30:00", unsigned(e.length), "CRUNCHED");
    return text;
  }
  // The list rows carrying the marker.
  static std::vector<int> marker_rows() {
    std::vector<int> rows;
    for (int row = shell.first_list_row; row <= shell.last_list_row; ++row)
      if (screen_text(row, 1, 9) == marker) rows.push_back(row);
    return rows;
  }
};

// The movement table: keys before T (which returns the selection), then where the
// window stands.
TEST_F(ArchiveWindowTest, MovementAndPaging) {
  struct Case {
    int entries;
    std::vector<int> keys;
    int first_shown, selected;
  } cases[] = {
      {50, {}, 0, 0},
      {50, {down}, 0, 1},
      {50, {up}, 0, 0},                              // Up on entry 0
      {50, std::vector<int>(20, down), 0, 20},       // bottom of the page
      {50, std::vector<int>(21, down), 1, 21},       // one line scrolled
      {50, std::vector<int>(30, down), 10, 30},
      {50, [] { std::vector<int> k(30, down); k.push_back(pgup); return k; }(), 0, 0},
      {50, {pgdn}, 21, 21},
      {50, {pgdn, pgdn}, 42, 42},
      {50, {pgdn, pgdn, pgdn}, 42, 42},              // no further page
      {50, {pgdn, pgdn, end}, 42, 49},               // End on a partial page
      {50, {pgdn, pgdn, pgup}, 21, 21},
      {50, {down, down, down, down, down, pgup}, 0, 5},  // PgUp on the first page
      {50, {pgdn, down, down, down, home}, 21, 21},
      {50, {down, down, end}, 0, 20},
      {50, {ctrl_end}, 29, 29},
      {50, {ctrl_end, ctrl_home}, 0, 0},
      {50, {ctrl_end, up}, 28, 28},                  // one line scrolled back
      {15, {ctrl_end}, 0, 0},
      {15, {end}, 0, 14},
      {15, {end, down}, 0, 14},                      // Down on the last entry
      {15, {pgdn}, 0, 0},
      {21, {pgdn}, 0, 0},                            // exactly one page
      {22, {pgdn}, 21, 21},
  };
  for (const Case& c : cases) {
    start_pc(AdapterKind::vga, 25);
    add_entries(c.entries);
    std::vector<int> keys = c.keys;
    keys.push_back('T');
    std::string label = std::to_string(c.entries) + " entries, " + std::to_string(c.keys.size()) +
                        " keys, first key " + (c.keys.empty() ? "none" : std::to_string(c.keys[0]));
    EXPECT_EQ(c.selected, run(keys)) << label;
    EXPECT_EQ('T', shell.command_code) << label;
    EXPECT_EQ(c.first_shown, window_state.first_shown) << label;
    EXPECT_EQ(c.selected, window_state.selected_entry) << label;
    int row = 3 + c.selected - c.first_shown;
    EXPECT_EQ(row, window_state.cursor_row) << label;
    EXPECT_EQ(std::vector<int>{row}, marker_rows()) << label;
    EXPECT_EQ(entry_text(c.selected), screen_text(row, 10, 63)) << label;
    // Every list row shows the entry of its place, or is blank past the last one.
    for (int r = 3; r <= 23; ++r) {
      int index = c.first_shown + r - 3;
      EXPECT_EQ(index < c.entries ? entry_text(index) : std::string(63, ' '), screen_text(r, 10, 63))
          << label << ", row " << r;
    }
  }
}

TEST_F(ArchiveWindowTest, MarkerMovesAndIsErasedInTheMainColour) {
  add_entries(30);
  run({down, down, 'T'});
  EXPECT_EQ(marker, screen_text(5, 1, 9));
  EXPECT_EQ(role(8), screen_attr(5, 1));
  EXPECT_EQ(role(8), screen_attr(5, 9));
  for (int row : {3, 4}) {
    EXPECT_EQ(no_marker, screen_text(row, 1, 9));
    EXPECT_EQ(role(0), screen_attr(row, 1));
  }
}

TEST_F(ArchiveWindowTest, SpaceTagsAndMovesDown) {
  add_entries(30);
  shell.entry_table[0].tag = 0x1234;  // every bit flips
  shell.entry_table[1].tag = 0;
  EXPECT_EQ(2, run({space, space, 'T'}));
  EXPECT_EQ(0xEDCB, shell.entry_table[0].tag);
  EXPECT_EQ(0xFFFF, shell.entry_table[1].tag);
  // Tagged rows wholly in the bar colour, except the nine cells the marker left.
  for (int row : {3, 4}) {
    EXPECT_EQ(no_marker, screen_text(row, 1, 9));
    EXPECT_EQ(role(0), screen_attr(row, 1));
    EXPECT_EQ(role(0), screen_attr(row, 9));
    for (int column = 10; column <= 72; ++column) ASSERT_EQ(role(8), screen_attr(row, column)) << column;
  }
  for (int column = 10; column <= 72; ++column) ASSERT_EQ(role(0), screen_attr(5, column)) << column;

  // Back up and SPACE again: untagged, drawn in the main colour.
  EXPECT_EQ(2, resume({up, space, 'T'}, 2));
  EXPECT_EQ(0, shell.entry_table[1].tag);
  EXPECT_EQ(role(0), screen_attr(4, 10));
  EXPECT_EQ(role(8), screen_attr(3, 10));
}

TEST_F(ArchiveWindowTest, SpaceOnTheLastEntryTagsAndStays) {
  add_entries(3);
  EXPECT_EQ(2, run({end, space, 'T'}));
  EXPECT_NE(0, shell.entry_table[2].tag);
  EXPECT_EQ(marker, screen_text(5, 1, 9));
  EXPECT_EQ(role(8), screen_attr(5, 10));
}

TEST_F(ArchiveWindowTest, TagsAreClearedByCtrlUAndBeforeDeleteAndSort) {
  for (std::vector<int> keys : std::vector<std::vector<int>>{{ctrl_u, 'T'}, {'D'}, {f9, 'N', 'T'}}) {
    start_pc(AdapterKind::vga, 25);
    add_entries(30);
    shell.entry_table[29].tag = 0xFFFF;  // off the page
    ASSERT_EQ(2, run({space, space, 'T'}));
    ASSERT_NE(0, shell.entry_table[1].tag);
    resume(keys, 2);
    for (int index = 0; index < 30; ++index) EXPECT_EQ(0, shell.entry_table[index].tag) << keys[0];
    if (keys[0] != 'D') {
      EXPECT_EQ(role(0), screen_attr(4, 10)) << keys[0];
    }
  }
}

TEST_F(ArchiveWindowTest, CommandCodes) {
  struct Case {
    int key;
    int code;
  } cases[] = {
      {enter, 'V'}, {'V', 'V'}, {'v', 'V'}, {'C', 'C'}, {'c', 'C'}, {'D', 'D'}, {'E', 'E'},
      {'N', 'N'},   {'P', 'P'}, {'R', 'R'}, {'T', 'T'}, {'Z', 'z'}, {'z', 'z'}, {f2, f2},
      {f8, f8},     {alt_i, 'I'}, {alt_x, 'Z'}, {3, 'c'}, {5, 't'}, {24, 'x'},
  };
  for (const Case& c : cases) {
    start_pc(AdapterKind::vga, 25);
    add_entries(10);
    shell.command_code = 0;
    EXPECT_EQ(2, run({down, down, c.key})) << c.key;
    EXPECT_EQ(c.code, shell.command_code) << c.key;
  }
}

// Extended keys keep their value: scan code 0x45 is no 'e', Ctrl-E no E.
TEST_F(ArchiveWindowTest, ExtendedKeysAreNeverFolded) {
  add_entries(10);
  EXPECT_EQ(0, run({256 + 'e', 256 + 'x', 256 + 'V', 'T'}));
  EXPECT_EQ('T', shell.command_code);
  EXPECT_EQ(0, run({5}));
  EXPECT_EQ('t', shell.command_code);
}

TEST_F(ArchiveWindowTest, EscAndXLeaveOrSelectAnotherArchive) {
  for (int key : std::vector<int>{esc, 'X', 'x'}) {
    start_pc(AdapterKind::vga, 25);
    add_entries(10);
    shell.command_code = 77;
    EXPECT_EQ(-1, run({down, key})) << key;
    EXPECT_EQ(77, shell.command_code) << key;  // untouched
    shell.wildcard_mode = true;
    EXPECT_EQ(1, run({down, key}));
    EXPECT_EQ(1, window_state.selected_entry);
    EXPECT_EQ('N', shell.command_code) << key;
  }
}

// Keys that open the file-list dialog return nothing when it is cancelled.
TEST_F(ArchiveWindowTest, CancelledDialogKeepsTheWindow) {
  for (int key : std::vector<int>{'A', 'F', 'U', 'M', 4, alt_e, alt_a, alt_f, alt_m, alt_u}) {
    start_pc(AdapterKind::vga, 25);
    add_entries(10);
    shell.command_code = 0;
    EXPECT_EQ(0, run({key, esc, 'T'})) << key;
    EXPECT_EQ('T', shell.command_code) << key;
  }
}

// Accepted with Enter, the dialog keys return their command; A and M untag first.
TEST_F(ArchiveWindowTest, AcceptedDialogReturnsTheCommand) {
  struct Case {
    int key;
    int code;
    bool untags;
  } cases[] = {{'A', 'A', true}, {'f', 'F', false}, {'U', 'U', false},
               {'M', 'M', true}, {4, 'd', false},   {alt_e, 'e', false}};
  for (const Case& c : cases) {
    start_pc(AdapterKind::vga, 25);
    add_entries(10);
    shell.entry_table[3].tag = 1;
    EXPECT_EQ(1, run({down, c.key, enter})) << c.key;
    EXPECT_EQ(c.code, shell.command_code) << c.key;
    EXPECT_EQ(c.untags, shell.entry_table[3].tag == 0) << c.key;
  }
}

TEST_F(ArchiveWindowTest, ExtractionDirectoryGetsItsBackslashOrIsEmptied) {
  std::string deep = "C:\\";  // 75 characters of 8.3 directories
  for (int k = 0; k < 8; ++k) deep += "DDDDDDDD\\";
  struct Case {
    std::string before;
    std::vector<int> typed;
    std::string after;
  } cases[] = {
      {"", {'C', ':', '\\', 'O', 'U', 'T', enter}, "C:\\OUT\\"},
      {"C:\\OUT\\", {enter}, "C:\\OUT\\"},
      {"C:\\OUT", {esc}, ""},
      // The field's full 79 characters leave no room for the backslash.
      {deep + "DDDD", {enter}, ""},
      {deep + "DDD", {enter}, deep + "DDD\\"},
      // A name DOS would cut is refused (the error box), and the directory before stays.
      {"C:\\OUT\\", {end, 'L', 'O', 'N', 'G', 'N', 'A', 'M', 'E', 'S', enter, ' '}, "C:\\OUT\\"},
  };
  for (const Case& c : cases) {
    start_pc(AdapterKind::vga, 25);
    add_entries(3);
    copy_text(shell.extract_dir, c.before.c_str());
    std::vector<int> keys{281};
    keys.insert(keys.end(), c.typed.begin(), c.typed.end());
    keys.push_back('T');
    EXPECT_EQ(0, run(keys)) << c.before;
    EXPECT_EQ(c.after, shell.extract_dir) << c.before;
  }
}

TEST_F(ArchiveWindowTest, FirstLetterReanchorsAtTheFoundEntry) {
  for (const char* name : {"ALPHA.TXT", "BETA.TXT", "CHARLIE.TXT", "DELTA.TXT"}) add_entry(name);
  add_entries(30);  // F0000.TXT ...
  EXPECT_EQ(2, run({down, 287, 'c', 'T'}));
  EXPECT_EQ(2, window_state.first_shown);
  EXPECT_EQ(std::vector<int>{3}, marker_rows());
  EXPECT_EQ(1, run({down, 287, esc, 'T'}));  // cancelled: the selection stays
}

TEST_F(ArchiveWindowTest, SortUntagsOrdersAndStartsAtTheTop) {
  for (const char* name : {"ZED.TXT", "MID.TXT", "ALPHA.TXT"}) add_entry(name);
  shell.entry_table[0].tag = 1;
  EXPECT_EQ(0, run({down, down, f9, 'n', 'T'}));
  EXPECT_EQ(std::string("ALPHA.TXT"), shell.entry_table[0].name);
  EXPECT_EQ("ALPHA.TXT", screen_text(3, 10, 9));
  EXPECT_EQ(std::vector<int>{3}, marker_rows());
  for (int index = 0; index < 3; ++index) EXPECT_EQ(0, shell.entry_table[index].tag);
}

TEST_F(ArchiveWindowTest, EmptyTableTurnsEveryKeyIntoZButEscAndXStillLeave) {
  for (int key : std::vector<int>{'v', enter, down, space, f1, f9, f10, 'O', alt_x, alt_a, 'A', 'T', ctrl_end}) {
    start_pc(AdapterKind::vga, 25);
    EXPECT_EQ(0, run({key})) << key;
    EXPECT_EQ('z', shell.command_code) << key;
    EXPECT_EQ("NO FILES IN ARCHIVE MATCHING MASK", screen_text(3, 10, 33));
    EXPECT_EQ(role(0), screen_attr(3, 10));
    EXPECT_EQ("e", std::string(shell.extract_switch));  // O did not act
  }
  for (int key : std::vector<int>{esc, 'X', 'x'}) {
    start_pc(AdapterKind::vga, 25);
    shell.command_code = 5;
    EXPECT_EQ(-1, run({key})) << key;
    EXPECT_EQ(5, shell.command_code);
    shell.wildcard_mode = true;
    EXPECT_EQ(0, run({key})) << key;
    EXPECT_EQ('N', shell.command_code);
  }
}

// A key that closes the help acts as typed (the help's own keys are its business; 'v'
// closes it and is handed back).
// The key that closes the help acts as if typed in the window (a lower-case letter as
// its upper case, F1 opening the help again); Esc closes it and the window goes on.
TEST_F(ArchiveWindowTest, HelpHandsBackItsKey) {
  add_entries(10);
  EXPECT_EQ(1, run({down, f1, 'v'}));
  EXPECT_EQ('V', shell.command_code);
  EXPECT_EQ(3, run({down, down, f1, f1, down, 'T'}));
  EXPECT_EQ(0, run({f1, esc, 'T'}));
  EXPECT_EQ('T', shell.command_code);
}

TEST_F(ArchiveWindowTest, ResumeShowsTheSavedImageAndPosition) {
  add_entries(40);
  ASSERT_EQ(25, run({pgdn, down, down, down, space, 'T'}));  // SPACE moved on
  save_screen(0, 0, shell.last_screen_row, 79, shell.window_save);
  std::vector<std::string> before;
  for (int row = 0; row < 25; ++row) before.push_back(screen_text(row, 0, 80));
  clear_screen(7);
  EXPECT_EQ(26, run({down, 'T'}, 25));
  EXPECT_EQ(21, window_state.first_shown);
  EXPECT_EQ(std::vector<int>{8}, marker_rows());
  EXPECT_EQ(before[3], screen_text(3, 0, 80));
  EXPECT_EQ(role(8), screen_attr(6, 10));  // the tag drawn before is still there

  // Resumed with 0: from the first entry again.
  EXPECT_EQ(0, run({'T'}, 0));
  EXPECT_EQ(0, window_state.first_shown);
  EXPECT_EQ(entry_text(0), screen_text(3, 10, 63));
}

// A kept position that no longer fits the table is brought inside it, never used to
// reach past the last entry.
TEST_F(ArchiveWindowTest, ResumeWithAPositionOutsideTheTable) {
  add_entries(5);
  window_state = {30, 40, 13};
  EXPECT_EQ(4, run({space, 'T'}, 40));
  EXPECT_EQ(4, window_state.first_shown);
  EXPECT_NE(0, shell.entry_table[4].tag);
  EXPECT_EQ(entry_text(4), screen_text(3, 10, 63));
  for (int index = 5; index < 42; ++index) ASSERT_EQ(0, shell.entry_table[index].tag);
}

TEST_F(ArchiveWindowTest, OverwriteSwitchAndPasswordNotice) {
  add_entries(3);
  run({'O', 'T'});
  EXPECT_EQ("r", std::string(shell.extract_switch));
  EXPECT_EQ('O', screen_text(1, 78, 1)[0]);
  EXPECT_EQ(role(1), screen_attr(1, 78));
  run({'T'});  // a fresh window shows the mark at once
  EXPECT_EQ('O', screen_text(1, 78, 1)[0]);
  resume({'o', 'T'}, 1);
  EXPECT_EQ("e", std::string(shell.extract_switch));
  EXPECT_EQ(' ', screen_text(1, 78, 1)[0]);

  copy_text(shell.password_option, "gSECRET");
  run({'T'});
  EXPECT_EQ("[Password being used]", screen_text(2, 1, 21));
  EXPECT_EQ(role(1), screen_attr(2, 1));
  EXPECT_EQ(std::string(57, '\xCD'), screen_text(2, 22, 57));
}

TEST_F(ArchiveWindowTest, LayoutOnEveryLineCountAndInMonochrome) {
  struct Case {
    AdapterKind kind;
    int rows;
    bool mono;
  } cases[] = {{AdapterKind::vga, 25, false}, {AdapterKind::ega, 43, false},
               {AdapterKind::vga, 50, false}, {AdapterKind::mono, 25, true}};
  for (const Case& c : cases) {
    start_pc(c.kind, c.rows);
    ASSERT_EQ(c.rows, video_state.rows);
    if (c.mono) {
      for (int r = 0; r < 8; ++r) shell.colour_words[r] = 0x0F;
      shell.colour_words[8] = 0x78;
    }
    add_entries(60);
    shell.entry_table[1].tag = 1;
    run({'T'});
    std::string label = std::to_string(c.rows) + (c.mono ? " mono" : "");
    int last = c.rows - 1;
    // Frame and title.
    EXPECT_EQ('\xDA', screen_text(0, 0, 1)[0]) << label;
    EXPECT_NE(std::string::npos, screen_row(0).find("[" + std::string(shell.archive_path) + "]"))
        << label;
    EXPECT_EQ(role(0), screen_attr(0, 0)) << label;
    // Header.
    EXPECT_EQ("SELECT   NAME               SIZE      DATE      TIME    LENGTH  COMPRESSION   ",
              screen_text(1, 1, 78)) << label;
    EXPECT_EQ(role(1), screen_attr(1, 1)) << label;
    EXPECT_EQ(role(1), screen_attr(1, 78)) << label;
    EXPECT_EQ('\xB3', screen_text(1, 0, 1)[0]) << label;
    // Separator.
    EXPECT_EQ("\xC6" + std::string(78, '\xCD') + "\xB5", screen_text(2, 0, 80)) << label;
    EXPECT_EQ(role(0), screen_attr(2, 0)) << label;
    EXPECT_EQ(role(1), screen_attr(2, 1)) << label;
    EXPECT_EQ(role(1), screen_attr(2, 78)) << label;
    EXPECT_EQ(role(0), screen_attr(2, 79)) << label;
    // Entries down to the last list row, the marker on the first, the tagged one in the bar.
    EXPECT_EQ(marker, screen_text(3, 1, 9)) << label;
    EXPECT_EQ(role(8), screen_attr(3, 1)) << label;
    EXPECT_EQ(entry_text(0), screen_text(3, 10, 63)) << label;
    EXPECT_EQ(role(0), screen_attr(3, 10)) << label;
    EXPECT_EQ(role(8), screen_attr(4, 1)) << label;
    EXPECT_EQ(role(8), screen_attr(4, 72)) << label;
    EXPECT_EQ(entry_text(last - 4), screen_text(last - 1, 10, 63)) << label;
    // Footer on the bottom frame.
    std::string footer =
        "[\x18\x19 Pgup-dnHomeEnd^Home^End(ESC=EXIT F1=HELP F2=CDIR F8=EDIT F9=SORT F10=DOS)]";
    EXPECT_NE(std::string::npos, screen_row(last).find(footer)) << label << ": " << screen_row(last);
    EXPECT_EQ('\xC0', screen_text(last, 0, 1)[0]) << label;
    // Paging uses the page of this line count.
    run({pgdn, 'T'});
    EXPECT_EQ(c.rows - 4, window_state.first_shown) << label;
  }
}

}  // namespace
