// The one-line file-list dialog across the bottom three rows: the file specification
// of a group command, or the extraction directory.
#include "archive_window/file_list_dialog.h"

#include <cstring>

#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

namespace {

constexpr int16_t dialog_top = 22, dialog_bottom = 24, field_row = 23, field_column = 11;
constexpr int16_t field_width = 68;

// The seven-character option word of a command letter ("" for any other letter).
const char* option_word(char letter) {
  switch (letter) {
    case 'A': return "ADD    ";
    case 'F': return "FRESHEN";
    case 'U': return "UPDATE ";
    case 'M': return "MOVE   ";
    case 'D': return "DELETE ";
    case 'E': return "EXTRACT";
    case 'P': return "PATH   ";
    default: return "";
  }
}

// The specification in DOS form completed: a lone directory (one backslash, no dot)
// gets its backslash, and a missing name or extension becomes "*". The parts stay in
// the dialog's four part buffers.
void complete_filespec() {
  char* spec = shell.dialog_filespec;
  int backslashes = 0;
  for (const char* p = spec; *p != '\0'; ++p) backslashes += *p == '\\';
  if (backslashes == 1 && std::strchr(spec, '.') == nullptr)
    append_text(shell.dialog_filespec, "\\");
  split_path(spec, shell.dialog_drive, shell.dialog_dir, shell.dialog_name, shell.dialog_ext);
  if (shell.dialog_name[0] == '\0') copy_text(shell.dialog_name, "*");
  if (shell.dialog_ext[0] == '\0') copy_text(shell.dialog_ext, "*");
  join_path(shell.dialog_filespec, shell.dialog_drive, shell.dialog_dir, shell.dialog_name,
            shell.dialog_ext);
}

}  // namespace

// Draws the dialog titled with the command's option, edits the specification (or, for
// P, the extraction directory as it stands) and returns the key that ended editing.
int16_t file_list_dialog(char letter) {
  uint8_t save[rect_buffer_size(dialog_top, 0, dialog_bottom, 79)];
  save_rect(dialog_top, 0, dialog_bottom, 79, save);
  char title[32];
  copy_text(title, "ArChive option = ");
  append_text(title, option_word(letter));
  int16_t attr = shell.colour_words[role_input_field];
  open_window(dialog_top, 0, dialog_bottom, 79, attr, attr, window_plain, title,
              "PRESS ENTER WHEN DONE");
  put_text(field_row, 1, attr, "FILESPEC=>");
  int16_t key;
  if (letter == 'P') {
    key = edit_long_field(field_row, field_column, shell.extract_dir,
                          int16_t(sizeof shell.extract_dir - 1), attr, field_width);
  } else {
    key = edit_long_field(field_row, field_column, shell.dialog_filespec,
                          int16_t(sizeof shell.dialog_filespec - 1), attr, field_width);
    // Text that cannot be put into DOS form is not completed: completing it would make
    // another specification of it. After Enter the user is told, and nothing runs.
    if (key == key_enter && !take_typed_path(shell.dialog_filespec, sizeof shell.dialog_filespec, true))
      key = key_esc;
    else if (key == key_enter || typed_dos_form(shell.dialog_filespec, sizeof shell.dialog_filespec, true) == nullptr)
      complete_filespec();
  }
  restore_rect(dialog_top, 0, dialog_bottom, 79, save);
  return key;
}

bool take_typed_path(char* text, size_t capacity, bool in_parts) {
  const char* refusal = typed_dos_form(text, capacity, in_parts);
  if (refusal == nullptr) return true;
  error_box(refusal);
  return false;
}
