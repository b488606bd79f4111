// The keyboard: key codes and the two single-line editors.
// A key code is the BIOS ASCII byte when it is not 0, else 256 plus the scan code.
#pragma once

#include <cstdint>

constexpr int16_t key_backspace = 8;
constexpr int16_t key_tab = 9;
constexpr int16_t key_enter = 13;
constexpr int16_t key_esc = 27;
constexpr int16_t key_f1 = 315; // F1 to F10 are 315 to 324
constexpr int16_t key_f10 = 324;
constexpr int16_t key_home = 327;
constexpr int16_t key_up = 328;
constexpr int16_t key_pgup = 329;
constexpr int16_t key_left = 331;
constexpr int16_t key_right = 333;
constexpr int16_t key_end = 335;
constexpr int16_t key_down = 336;
constexpr int16_t key_pgdn = 337;
constexpr int16_t key_ins = 338;
constexpr int16_t key_del = 339;
constexpr int16_t key_ctrl_end = 373;
constexpr int16_t key_ctrl_home = 375;

// Waits for a keystroke and returns its key code.
int16_t read_key();
// Shows the prompt and an empty input area after it, width columns in all from
// (row, column; a prompt of width characters or more is cut to width - 1), and edits a
// text of at most size - 1 characters in buffer (which it empties first), the area
// scrolling sideways. Returns 13 (Enter), 27 (Esc) or the code of any other key it does
// not handle; buffer holds the text typed so far. With size < 1 or width < 1 nothing is
// edited and 27 is returned.
int16_t edit_field(int16_t row, int16_t column, int16_t width, const char* prompt, char* buffer,
                   int16_t size, int16_t attr);
// The same for a secret such as a password: the input area shows a '*' for each
// character typed, never the characters themselves.
int16_t edit_secret_field(int16_t row, int16_t column, int16_t width, const char* prompt,
                          char* buffer, int16_t size, int16_t attr);
// Edits a field of len characters (buffer of len + 1 bytes, holding a value) shown in
// width columns (kept within 1 to len) from (row, column); Ins toggles insert mode.
// Returns the code of the key that ended editing; buffer then holds the text without
// trailing blanks. With len < 1 nothing is edited and 27 is returned.
int16_t edit_long_field(int16_t row, int16_t column, char* buffer, int16_t len, int16_t attr,
                        int16_t width);
// Removes trailing blanks in place; returns the new length.
int16_t trim_right(char* text);
