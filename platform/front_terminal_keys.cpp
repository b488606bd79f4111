// Terminal keys as BIOS keystrokes: ncurses decodes the terminal's escape sequences
// into key codes, this maps them to the (ASCII, scan) pairs a PC keyboard gives.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/cp437.h"
#include "platform/front_terminal.h"
#include "platform/keys.h"

// Keys that terminfo names only in its extended capabilities, with the sequences the
// common terminals send for them when the description lacks the name (xterm, rxvt).
struct ExtraKey {
  const char* capability;
  uint16_t bios_key;
  const char* sequences[2];
};
static const ExtraKey extra_keys[] = {
    {"kHOM5", key_ctrl_home, {"\033[1;5H", "\033[7^"}},
    {"kEND5", key_ctrl_end, {"\033[1;5F", "\033[8^"}},
    {"kLFT5", 0x7300, {"\033[1;5D", "\033Od"}},
    {"kRIT5", 0x7400, {"\033[1;5C", "\033Oc"}},
    {"kPRV5", 0x8400, {"\033[5;5~", "\033[5^"}},
    {"kNXT5", 0x7600, {"\033[6;5~", "\033[6^"}},
};
constexpr int extra_count = int(sizeof extra_keys / sizeof extra_keys[0]);
// Key codes we give the fallback sequences: far above ncurses' own.
constexpr int own_code_base = 0x7000;

// Key codes ncurses gives each extra key (up to one per capability and sequence).
static int learned_codes[extra_count][3];

// Finds each extra key's code, defining the common sequences ncurses lacks.
void terminal_keys_setup() {
  for (int i = 0; i < extra_count; ++i) {
    learned_codes[i][0] = 0;
    char* value = tigetstr(const_cast<char*>(extra_keys[i].capability));
    if (value && value != reinterpret_cast<char*>(-1)) learned_codes[i][0] = key_defined(value);
    for (int s = 0; s < 2; ++s) {
      const char* sequence = extra_keys[i].sequences[s];
      int code = key_defined(sequence);
      if (code == 0 && define_key(sequence, own_code_base + i) == OK) code = own_code_base + i;
      learned_codes[i][s + 1] = code > 0 ? code : 0;
    }
  }
}

// The fixed ncurses key codes.
static uint16_t bios_key_for_code(uint32_t code) {
  if (code >= uint32_t(KEY_F(1)) && code <= uint32_t(KEY_F(60))) {
    // xterm's numbering: F13-F24 are Shift-F1-F12, F25-F36 Ctrl, F49-F60 Alt.
    int n = int(code) - KEY_F(0) - 1;
    static const int modifiers[] = {0, 1, 2, -1, 3};
    int modifier = modifiers[n / 12];
    return modifier < 0 ? 0 : bios_function_key(n % 12 + 1, modifier);
  }
  switch (code) {
    case KEY_UP: case KEY_SR: return key_up;
    case KEY_DOWN: case KEY_SF: return key_down;
    case KEY_LEFT: case KEY_SLEFT: return key_left;
    case KEY_RIGHT: case KEY_SRIGHT: return key_right;
    case KEY_HOME: case KEY_SHOME: case KEY_A1: case KEY_FIND: return key_home;
    case KEY_END: case KEY_SEND: case KEY_C1: case KEY_SELECT: return key_end;
    case KEY_PPAGE: case KEY_SPREVIOUS: case KEY_A3: return key_page_up;
    case KEY_NPAGE: case KEY_SNEXT: case KEY_C3: return key_page_down;
    case KEY_IC: case KEY_SIC: return key_insert;
    case KEY_DC: case KEY_SDC: return key_delete;
    case KEY_BACKSPACE: return key_backspace;
    case KEY_ENTER: return key_enter;
    case KEY_BTAB: return 0x0F00;
    default: break;
  }
  for (int i = 0; i < extra_count; ++i) {
    for (int code_of : learned_codes[i]) {
      if (code_of != 0 && uint32_t(code_of) == code) return extra_keys[i].bios_key;
    }
  }
  return 0;
}

// Key codes through the tables; characters as typed, beyond ASCII through code
// page 437.
uint16_t bios_key_for_terminal(bool is_key_code, uint32_t value) {
  if (is_key_code) return bios_key_for_code(value);
  // Terminals send DEL for the Backspace key.
  if (value == 127) return key_backspace;
  if (value < 128) return bios_key_for_char(uint8_t(value));
  int byte = unicode_to_cp437(value);
  return byte < 0 ? 0 : bios_key_for_char(uint8_t(byte));
}
