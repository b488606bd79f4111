// Terminal keys as BIOS keystrokes: ncurses decodes the escape sequences its terminfo
// entry names into key codes, this maps them to the (ASCII, scan) pairs a PC keyboard
// gives. Sequences the entry does not name (a terminal of another kind than TERM says,
// modified keys, the application keypad) are decoded here from their xterm, rxvt and
// Linux console forms, so that they never reach the program as Esc and loose letters.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <cstdlib>
#include <string_view>

#include "platform/cp437.h"
#include "platform/front_terminal.h"
#include "platform/keys.h"

namespace {

// Modifiers as bios_function_key counts them.
constexpr int mod_none = 0, mod_shift = 1, mod_ctrl = 2, mod_alt = 3;

// The cursor and editing keys alone (Shift gives the same), with Ctrl and with Alt.
enum Nav { nav_up, nav_down, nav_left, nav_right, nav_home, nav_end, nav_page_up, nav_page_down, nav_insert, nav_delete };
struct NavKeys {
  uint16_t plain, ctrl, alt;
};
constexpr NavKeys nav_keys[] = {
    {key_up, 0x8D00, 0x9800},        {key_down, 0x9100, 0xA000},      {key_left, 0x7300, 0x9B00},
    {key_right, 0x7400, 0x9D00},     {key_home, key_ctrl_home, 0x9700}, {key_end, key_ctrl_end, 0x9F00},
    {key_page_up, 0x8400, 0x9900},   {key_page_down, 0x7600, 0xA100}, {key_insert, 0x9200, 0xA200},
    {key_delete, 0x9300, 0xA300},
};

// The keystroke of a cursor or editing key with a modifier.
uint16_t nav_key(int nav, int modifier) {
  const NavKeys& k = nav_keys[nav];
  return modifier == mod_ctrl ? k.ctrl : modifier == mod_alt ? k.alt : k.plain;
}

// xterm's modifier parameter (1 + Shift 1, Alt 2, Ctrl 4) as the one modifier a PC
// keystroke can carry: Ctrl before Alt before Shift.
int modifier_of(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  return bits & 4 ? mod_ctrl : bits & 2 ? mod_alt : bits & 1 ? mod_shift : mod_none;
}

// The numeric keypad in application mode (SS3 and a letter) as a PC keypad with
// NumLock on: the character with the keypad key's scan code.
uint16_t keypad_key(char final) {
  static const char letters[] = "pqrstuvwxyjkmno";
  static const char characters[] = "0123456789*+-./";
  static const uint8_t scans[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x37, 0x4E, 0x4A, 0x53, 0x35};
  if (final == 'M') return key_enter;
  if (final == 'l') return bios_key_for_char(',');
  if (final == 'X') return bios_key_for_char('=');
  for (int i = 0; letters[i]; ++i)
    if (letters[i] == final) return uint16_t(scans[i] << 8 | uint8_t(characters[i]));
  return 0;
}

// The key of a final letter shared by the CSI and SS3 forms (arrows, Home, End, F1-F4).
uint16_t lettered_key(char final, int modifier) {
  switch (final) {
    case 'A': return nav_key(nav_up, modifier);
    case 'B': return nav_key(nav_down, modifier);
    case 'C': return nav_key(nav_right, modifier);
    case 'D': return nav_key(nav_left, modifier);
    case 'H': return nav_key(nav_home, modifier);
    case 'F': return nav_key(nav_end, modifier);
    case 'P': case 'Q': case 'R': case 'S': return bios_function_key(final - 'P' + 1, modifier);
    default: return 0;
  }
}

// The key of a "CSI number ~" sequence (VT220 numbering; rxvt's Home and End too).
uint16_t numbered_key(int number, int modifier) {
  switch (number) {
    case 1: case 7: return nav_key(nav_home, modifier);
    case 2: return nav_key(nav_insert, modifier);
    case 3: return nav_key(nav_delete, modifier);
    case 4: case 8: return nav_key(nav_end, modifier);
    case 5: return nav_key(nav_page_up, modifier);
    case 6: return nav_key(nav_page_down, modifier);
    case 11: case 12: case 13: case 14: case 15: return bios_function_key(number - 10, modifier);
    case 17: case 18: case 19: case 20: case 21: return bios_function_key(number - 11, modifier);
    case 23: case 24: return bios_function_key(number - 12, modifier);
    default: return 0;
  }
}

// The sequence ncurses bound to a key code it returned, decoded.
uint16_t bound_sequence_key(uint32_t code) {
  char* sequence = keybound(int(code), 0);
  if (sequence == nullptr) return 0;
  uint16_t key = 0;
  if (sequence[0] == '\033' && (sequence[1] == '[' || sequence[1] == 'O') && sequence[2] != '\0')
    key = bios_key_for_sequence(sequence[1], sequence + 2);
  std::free(sequence);
  return key;
}

// The fixed ncurses key codes; any other (the keypad, modified keys that terminfo
// names in its extended capabilities, kUP5 and the like) through its sequence.
uint16_t bios_key_for_code(uint32_t code) {
  if (code >= uint32_t(KEY_F(1)) && code <= uint32_t(KEY_F(60))) {
    // xterm's numbering: F13-F24 are Shift-F1-F12, F25-F36 Ctrl, F49-F60 Alt.
    int n = int(code) - KEY_F(0) - 1;
    static const int modifiers[] = {mod_none, mod_shift, mod_ctrl, -1, mod_alt};
    int modifier = modifiers[n / 12];
    return modifier < 0 ? 0 : bios_function_key(n % 12 + 1, modifier);
  }
  switch (code) {
    case KEY_UP: case KEY_SR: return key_up;
    case KEY_DOWN: case KEY_SF: return key_down;
    case KEY_LEFT: case KEY_SLEFT: return key_left;
    case KEY_RIGHT: case KEY_SRIGHT: return key_right;
    case KEY_HOME: case KEY_SHOME: case KEY_FIND: return key_home;
    case KEY_END: case KEY_SEND: case KEY_SELECT: return key_end;
    case KEY_PPAGE: case KEY_SPREVIOUS: return key_page_up;
    case KEY_NPAGE: case KEY_SNEXT: return key_page_down;
    case KEY_IC: case KEY_SIC: return key_insert;
    case KEY_DC: case KEY_SDC: return key_delete;
    case KEY_BACKSPACE: return key_backspace;
    case KEY_ENTER: return key_enter;
    case KEY_BTAB: return 0x0F00;
    default: return bound_sequence_key(code);
  }
}

}  // namespace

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

