// The archive window: the scrollable listing of the archive's members, the keys that
// move, tag and change local settings, and the keys that end it with a command for the
// command layer.
#pragma once

#include <cstdint>

// Position of the window, kept from one call to the next so a command that leaves the
// archive unchanged brings the window back where it was. While the table is not
// empty: cursor_row = first_list_row + (selected_entry - first_shown), and
// first_shown <= selected_entry <= min(last_entry, first_shown + page_rows - 1).
struct WindowState {
  int16_t first_shown;     // entry shown on first_list_row
  int16_t selected_entry;  // entry the marker points at
  int16_t cursor_row;      // screen row of the marker
};
extern WindowState window_state;

// Shows the entry table and runs the key loop. A resume value of 0 starts from the
// first entry; any other value puts back the image in window_save and keeps the
// previous position. Returns the selected entry's index with shell.command_code set,
// or -1 when the user leaves (command_code untouched).
int16_t archive_window(int16_t resume);
