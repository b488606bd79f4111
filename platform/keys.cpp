// The keyboard's layout as the BIOS reports it: which scan code each character's key
// has, and the keystrokes of function, cursor, Ctrl and Alt keys.
#include "platform/keys.h"

#include <array>
#include <cctype>

// Scan codes of the US layout's character keys, each row of the keyboard from its
// first scan code, unshifted and shifted.
struct KeyRow {
  uint8_t first_scan;
  const char* plain;
  const char* shifted;
};
constexpr KeyRow key_rows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

// Scan code of each ASCII character's key, 0 where none.
static constexpr std::array<uint8_t, 128> make_scan_table() {
  std::array<uint8_t, 128> table{};
  for (const KeyRow& row : key_rows) {
    for (int i = 0; row.plain[i]; ++i) {
      table[uint8_t(row.plain[i])] = uint8_t(row.first_scan + i);
      table[uint8_t(row.shifted[i])] = uint8_t(row.first_scan + i);
    }
  }
  return table;
}
static constexpr std::array<uint8_t, 128> scan_of = make_scan_table();

// Control characters come from Ctrl with a letter (or a digit-row key), except the
// four with keys of their own.
uint16_t bios_key_for_char(uint8_t ch) {
  switch (ch) {
    case 0: return 0x0300;  // Ctrl-2 (Ctrl-@)
    case 8: return key_backspace;
    case 9: return key_tab;
    case 13: return key_enter;
    case 27: return key_esc;
    case 28: return 0x2B1C;  // Ctrl-backslash
    case 29: return 0x1B1D;  // Ctrl-]
    case 30: return 0x071E;  // Ctrl-6 (Ctrl-^)
    case 31: return 0x0C1F;  // Ctrl-minus (Ctrl-_)
    case 127: return 0x0E7F; // Ctrl-Backspace
    default: break;
  }
  if (ch < 27) return uint16_t(scan_of[uint8_t('a' + ch - 1)] << 8 | ch);
  if (ch < 128) return uint16_t(scan_of[ch] << 8 | ch);
  return ch;
}

// Alt keystrokes carry no ASCII byte, only the key's scan code.
uint16_t bios_alt_key(uint32_t ch) {
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  if (ch >= 'a' && ch <= 'z') return uint16_t(scan_of[ch] << 8);
  // Alt with the digit row has scan codes of its own: Alt-1 = 78h to Alt-0 = 81h.
  if (ch >= '1' && ch <= '9') return uint16_t((0x78 + ch - '1') << 8);
  if (ch == '0') return 0x8100;
  return 0;
}

// F1-F10 and their Shift, Ctrl and Alt forms run in blocks of ten; F11 and F12
// came later and have codes of their own.
uint16_t bios_function_key(int n, int modifier) {
  if (n < 1 || n > 12 || modifier < 0 || modifier > 3) return 0;
  if (n <= 10) {
    static const uint8_t first[] = {0x3B, 0x54, 0x5E, 0x68};  // F1, Shift-F1, Ctrl-F1, Alt-F1
    return uint16_t((first[modifier] + n - 1) << 8);
  }
  static const uint8_t f11[] = {0x85, 0x87, 0x89, 0x8B};
  return uint16_t((f11[modifier] + n - 11) << 8);
}

// Case-blind comparison of a name with a lower-case word.
static bool same_name(std::string_view name, std::string_view word) {
  if (name.size() != word.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(uint8_t(name[i])) != word[i]) return false;
  }
  return true;
}

// Removes a modifier prefix ("shift-", "ctrl-", "alt-") when the name starts with it.
static bool take_prefix(std::string_view* name, std::string_view prefix) {
  if (name->size() <= prefix.size() || !same_name(name->substr(0, prefix.size()), prefix)) return false;
  name->remove_prefix(prefix.size());
  return true;
}

struct NamedKey {
  const char* name;
  uint16_t key;
};
constexpr NamedKey named_keys[] = {
    {"enter", key_enter},        {"esc", key_esc},
    {"tab", key_tab},            {"shift-tab", 0x0F00},
    {"bs", key_backspace},       {"backspace", key_backspace},
    {"space", 0x3920},           {"up", key_up},
    {"down", key_down},          {"left", key_left},
    {"right", key_right},        {"home", key_home},
    {"end", key_end},            {"pgup", key_page_up},
    {"pgdn", key_page_down},     {"ins", key_insert},
    {"del", key_delete},         {"ctrl-home", key_ctrl_home},
    {"ctrl-end", key_ctrl_end},  {"ctrl-left", 0x7300},
    {"ctrl-right", 0x7400},      {"ctrl-pgup", 0x8400},
    {"ctrl-pgdn", 0x7600},       {"lt", 0x333C},
    {"gt", 0x343E},
};

// Fixed names first, then a modifier prefix with a function key, letter or digit.
uint16_t bios_key_for_name(std::string_view name) {
  for (const NamedKey& named : named_keys) {
    if (same_name(name, named.name)) return named.key;
  }
  std::string_view base = name;
  int modifier = 0;
  if (take_prefix(&base, "shift-")) {
    modifier = 1;
  } else if (take_prefix(&base, "ctrl-")) {
    modifier = 2;
  } else if (take_prefix(&base, "alt-")) {
    modifier = 3;
  }
  if (base.size() >= 2 && base.size() <= 3 && (base[0] == 'f' || base[0] == 'F')) {
    int n = 0;
    for (char c : base.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    return bios_function_key(n, modifier);
  }
  if (base.size() != 1) return 0;
  uint8_t ch = uint8_t(std::tolower(uint8_t(base[0])));
  // Ctrl-H, Ctrl-I and Ctrl-M keep their letter's scan code, unlike BS, Tab and Enter.
  if (modifier == 2 && ch >= 'a' && ch <= 'z') return uint16_t(scan_of[ch] << 8 | (ch - 'a' + 1));
  if (modifier == 3) return bios_alt_key(ch);
  return 0;
}
