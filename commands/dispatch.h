// Command dispatch: turns the archive window's command code into a run of the
// archiver, the extractor, the viewer or the editor, and says how the main loop goes on.
#pragma once

#include <cstdint>

// How the main loop goes on after a command.
enum Continuation : int16_t {
  back_to_window,  // the window reappears as it was
  read_again,      // read the same archive again, window from its first entry
  select_again,    // resolve archive_spec anew
};

// Carries out shell.command_code for the selected entry.
Continuation dispatch_command(int16_t entry);
