// The prompt dialogs: each draws a framed window with a shadow in the input-field
// colour, asks for one thing, stores the answer in the shell's state and puts back the
// rectangle it covered (window and shadow).
#include "archive_window/prompts.h"

#include <cctype>
#include <cstring>

#include "archive/archive.h"
#include "archive_window/file_list_dialog.h"
#include "commands/compose.h"
#include "commands/list_runs.h"
#include "file_list/file_list.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

namespace {

// The path typed at switch_prompt and create_archive_dialog (at most 78 characters).
char path_buffer[79];

// The rectangle of the four-row prompts with their shadow, and of the three-row ones.
constexpr int16_t prompt_top = 5, prompt_left = 1, saved_right = 79;
constexpr int32_t tall_save_size = rect_buffer_size(5, 1, 9, 79);
constexpr int32_t short_save_size = rect_buffer_size(5, 1, 8, 79);

int16_t input_colour() { return shell.colour_words[role_input_field]; }

// The four-row prompt window (rows 5-8) with its title and the cancel footer.
void open_prompt(const char* title) {
  int16_t attr = input_colour();
  open_window(prompt_top, prompt_left, 8, 76, attr, attr, window_shadow, title,
              "PRESS ESC TO CANCEL");
}

// How many times the character occurs in the text.
int count_char(const char* text, char ch) {
  int count = 0;
  for (; *text != '\0'; ++text) count += *text == ch;
  return count;
}

}  // namespace

// A typed drive, directory and pattern, completed with the default name and extension,
// becomes archive_spec. A lone directory (one backslash, no dot) is taken as such.
// Enter on an empty field is taken as a cancel: there is nothing to switch to.
bool switch_prompt() {
  uint8_t save[tall_save_size];
  save_rect(prompt_top, prompt_left, 9, saved_right, save);
  open_prompt("ENTER DRIVE:\\PATH\\SPEC TO SWITCH TO:");
  bool stored = false;
  int16_t key = edit_field(6, 2, 74, "==>", path_buffer, sizeof path_buffer, input_colour());
  if (key == key_enter && path_buffer[0] != '\0' && take_typed_path(path_buffer, sizeof path_buffer, true)) {
    if (count_char(path_buffer, '\\') == 1 && std::strchr(path_buffer, '.') == nullptr)
      append_text(path_buffer, "\\");
    split_path(path_buffer, shell.dialog_drive, shell.dialog_dir, shell.dialog_name,
               shell.dialog_ext);
    if (shell.dialog_name[0] == '\0') copy_text(shell.dialog_name, shell.default_name);
    if (shell.dialog_ext[0] == '\0') copy_text(shell.dialog_ext, shell.default_ext);
    char joined[path_join_size];
    join_path(joined, shell.dialog_drive, shell.dialog_dir, shell.dialog_name, shell.dialog_ext);
    copy_text(shell.archive_spec, joined);
    stored = true;
  }
  restore_rect(prompt_top, prompt_left, 9, saved_right, save);
  return stored;
}

// The member mask, edited in place (*.* when there is none) and stored normalised;
// any key but Enter puts the old mask back.
bool mask_prompt() {
  uint8_t save[tall_save_size];
  save_rect(prompt_top, prompt_left, 9, saved_right, save);
  char kept[sizeof shell.entry_mask];
  copy_text(kept, shell.entry_mask);
  open_prompt("ENTER ARCHIVE FILE MASK BELOW:");
  if (shell.entry_mask[0] == '\0') copy_text(shell.entry_mask, "*.*");
  int16_t key = edit_long_field(6, 2, shell.entry_mask, normalised_name_length, input_colour(),
                                normalised_name_length);
  if (key == key_enter) {
    char normalised[normalised_name_length + 1];
    normalise_name(shell.entry_mask, normalised);
    copy_text(shell.entry_mask, normalised);
  } else {
    copy_text(shell.entry_mask, kept);
  }
  restore_rect(prompt_top, prompt_left, 9, saved_right, save);
  return key == key_enter;
}

// The archive password, typed without being shown; "g" and the password become the
// password option. Anything but Enter on a non-empty text leaves no password at all.
bool password_prompt() {
  uint8_t save[tall_save_size];
  save_rect(prompt_top, prompt_left, 9, saved_right, save);
  open_prompt("ENTER PASSWORD 1-63 CHARACTERS NO SPACES");
  int16_t key = edit_secret_field(6, 2, 74, "==>", shell.password_text,
                                  sizeof shell.password_text, input_colour());
  if (key == key_enter && shell.password_text[0] != '\0') {
    str_join(shell.password_option, {"g", shell.password_text});
  } else {
    shell.password_text[0] = '\0';
    shell.password_option[0] = '\0';
  }
  restore_rect(prompt_top, prompt_left, 9, saved_right, save);
  return key == key_enter;
}

