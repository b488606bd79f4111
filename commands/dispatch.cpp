// STAND-IN: N selects again (on *.arc outside wildcard mode); every other command goes
// back to the window.
#include "commands/dispatch.h"

#include "shell/shell_state.h"
#include "text/text.h"

Continuation dispatch_command(int16_t) {
  if (shell.command_code != 'N') return back_to_window;
  if (!shell.wildcard_mode) copy_text(shell.archive_spec, "*.arc");
  return select_again;
}
