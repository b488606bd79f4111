// The three nested loops of the shell: selection, reading and the window.
#include "shell/main_loop.h"

#include <cstring>

#include "archive/archive.h"
#include "archive_window/archive_window.h"
#include "archive_window/prompts.h"
#include "commands/dispatch.h"
#include "commands/run.h"
#include "file_list/file_list.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "text/text.h"

namespace {

constexpr const char program_title[] = "TOVEL 8.76";

// A pattern: the file list window picks the archive.
bool has_wildcard(const char* text) { return std::strpbrk(text, "?*") != nullptr; }

// The plain-line failures: the message stays until a key is pressed, and is written
// to standard error once the terminal is given back.
[[noreturn]] void end_after_key(int status) {
  pc_report_at_exit();
  read_key();
  end_program(status);
}

// A pattern whose directory (or drive) does not exist, or cannot be read, ends the
// run with a message instead of an empty list.
void refuse_missing_directory() {
  DosFind find;
  int error = dos_find_first(shell.archive_spec, 0, &find);
  if (error != DOS_PATH_NOT_FOUND && error != DOS_INVALID_DRIVE) return;
  char drive[path_drive_size] = "", directory[path_directory_size] = "";
  char name[path_name_size] = "", extension[path_extension_size] = "";
  split_path(shell.archive_spec, drive, directory, name, extension);
  clear_screen(shell.colour_words[role_command_screen]);
  con_printf("Directory %s:%s not found.\n", drive, directory);
  end_after_key(1);
}

// Selection steps 1 to 12. Returns true with archive_path set to an existing file,
// false to start the selection over (a new specification, or a new archive created).
bool select_archive() {
  shell.password_text[0] = '\0';
  shell.password_option[0] = '\0';
  resolve_archive_spec();
  shell.wildcard_mode = false;
  const char* chosen = shell.archive_spec;
  if (has_wildcard(shell.archive_spec)) {
    refuse_missing_directory();
    shell.wildcard_mode = true;
    show_environment_screen();
    int16_t result = file_list_window(shell.file_table, shell.files_per_directory,
                                      shell.rescan_directory ? 1 : 0, shell.archive_spec,
                                      shell.colour_words[role_file_list_1]);
    shell.rescan_directory = false;
    if (result == file_list_new_spec) {
      shell.rescan_directory = true;
      return false;
    }
    if (result == file_list_create) {
      create_archive_dialog();
      shell.rescan_directory = true;
      return false;
    }
    if (result == file_list_none) end_program(0);
    chosen = chosen_path;
  }
  clear_entry_table();  // a new archive starts untagged
  copy_text(shell.archive_path, chosen);
  if (std::strchr(shell.archive_path, '.') == nullptr) append_text(shell.archive_path, ".arc");
  upper_case(shell.archive_path);
  if (!file_exists(shell.archive_path)) {
    con_printf("File %s not found.\n", shell.archive_path);
    end_after_key(1);  // a failure: never status 0
  }
  return true;
}

// Reading steps 13 and 14. Returns true when the directory was read, false when a file
// picked from the list is no archive (back to the list). A damaged archive whose
// members before the damage could be read is said to be corrupt, then listed, so
// that they can still be extracted.
bool read_directory() {
  int16_t result = read_archive(shell.archive_path);
  if (result == read_ok) return true;
  clear_screen(shell.colour_words[role_command_screen]);
  con_printf("%s %s\n", shell.archive_path, reader_messages[result]);
  if (result == read_corrupt && shell.last_entry >= 0) {
    con_printf("The members before the damage are listed. Press any key to continue.\n");
    read_key();
    return true;
  }
  if (result == read_not_archive) {
    con_printf("Press V to view the file any other key to continue.\n");
    if (!shell.wildcard_mode) pc_report_at_exit();
    int16_t key = read_key();
    if (key == 'v' || key == 'V') run_program("list", shell.archive_path);
    if (shell.wildcard_mode) return false;
    end_program(1);
  }
  con_printf("Press any key to Exit\n");
  end_after_key(1);  // corrupt or not readable: a failure, never status 0
}

}  // namespace

// A search for normal files only: hidden files and directories do not count.
bool file_exists(const char* name) {
  DosFind find;
  return dos_find_first(name, 0, &find) == 0;
}

