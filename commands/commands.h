// STAND-IN until the command layer arrives: the dispatch's interface for the main loop,
// and the direct program run the main loop uses for the viewer.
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

// Starts the program (found in the current directory, then along PATH) with the
// argument text as its command tail and waits: its exit status, or -1.
int16_t run_program(const char* name, const char* arguments);
