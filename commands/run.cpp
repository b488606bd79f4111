// Program runs through the DOS program start.
#include "commands/run.h"

#include <cstring>

#include "commands/compose.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

// The program the last run_program was asked to start, for the report of a failure.
static char last_program[dos_path_size];

// A tail longer than max_program_tail is refused by dos_exec itself, which then tells
// why through dos_exec_error like any other start that failed.
int16_t run_program(const char* name, const char* arguments) {
  static_assert(max_program_tail + 1 == dos_tail_size);
  copy_text(last_program, name);
  return static_cast<int16_t>(dos_exec(name, arguments));
}

const char* last_program_name() { return last_program; }

// Only the one reason the user cannot mend by a setting is told: the rest (a program
// not found, a command too long) have their own messages where they arise.
void tell_start_failure(const char* name, int error) {
  if (error == DOS_INVALID_FORMAT) con_printf("%s is a DOS program; this system cannot run it\n", name);
}

// The interpreter's own status is not passed on: a completed run counts as success.
int16_t run_command(const char* line) {
  const char* interpreter = dos_getenv("COMSPEC");
  if (interpreter == nullptr || interpreter[0] == '\0') return -1;
  char tail[dos_tail_size];
  if (!str_join(tail, {"/C ", line})) return -1;
  return dos_exec(interpreter, tail) == -1 ? -1 : 0;
}

// A text cut to fit would run a different command, so one that does not fit runs
// nothing and the user is told why.
bool compose_command_tail(std::initializer_list<const char*> pieces) {
  if (str_join(shell.command_line, pieces) &&
      std::strlen(shell.command_line) <= static_cast<size_t>(max_program_tail))
    return true;
  error_box(command_too_long_message);
  return false;
}
