// STAND-IN: N selects again (on *.arc outside wildcard mode); every other command goes
// back to the window. run_program starts the program through DOS.
#include "commands/commands.h"

#include "platform/dos.h"
#include "shell/shell_state.h"
#include "text/text.h"

// Only N is known so far.
Continuation dispatch_command(int16_t) {
  if (shell.command_code != 'N') return back_to_window;
  if (!shell.wildcard_mode) copy_text(shell.archive_spec, "*.arc");
  return select_again;
}

// The DOS program start with its search along PATH.
int16_t run_program(const char* name, const char* arguments) { return dos_exec(name, arguments); }
