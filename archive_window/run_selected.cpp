// R: tries out a program member. It is extracted into the current directory of the
// work drive, started there with the parameters the user types, and deleted again.
#include "archive_window/run_selected.h"

#include <cstring>

#include "commands/compose.h"
#include "commands/list_runs.h"
#include "commands/run.h"
#include "file_list/line_mode.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

namespace {

// Only these two extensions name a program DOS starts directly.
bool is_program_extension(const char* extension) {
  return std::strcmp(extension, "EXE") == 0 || std::strcmp(extension, "COM") == 0;
}

}  // namespace

// Members that are not a plain one-word EXE or COM name are passed over without a
// word; a failed extraction is reported and nothing runs. The current drive is the
// work drive only around the two runs.
void run_selected() {
  // The name goes into the extractor's command tail, so it must be one plain word.
  if (!is_command_safe_name(shell.run_name)) return;
  char base[10], extension[10];
  if (get_field(shell.run_name, 1, base, '.', 9) == nullptr) return;
  if (get_field(shell.run_name, 2, extension, '.', 9) == nullptr) return;
  upper_case(extension);
  if (!is_program_extension(extension)) return;

  // No destination: the member lands in the current directory of the work drive. The
  // password goes with it, so a garbled member comes out as the program it is.
  if (!str_join(shell.command_line,
                {"-e", shell.password_option, " ", shell.archive_path, " ", shell.run_name}))
    return;
  dos_set_drive(uint8_t(shell.work_drive));
  shell.run_status = run_program(shell.extractor_base, shell.command_line);
  dos_set_drive(uint8_t(shell.start_drive));
  if (shell.run_status != 0) {
    report_run_error();
    return;
  }

  // Whatever key ends the input, the program runs with what was typed.
  char parameters[79];
  int16_t row, column;
  get_cursor(&row, &column);
  edit_field(row, column, 80, "OPTIONAL PROGRAM PRAMATERS=>", parameters, sizeof parameters,
             int16_t(shell.mono_bar_colour));
  con_printf("\nExecuting %s\n\n", base);

  // The name is tried bare (a file without extension, "GAME."), then with .COM, then
  // with .EXE, and the first one found starts. ".\" keeps the search in the current
  // directory: a program of the same base name along PATH is never started in its
  // place. Files written out never get the host's execute permission; the program
  // gets it for this run only. Its status is not looked at, nor is a failed deletion;
  // a program this system cannot run is named.
  dos_set_drive(uint8_t(shell.work_drive));
  dos_allow_exec(shell.run_name);
  int why = DOS_FILE_NOT_FOUND;
  for (const char* tried : {".", ".COM", ".EXE"}) {
    char program[sizeof base + 6];
    char found[dos_path_size];
    str_join(program, {".\\", base, tried});
    int error = dos_find_program(program, found, sizeof found);
    if (error == DOS_INVALID_FORMAT) why = error;
    if (error != 0) continue;
    why = run_program(program, parameters) == -1 ? dos_exec_error() : 0;
    break;
  }
  tell_start_failure(shell.run_name, why);
  if (dos_delete(shell.run_name) != 0) dos_allow_exec(shell.run_name, false);
  dos_set_drive(uint8_t(shell.start_drive));

  get_cursor(&row, &column);
  print_at(row, 0, int16_t(shell.mono_bar_colour), "Press any key to continue");
  read_key();
  if (screen_rows() != video_state.rows) reapply_line_mode();
}
