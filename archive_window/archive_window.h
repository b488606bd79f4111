// STAND-IN until the archive window arrives: its interface for the main loop, and the
// create-archive dialog the main loop calls after F7 in the file list.
#pragma once

#include <cstdint>

// Shows the entry table; returns the selected entry's index with command_code set, or
// -1 when the user leaves. A resume value of 0 starts from the first entry.
int16_t archive_window(int16_t resume);

// Asks for a new archive's name and files and has the archiver create it.
void create_archive_dialog();
