// The list-file commands: the names the user picked or tagged go one a line into the
// list file, the archiver or the extractor gets "@" and its name, and the file is
// deleted again. Also the one reaction to a failed run.
#include "commands/list_runs.h"

#include <cstdio>
#include <cstring>

#include "archive/archive.h"
#include "commands/compose.h"
#include "commands/run.h"
#include "file_list/scan.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "shell/list_file.h"
#include "shell/shell_state.h"

namespace {

constexpr char error_message[] = "[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]";
constexpr int16_t reverse_video = 0x70;

// The list file was written but something did not reach it (a full disk).
constexpr int list_write_failed = -1;

// Why the list file could not be made (a DOS error code) or written, in words.
const char* list_failure_reason(int error) {
  uint64_t free_bytes = 1;
  if (dos_disk_free(shell.list_file_name, &free_bytes) == 0 && free_bytes == 0) return "the disk is full";
  uint8_t attribute = 0;
  switch (error) {
    case list_write_failed: return "writing it failed";
    case DOS_PATH_NOT_FOUND: return "the current directory no longer exists";
    case DOS_TOO_MANY_FILES: return "too many files are open";
    case DOS_FILE_EXISTS: return "every name tried was taken meanwhile";
    case DOS_ACCESS_DENIED:
      if (dos_get_attributes(".", &attribute) == 0 && (attribute & DOS_ATTR_READ_ONLY) != 0)
        return "the current directory is read-only";
      return "the host refused access";
    default: return "DOS error";
  }
}

// A list file that could not be made or written is told on the command screen, as a
// failed run of the program it was meant for is.
void report_list_failure(int error) {
  clear_screen(shell.colour_words[role_command_screen]);
  con_printf("Cannot write the list file %s: %s.\n", shell.list_file_name, list_failure_reason(error));
  report_run_error();
}

// Closes the list file; false when something written to it did not reach the file, in
// which case it is deleted (a short list must not stand for the user's choice) and the
// failure told.
bool close_list(FILE* list) {
  bool written = std::ferror(list) == 0;
  if (std::fclose(list) != 0) written = false;
  if (!written) {
    dos_delete(shell.list_file_name);
    report_list_failure(list_write_failed);
  }
  return written;
}

// Makes the list file, or tells why it cannot be made.
FILE* make_list() {
  int error = 0;
  FILE* list = open_list_file(&error);
  if (list == nullptr) report_list_failure(error);
  return list;
}

// Writes a name as a line of the list file and counts it. A name that is no plain file
// name (a wildcard in it would stand for other files, a line feed would end the line)
// is left out; the first one left out is told in the error box.
void put_name(FILE* list, const char* name, int16_t* written, bool* refused) {
  if (const char* refusal = name_refusal(name, false)) {
    if (!*refused) error_box(refusal);
    *refused = true;
    return;
  }
  file_printf(list, "%s\n", name);
  ++*written;
}

// The last piece of a list command: "@" and the list file's name.
void list_argument(char (&argument)[sizeof shell.list_file_name + 1]) {
  str_join(argument, {"@", shell.list_file_name});
}

}  // namespace

// Writes the picked files of pick_table (after an "@" line naming the dialog's drive
// and directory, when it has one) into the list file and runs the archiver with the
// switch of the letter on the archive.
int16_t run_archiver_list(char letter, const char* archive_name) {
  FILE* list = make_list();
  if (list == nullptr) return 1;

  // The directory line: drive and directory of the dialog, without the final
  // backslash (the root of C: is "@C:").
  shell.command_line[0] = '\0';
  if (shell.dialog_drive[0] != '\0') str_join(shell.command_line, {shell.dialog_drive, ":"});
  str_append(shell.command_line, {shell.dialog_dir});
  size_t length = std::strlen(shell.command_line);
  if (length > 0 && shell.command_line[length - 1] == '\\') shell.command_line[--length] = '\0';
  if (length > 0) file_printf(list, "@%s\n", shell.command_line);

  int16_t written = 0;
  bool refused = false;
  for (int16_t k = 0; k < shell.files_per_directory; ++k) {
    const DirEntry& file = shell.pick_table[k];
    if (file.name[0] == '\0') break;
    if (file.tagged == 0 || file.name[0] == DELETED_MARK) continue;
    put_name(list, file.name, &written, &refused);
  }
  if (!close_list(list)) return 1;
  if (written == 0) {
    dos_delete(shell.list_file_name);
    return shell.run_status;
  }

  char argument[sizeof shell.list_file_name + 1];
  list_argument(argument);
  const char switch_text[] = {'-', letter, '\0'};
  if (compose_command_tail({switch_text, shell.password_option, " ", archive_name, " ", argument}))
    run_on_command_screen(shell.archiver_base);
  dos_delete(shell.list_file_name);
  return shell.run_status;
}

// Writes the tagged members, in table order, into the list file and has the extractor
// extract them into the extraction directory.
void run_extract_tagged() {
  FILE* list = make_list();
  if (list == nullptr) return;
  int16_t written = 0;
  bool refused = false;
  for (int16_t k = 0; k <= shell.last_entry; ++k) {
    const ArcEntry& entry = shell.entry_table[k];
    if (entry.tag != 0) put_name(list, entry.name, &written, &refused);
  }
  if (!close_list(list)) return;
  if (written > 0) {
    char argument[sizeof shell.list_file_name + 1];
    list_argument(argument);
    if (compose_command_tail({"-", shell.extract_switch, shell.password_option, " ", shell.archive_path, " ",
                              shell.extract_dir, " ", argument}))
      run_on_command_screen(shell.extractor_base);
  }
  dos_delete(shell.list_file_name);
}

// The screen external programs run on is cleared first, so their output stands alone.
void run_on_command_screen(const char* program) {
  clear_screen(shell.colour_words[role_command_screen]);
  shell.run_status = run_program(program, shell.command_line);
  if (shell.run_status != 0) report_run_error();
}

// A line break, then the error line in reverse video where the cursor stands, so it
// sits below whatever the failed program printed; then one key.
void report_run_error() {
  con_printf("\n");
  if (shell.run_status == -1) tell_start_failure(last_program_name(), dos_exec_error());
  int16_t row = 0, column = 0;
  get_cursor(&row, &column);
  con_printf("%s", error_message);
  paint_attr(row, column, reverse_video, static_cast<int16_t>(sizeof error_message - 1));
  read_key();
}