namespace {

// A directory that is not a drive's root as given (a closing backslash names it
// already).
bool names_directory(const char* spec) {
  size_t length = std::strlen(spec);
  if (length == 0 || spec[length - 1] == '\\' || spec[length - 1] == ':') return false;
  uint8_t attribute = 0;
  return dos_get_attributes(spec, &attribute) == 0 && (attribute & DOS_ATTR_DIRECTORY) != 0;
}

}  // namespace

// An argument without a dot is first tried with the default extension, else taken as
// a directory when it names one with a backslash; the missing parts come from the
// defaults and the start-up drive.
void resolve_archive_spec() {
  char* spec = shell.archive_spec;
  if (std::strchr(spec, '.') == nullptr) {
    char candidate[sizeof shell.archive_spec + 4];
    copy_text(candidate, spec);
    append_text(candidate, ".");
    append_text(candidate, shell.default_ext);
    size_t length = std::strlen(spec);
    if (std::strlen(candidate) < sizeof shell.archive_spec && file_exists(candidate))
      copy_text(shell.archive_spec, candidate);
    else if (std::strchr(spec, '\\') != nullptr && spec[length - 1] != '\\')
      append_text(shell.archive_spec, "\\");
  } else if (names_directory(spec)) {
    // A directory with a dot in its name (as a host path gives it): its archives.
    if (std::strlen(spec) + 1 < sizeof shell.archive_spec) append_text(shell.archive_spec, "\\");
  }
  char drive[path_drive_size] = "", directory[path_directory_size] = "";
  char name[path_name_size] = "", extension[path_extension_size] = "";
  split_path(spec, drive, directory, name, extension);
  if (name[0] == '\0') copy_text(name, shell.default_name);
  if (extension[0] == '\0') copy_text(extension, shell.default_ext);
  if (drive[0] == '\0') {
    drive[0] = static_cast<char>('A' + shell.start_drive);
    drive[1] = '\0';
  }
  if (directory[0] == '\0') {
    char current[dos_directory_size];
    if (dos_get_cwd(static_cast<uint8_t>(drive[0] - 'A'), current, sizeof current) != 0)
      current[0] = '\0';
    copy_text(directory, "\\");
    size_t length = append_text(directory, current);
    if (directory[length - 1] != '\\') append_text(directory, "\\");
  }
  short_directory(drive, directory);  // a long name typed in full, as commands can pass it
  char joined[path_join_size];
  join_path(joined, drive, directory, name, extension);
  copy_text(shell.archive_spec, joined);
}

// The shaded background, the title box and the box that tells what the list shows.
void show_environment_screen() {
  int16_t attr = shell.colour_words[role_main_window];
  fill_rows(0, 0, shell.last_screen_row, 79, 0xB0, attr);
  open_window(6, 37, 10, 58, attr, attr, window_plain, program_title, nullptr);
  open_window(14, 16, 21, 79, attr, attr, window_plain, "CURRENT TOVEL ENVIRONMENT", nullptr);
  print_at(15, 34, attr, "Files found matching filespec:");
  print_at(16, 17, attr, "%|62.62s", shell.archive_spec);
  print_at(17, 34, attr, "Current Disk and Directory is:");
  print_at(18, 17, attr, "%|62.62s", shell.start_dir);
  print_at(19, 34, attr, "Extracted files will be put in:");
  print_at(20, 17, attr, "%|62.62s", shell.extract_dir[0] != '\0' ? shell.extract_dir : shell.start_dir);
}

// Selection, reading and the window, each entered again as the commands ask.
void main_loop() {
  enum class Step { select, read, window } step = Step::select;
  int16_t resume = 0;
  for (;;) {
    switch (step) {
      case Step::select:
        if (select_archive()) step = Step::read;
        break;
      case Step::read:
        if (!read_directory()) {
          step = Step::select;
          break;
        }
        resume = 0;
        step = Step::window;
        break;
      case Step::window: {
        hide_cursor();
        int16_t index = archive_window(resume);
        save_screen(0, 0, shell.last_screen_row, 79, shell.window_save);
        if (index == -1) end_program(0);
        resume = index;
        Continuation next = dispatch_command(index);
        if (next == read_again) step = Step::read;
        if (next == select_again) step = Step::select;
        break;
      }
    }
  }
}
