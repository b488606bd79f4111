// Inside the emulated PC only: BIOS keystrokes, (scan code << 8) | ASCII byte, as a PC
// keyboard BIOS (interrupt 16h, function 00h) returns them for a US keyboard.
#pragma once

#include <cstdint>
#include <string_view>

// Keystrokes with names of their own.
enum : uint16_t {
  key_esc = 0x011B,
  key_backspace = 0x0E08,
  key_tab = 0x0F09,
  key_enter = 0x1C0D,
  key_f1 = 0x3B00,
  key_home = 0x4700,
  key_up = 0x4800,
  key_page_up = 0x4900,
  key_left = 0x4B00,
  key_right = 0x4D00,
  key_end = 0x4F00,
  key_down = 0x5000,
  key_page_down = 0x5100,
  key_insert = 0x5200,
  key_delete = 0x5300,
  key_ctrl_end = 0x7500,
  key_ctrl_home = 0x7700,
};

// The keystroke a typed byte gives: printable ASCII with its key's scan code, control
// characters as their Ctrl-letter (but 8 Backspace, 9 Tab, 13 Enter, 27 Esc), bytes
// from 128 as entered with Alt and the keypad (scan code 0).
uint16_t bios_key_for_char(uint8_t ch);

// Alt with a letter (either case) or a digit: ASCII 0 and the key's scan code
// (Alt-X = 0x2D00, Alt-1 = 0x7800); 0 for characters that have no Alt keystroke.
uint16_t bios_alt_key(uint32_t ch);

// Function key n (1 to 12) alone or with one modifier: 0 none, 1 Shift, 2 Ctrl, 3 Alt.
uint16_t bios_function_key(int n, int modifier);

// The keystroke of a key name, case ignored: Enter, Esc, Tab, Shift-Tab, BS (also
// Backspace), Space, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
// Ctrl-Home, Ctrl-End, Ctrl-Left, Ctrl-Right, Ctrl-PgUp, Ctrl-PgDn, F1 to F12 with
// Shift-, Ctrl- or Alt-, Ctrl-A to Ctrl-Z, Alt-A to Alt-Z, Alt-0 to Alt-9, lt (the
// character <) and gt. 0 when the name is not known.
uint16_t bios_key_for_name(std::string_view name);
