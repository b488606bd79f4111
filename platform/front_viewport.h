// Inside the emulated PC only: which rows of the PC screen a terminal shorter than it
// shows. Pure functions, so the rule can be tested without a terminal.
//
// The rule, for a terminal of `lines` lines and a PC screen of `rows` rows (lines <
// rows), after each update:
// 1. The focus is the rows this update wrote (changed rows with something on them; a
//    row only cleared is no focus), together with the cursor's row when the cursor is
//    visible. So a message and the "press a key" line under it are the focus, not the
//    screen cleared for them.
// 2. When the focus fits in the window, the window holds it, moving as little as it
//    can. When it does not (a new screen, a list that scrolled), the window holds the
//    highlight among the written rows if the cursor is hidden and there is one that
//    fits (the rows of the attribute fewest of their cells carry: a selection marker or
//    bar), moving as little as it can; else it shows the top of the focus, where a new
//    screen has its title.
// 3. A visible cursor is always in the window.
// Without a focus the window stays where it was. It starts at the top.
#pragma once

#include <cstdint>

struct ViewportInput {
  int rows;           // rows of the PC screen
  int lines;          // lines of the terminal
  int top;            // first PC row shown until now; -1 for none yet
  int first_changed;  // rows written by this update, -1 when none
  int last_changed;
  int cursor_row;     // -1 when the cursor is hidden
  int marker_first;   // the highlight's rows within the written ones, -1 when none
  int marker_last;
};

// The first PC row to show: 0 when the terminal holds the whole screen.
int viewport_top(const ViewportInput& in);

// A PC character that shows nothing: blank, NUL or FFh.
bool is_blank(uint8_t ch);

// The highlight among rows first_row to last_row of cells (80 (character, attribute)
// pairs a row): the attribute carried by the fewest cells of those rows, counting only
// attributes that mark a run of at least three cells with something written in it,
// and only when no other attribute is as rare. Sets *first and *last to the rows it
// is on, or both to -1 when there is none.
void highlight_rows(const uint8_t* cells, int first_row, int last_row, int* first, int* last);
