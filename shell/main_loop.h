// The main loop: select an archive (from the file list when the specification is a
// pattern), read its directory, run the archive window and its commands, until the
// program ends.
#pragma once

// Runs until the program ends; never returns.
[[noreturn]] void main_loop();

// True when at least one normal file (not hidden, system or a directory) matches.
bool file_exists(const char* name);

// Selection steps 2 to 7: archive_spec completed into drive, directory, name and
// extension, with the default parts and the start-up drive for what it lacks.
void resolve_archive_spec();

// The environment screen drawn beside the file list window in wildcard mode.
void show_environment_screen();
