// The archive window's key loop: movement and tagging, the keys handled in place (the
// overwrite switch, the password, the extraction directory, sorting, statistics, help,
// the DOS shell), and the keys that end the window with a command for the command layer.
#include "archive_window/archive_window.h"

#include <cassert>
#include <cstring>

#include "archive/archive.h"
#include "archive_window/delete_extracted.h"
#include "archive_window/file_list_dialog.h"
#include "archive_window/help.h"
#include "archive_window/listing.h"
#include "archive_window/prompts.h"
#include "archive_window/sort.h"
#include "archive_window/statistics.h"
#include "commands/run.h"
#include "file_list/line_mode.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

namespace {

constexpr int16_t key_space = 32;
constexpr int16_t key_ctrl_c = 3, key_ctrl_d = 4, key_ctrl_e = 5, key_ctrl_t = 20,
                  key_ctrl_u = 21, key_ctrl_x = 24;
constexpr int16_t key_f2 = 316, key_f8 = 322, key_f9 = 323;
constexpr int16_t key_alt_e = 274, key_alt_u = 278, key_alt_i = 279, key_alt_p = 281,
                  key_alt_a = 286, key_alt_s = 287, key_alt_d = 288, key_alt_f = 289,
                  key_alt_x = 301, key_alt_m = 306;

// What a command key asks for before the window returns its code: nothing, the
// file-list dialog ended with Enter, or files offered for picking.
enum class Before : uint8_t { nothing, dialog, pick };

struct CommandKey {
  int16_t key;
  int16_t code;
  Before before = Before::nothing;
  char letter = 0;          // the dialog's or the pick's letter
  bool clear_tags = false;  // the command works without tags; they go before it runs
};

constexpr CommandKey command_keys[] = {
    {key_enter, 'V'}, {'V', 'V'}, {'C', 'C'}, {'D', 'D', Before::nothing, 0, true},
    {'E', 'E'}, {'N', 'N'}, {'P', 'P'}, {'R', 'R'}, {'T', 'T'}, {'Z', 'z'},
    {key_f2, key_f2}, {key_f8, key_f8}, {key_alt_i, 'I'}, {key_alt_x, 'Z'},
    {key_ctrl_c, 'c'}, {key_ctrl_e, 't'}, {key_ctrl_x, 'x'},
    {'A', 'A', Before::dialog, 'A', true}, {'F', 'F', Before::dialog, 'F'},
    {'U', 'U', Before::dialog, 'U'}, {'M', 'M', Before::dialog, 'M', true},
    {key_ctrl_d, 'd', Before::dialog, 'D'}, {key_alt_e, 'e', Before::dialog, 'E'},
    {key_alt_a, 'a', Before::pick, 'a', true}, {key_alt_f, 'f', Before::pick, 'f'},
    {key_alt_m, 'm', Before::pick, 'm', true}, {key_alt_u, 'u', Before::pick, 'u'},
};

// The outcome of one key: the window stays, or returns (index, maybe with a command),
// or the help handed back a key to act on as if typed.
struct Outcome {
  enum Kind : uint8_t { stay, leave, again } kind = stay;
  int16_t result = 0;
};

const CommandKey* find_command_key(int16_t key) {
  for (const CommandKey& command : command_keys)
    if (command.key == key) return &command;
  return nullptr;
}

// Ends the window with the selected entry and a command.
Outcome leave_with(int16_t code) {
  shell.command_code = code;
  return {Outcome::leave, window_state.selected_entry};
}

// A command key: its dialog or pick first when it has one; the window stays when that
// was cancelled.
Outcome run_command_key(const CommandKey& command) {
  if (command.before == Before::dialog && file_list_dialog(command.letter) != key_enter)
    return {};
  if (command.before == Before::pick && !file_list_pick(command.letter)) return {};
  if (command.clear_tags) clear_tags();
  return leave_with(command.code);
}

// ALT-P: the extraction directory, ending in a backslash, or empty when not confirmed.
// A directory that cannot be put into DOS form is refused, and the one before stays.
void edit_extract_dir() {
  char kept[sizeof shell.extract_dir];
  copy_text(kept, shell.extract_dir);
  if (file_list_dialog('P') != key_enter) {
    shell.extract_dir[0] = '\0';
    return;
  }
  if (!take_typed_path(shell.extract_dir, sizeof shell.extract_dir, false)) {
    copy_text(shell.extract_dir, kept);
    return;
  }
  size_t length = strlen(shell.extract_dir);
  if (length == 0 || shell.extract_dir[length - 1] == '\\') return;
  // A path of the field's full 79 characters has no room for the backslash; without it
  // a member name would be joined onto the last directory's name, so it is dropped, as
  // start-up drops such a TOVELEX.
  if (length + 1 >= sizeof shell.extract_dir)
    shell.extract_dir[0] = '\0';
  else
    append_text(shell.extract_dir, "\\");
}

// F9: untagged, sorted by the key the user picks, shown from the first entry.
void sort_listing() {
  erase_marker();
  window_state.cursor_row = shell.first_list_row;
  window_state.first_shown = 0;
  clear_tags();
  sort_prompt();
  sort_entries();
  re_anchor(0);
}

// F10: a DOS shell on a cleared screen, then the window as it was.
void dos_shell() {
  save_screen(0, 0, shell.last_screen_row, 79, shell.window_save);
  clear_screen(int16_t(shell.colour_words[role_command_screen]));
  set_cursor_shape(cursor_underline);
  run_program("command.com", "");  // a failed start looks like a return from the shell
  if (screen_rows() != video_state.rows) reapply_line_mode();
  restore_screen(0, 0, shell.last_screen_row, 79, shell.window_save);
  hide_cursor();
}

// Acts on one folded key.
Outcome act_on_key(int16_t key, int16_t* pending) {
  if (move_selection(key)) return {};
  if (const CommandKey* command = find_command_key(key)) return run_command_key(*command);
  ArcEntry& selected = shell.entry_table[window_state.selected_entry];
  switch (key) {
    case key_space:
      selected.tag = uint16_t(~selected.tag);
      draw_entry(window_state.cursor_row, window_state.selected_entry);
      *pending = key_down;
      break;
    case key_ctrl_u:
      clear_tags();
      draw_list(window_state.first_shown);
      break;
    case 'O':
      copy_text(shell.extract_switch, shell.extract_switch[0] == 'r' ? "e" : "r");
      draw_overwrite_mark();
      break;
    case 'G':
      password_prompt();
      break;
    case 'I':
      statistics_window();
      break;
    case key_ctrl_t:
      update_archive_date();
      break;
    case key_alt_d:
      delete_extracted();
      break;
    case key_alt_p:
      edit_extract_dir();
      break;
    case key_alt_s: {
      erase_marker();
      int16_t found = first_letter_prompt();
      if (found != -1) re_anchor(found);
      break;
    }
    case key_f1: {
      int16_t handed = help_window();
      if (handed != 0) return {Outcome::again, handed};
      break;
    }
    case key_f9:
      sort_listing();
      break;
    case key_f10:
      dos_shell();
      break;
    case key_esc:
    case 'X':
      if (!shell.wildcard_mode) return {Outcome::leave, -1};
      return leave_with('N');
  }
  return {};
}

// Letters are folded onto upper case; extended keys (256 and up) are left alone.
int16_t fold_key(int16_t key) { return key >= 'a' && key <= 'z' ? int16_t(key - 'a' + 'A') : key; }

}  // namespace

int16_t archive_window(int16_t resume) {
  draw_window_frame();
  if (resume != 0) {
    restore_screen(0, 0, shell.last_screen_row, 79, shell.window_save);
    // The rows are drawn again from the table: a command may have cleared the tags and
    // then not run (D answered with N), and the image would still show them. A position
    // that does not fit the table would point outside it: that page starts afresh.
    settle_window_state();
    draw_list(window_state.first_shown);
  } else {
    re_anchor(0);
  }
  int16_t pending = 0;
  for (;;) {
    assert(window_state_valid());
    settle_window_state();  // the guard holds in every build: the index addresses the table
    draw_separator();
    draw_marker();
    int16_t key = pending != 0 ? pending : read_key();
    pending = 0;
    // An empty table leads every key to the mask prompt; Esc and X still leave, so an
    // archive without members does not hold the user.
    if (shell.last_entry < 0 && key != key_esc && key != 'X' && key != 'x') key = 'z';
    Outcome outcome;
    do {
      outcome = act_on_key(fold_key(key), &pending);
      key = outcome.result;
    } while (outcome.kind == Outcome::again);
    if (outcome.kind == Outcome::leave) return outcome.result;
  }
}
