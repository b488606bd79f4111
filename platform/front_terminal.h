// Inside the emulated PC only: the terminal front, video memory shown on a terminal
// through ncursesw and the terminal's keys read as BIOS keystrokes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Why a terminal of the given type (nullptr: $TERM) cannot show the PC screen (not set,
// unknown to terminfo, or unable to place the cursor), or "" when it can. fd is the
// terminal's output; nothing is sent to it.
std::string terminal_refusal(const char* type, int fd);
// Starts the front on a terminal of the given type (nullptr: $TERM) writing to out and
// reading from in: alternate screen, raw keys, colours. False when terminal_refusal
// names a reason, before anything is sent.
bool terminal_start(FILE* out, FILE* in, const char* type);
// Sends a terminfo string capability to out with its padding (tputs).
void terminal_put_padded(const char* capability, FILE* out);
// Appends it, with its padding, to a text.
void terminal_append_padded(const char* capability, std::string* out);
// Terminfo's am and xenl of the terminal in use.
void terminal_margins(bool* auto_margin, bool* wrap_waits);
// Rows and columns of the terminal.
void terminal_size(int* rows, int* columns);
// Sends what changed on the PC screen since the last flush (or the size notice).
void terminal_flush();
// Forgets what the terminal shows, so the next flush repaints every cell.
void terminal_invalidate();
// A keystroke from the terminal, waiting for one when wait is true: 1 and the key, or
// 0 when none came. A resize repaints; while the terminal is too small keys are
// dropped, and Ctrl-C or Esc twice end the program with status 130 (terminal restored).
int terminal_read_key(bool wait, uint16_t* bios_key);
int terminal_input_fd();
// The colours the terminal shows: 16, 8, or 0 for none.
int terminal_colours();
// The rows of the PC screen a child program runs on: the ones the terminal shows.
int terminal_child_rows(int pc_rows);
// While rows > 0 the view shows PC rows 0 to rows - 1 (a child runs on them).
void terminal_hold_child_rows(int rows);
// Gives the terminal back: main screen, modes as they were. Safe more than once.
void terminal_stop();

// The BIOS keystroke for what ncurses' wget_wch returned: is_key_code for KEY_CODE_YES,
// value the key code or character. 0 for keys without one.
uint16_t bios_key_for_terminal(bool is_key_code, uint32_t value);
// The BIOS keystroke of an escape sequence ncurses did not decode: introducer '[' (CSI)
// or 'O' (SS3), then body, the rest up to and including the final character
// ("1;5H", "11~", "[A", "x"). 0 for sequences that are no key the PC has.
uint16_t bios_key_for_sequence(char introducer, std::string_view body);
