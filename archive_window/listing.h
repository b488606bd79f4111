// The archive window's listing: the fixed parts of its layout, the entry rows and the
// selection marker, and the moves of the selection over the entry table. Everything
// works on window_state and the shell's entry table; used by archive_window.cpp.
#pragma once

#include <cstdint>

// The frame with the archive's name and the key summary, the column header and the
// overwrite mark.
void draw_window_frame();
// 'O' at the end of the header while extractions overwrite, else a blank.
void draw_overwrite_mark();
// Row 2: the double line under the header, and the password notice while one is set.
void draw_separator();
// The entry's row at the screen row, in the bar colour when tagged.
void draw_entry(int16_t row, int16_t index);
// The marker at cursor_row, and its removal (blanks in the main colour).
void draw_marker();
void erase_marker();
// Blanks the list area and draws the entries from first on (or the empty-table notice).
void draw_list(int16_t first);
// Makes the entry the first shown and the selected one, and redraws the list.
void re_anchor(int16_t index);
// True when window_state satisfies its invariant for the current table (an empty table
// wants the state of a fresh start).
bool window_state_valid();
// Brings window_state into its invariant by clamping; true when it had to change.
bool settle_window_state();
// Acts on the eight movement keys; false for any other key.
bool move_selection(int16_t key);
// Untags every entry.
void clear_tags();
