// Program runs through the DOS program start.
#include "commands/run.h"

#include <cstring>

#include "commands/compose.h"
#include "platform/dos.h"

int16_t run_program(const char* name, const char* arguments) {
  if (std::strlen(arguments) > static_cast<size_t>(max_program_tail)) return -1;
  return static_cast<int16_t>(dos_exec(name, arguments));
}

// The interpreter's own status is not passed on: a completed run counts as success.
int16_t run_command(const char* line) {
  const char* interpreter = dos_getenv("COMSPEC");
  if (interpreter == nullptr || interpreter[0] == '\0') return -1;
  char tail[dos_tail_size];
  if (!str_join(tail, {"/C ", line})) return -1;
  return dos_exec(interpreter, tail) == -1 ? -1 : 0;
}
