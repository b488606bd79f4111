// BIOS keystrokes of characters and key names.
#include <gtest/gtest.h>

#include "platform/keys.h"

namespace {

// The high byte is the key's scan code, the low byte the character: 'a' and 'A' share 1Eh and
// differ in 61h and 41h. Control codes 3, 5 and 21 take their letter's key (5 is 1205h, on E),
// while 8, 9, 13 and 27 give Backspace, Tab, Enter and Esc. 82h gets scan code 0.
TEST(VideoKeys, CharactersGiveTheirKeysScanCode) {
  const struct { uint8_t ch; uint16_t key; } cases[] = {
      {'a', 0x1E61}, {'A', 0x1E41}, {'x', 0x2D78}, {'1', 0x0231}, {'!', 0x0221}, {'0', 0x0B30},
      {' ', 0x3920}, {'\\', 0x2B5C}, {'/', 0x352F}, {'~', 0x297E}, {'\r', 0x1C0D}, {27, 0x011B},
      {8, 0x0E08},   {9, 0x0F09},   {5, 0x1205},   {3, 0x2E03},   {21, 0x1615},  {0x82, 0x0082},
  };
  for (const auto& c : cases) EXPECT_EQ(bios_key_for_char(c.ch), c.key) << int(c.ch);
}

// Case does not matter, and a name without a keystroke gives 0. Ctrl-H and BS both carry character
// 8; only the scan code, 23h against 0Eh, tells them apart.
TEST(VideoKeys, NamesGiveBiosKeystrokes) {
  const struct { const char* name; uint16_t key; } cases[] = {
      {"Enter", 0x1C0D},     {"esc", 0x011B},      {"Tab", 0x0F09},      {"BS", 0x0E08},
      {"F1", 0x3B00},        {"F10", 0x4400},      {"F11", 0x8500},      {"Shift-F1", 0x5400},
      {"Ctrl-F2", 0x5F00},   {"Alt-F10", 0x7100},  {"Up", 0x4800},       {"Down", 0x5000},
      {"Left", 0x4B00},      {"Right", 0x4D00},    {"Home", 0x4700},     {"End", 0x4F00},
      {"PgUp", 0x4900},      {"PgDn", 0x5100},     {"Ins", 0x5200},      {"Del", 0x5300},
      {"Ctrl-Home", 0x7700}, {"Ctrl-End", 0x7500}, {"Ctrl-E", 0x1205},   {"ctrl-u", 0x1615},
      {"Ctrl-H", 0x2308},    {"Alt-X", 0x2D00},    {"alt-a", 0x1E00},    {"Alt-1", 0x7800},
      {"Alt-0", 0x8100},     {"lt", 0x333C},       {"Space", 0x3920},    {"Shift-Tab", 0x0F00},
      {"F13", 0},            {"Ctrl-1", 0},        {"Bogus", 0},         {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(bios_key_for_name(c.name), c.key) << c.name;
}

}  // namespace