// The question as the window's title and a Y or N answer; nothing else ends it.
bool yes_no_prompt(const char* question) {
  uint8_t save[short_save_size];
  save_rect(prompt_top, prompt_left, 8, saved_right, save);
  int16_t attr = input_colour();
  open_window(prompt_top, prompt_left, 7, 76, attr, attr, window_shadow, question, nullptr);
  put_text(6, 2, attr, "Enter Y or N==>");
  char answer = 'Y';
  wait_choice(&answer, "YN");
  restore_rect(prompt_top, prompt_left, 8, saved_right, save);
  return answer == 'N';
}

// One key, upper-cased, and the walk over the entries' first characters: the first
// entry that starts with it, else the one before the first that starts higher, else
// the last entry.
int16_t first_letter_prompt() {
  save_screen(prompt_top, prompt_left, 8, saved_right, shell.window_save);
  int16_t attr = input_colour();
  open_window(prompt_top, prompt_left, 7, 76, attr, attr, window_shadow,
              "ENTER FIRST LETTER OF FILENAME", "PRESS ESC TO CANCEL");
  put_text(6, 2, attr, "==>");
  int16_t key = read_key();
  int16_t result = -1;
  if (key != key_esc) {
    if (key >= 'a' && key <= 'z') key = int16_t(key - 'a' + 'A');
    uint8_t letter = uint8_t(key & 0xFF);
    result = shell.last_entry;
    for (int16_t index = 0; index <= shell.last_entry; ++index) {
      uint8_t first = uint8_t(shell.entry_table[index].name[0]);
      if (first == letter) {
        result = index;
        break;
      }
      if (first > letter) {
        result = index > 0 ? int16_t(index - 1) : int16_t(0);
        break;
      }
    }
  }
  restore_screen(prompt_top, prompt_left, 8, saved_right, shell.window_save);
  return result;
}

// The new archive's name, add or move, an optional password for it alone, then the
// files to put in; the archiver creates it. The current archive's password option is
// the same afterwards on every way out.
void create_archive_dialog() {
  save_screen(0, 0, shell.last_screen_row, 79, shell.window_save);
  char kept[sizeof shell.password_option];
  copy_text(kept, shell.password_option);
  int16_t attr = input_colour();
  open_window(prompt_top, prompt_left, 9, 76, attr, attr, window_shadow,
              "ENTER DRIVE:PATHNAME OF NEW ARC FILE TO BE CREATED BELOW:", "PRESS ESC TO CANCEL");
  if (edit_field(6, 2, 74, "==>", path_buffer, sizeof path_buffer, attr) == key_enter &&
      take_typed_path(path_buffer, sizeof path_buffer, false)) {
    char answer[2];
    bool answered = false;
    for (;;) {
      if (edit_field(7, 2, 74, "Add or Move files into new ARC file(A or M)=>", answer,
                     sizeof answer, attr) != key_enter)
        break;
      answer[0] = char(std::tolower(uint8_t(answer[0])));
      if (answer[0] == 'a' || answer[0] == 'm') {
        answered = true;
        break;
      }
      error_box("MUST ENTER AN A OR M");
    }
    if (answered) {
      // The option is typed after the "g" it needs, so the password is never copied.
      char* password = shell.password_option + 1;
      shell.password_option[0] = '\0';
      int16_t key = edit_secret_field(8, 2, 74, "Optional password=>", password,
                                      sizeof shell.password_text, attr);
      if (key == key_enter && password[0] != '\0')
        shell.password_option[0] = 'g';
      else
        std::memset(shell.password_option, 0, sizeof shell.password_option);
      if (file_list_pick(answer[0])) run_archiver_list(answer[0], path_buffer);
    }
  }
  copy_text(shell.password_option, kept);
  restore_screen(0, 0, shell.last_screen_row, 79, shell.window_save);
}

// The file-list dialog for the command, then the file list window in picking mode on
// the specification typed, where the user tags the files for the archiver.
bool file_list_pick(char letter) {
  char upper = char(std::toupper(uint8_t(letter)));
  if (file_list_dialog(upper) != key_enter) return false;
  file_list_window(shell.pick_table, shell.files_per_directory, 2, shell.dialog_filespec,
                   shell.colour_words[role_file_list_2]);
  return true;
}