// Parameters (digits and ";") then the final character; CSI finals of rxvt ("^" Ctrl,
// "$" Shift, "@" both) end a number as "~" does. The Linux console's F1-F5 are "[[A" to
// "[[E".
uint16_t bios_key_for_sequence(char introducer, std::string_view body) {
  if (body.empty()) return 0;
  char final = body.back();
  std::string_view parameters = body.substr(0, body.size() - 1);
  if (introducer == '[' && parameters == "[") return final >= 'A' && final <= 'E' ? bios_function_key(final - 'A' + 1, 0) : 0;
  int values[2] = {0, 0};
  int count = parameters.empty() ? 0 : 1;
  for (char c : parameters) {
    if (c >= '0' && c <= '9' && values[count - 1] < 1000) {
      values[count - 1] = values[count - 1] * 10 + (c - '0');
    } else if (c == ';' && count < 2) {
      ++count;
    } else {
      return 0;
    }
  }
  if (introducer == 'O') {
    // SS3: an optional modifier before the letter (old xterm), the keypad, rxvt's
    // Ctrl-arrows in lower case.
    int modifier = count > 0 ? modifier_of(values[0]) : mod_none;
    if (final >= 'a' && final <= 'd') return lettered_key(char(final - 'a' + 'A'), mod_ctrl);
    if (uint16_t key = lettered_key(final, modifier)) return key;
    return count == 0 ? keypad_key(final) : 0;
  }
  int number = values[0];
  int modifier = count >= 2 ? modifier_of(values[1]) : mod_none;
  switch (final) {
    case '~': return numbered_key(number, modifier);
    case '^': return numbered_key(number, mod_ctrl);
    case '@': return numbered_key(number, mod_ctrl);
    case '$': return numbered_key(number, mod_shift);
    case 'Z': return 0x0F00;
    case 'a': case 'b': case 'c': case 'd': return lettered_key(char(final - 'a' + 'A'), mod_shift);
    default: break;
  }
  // "CSI 1 ; m X": the number is 1 (or absent), the modifier second.
  if (number > 1) return 0;
  return lettered_key(final, modifier);
}
