// The colour chooser and the colour tests, on the test machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_tool/config_tool.h"
#include "platform/bios.h"
#include "platform/testing.h"
#include "screen/screen.h"

namespace {

// BIOS keystrokes: (scan code << 8) | ASCII.
constexpr uint16_t enter = 0x1C0D, esc = 0x011B, up = 0x4800, down = 0x5000, left = 0x4B00,
                   right = 0x4D00, f1 = 0x3B00, home = 0x4700, letter_a = 0x1E61;

uint8_t attr_at(int row, int column) {
  return video_memory(0xB800)[(row * 80 + column) * 2 + 1];
}

std::string text_at(int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += static_cast<char>(video_memory(0xB800)[(row * 80 + column + i) * 2]);
  return text;
}

class TovelcfgChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_test_reset(AdapterKind::vga, 25);
    video_init();
    config = config_defaults();
  }
  static void press(const std::vector<uint16_t>& keys) {
    for (uint16_t key : keys) pc_test_push_key(key);
  }
};

TEST_F(TovelcfgChooser, StepsForwardAndWraps) {
  struct Case {
    uint16_t word;
    std::vector<uint16_t> keys;
    uint16_t stored;
  } cases[] = {
      {0x1F, {enter}, 0x1F},
      {0x1F, {up, enter}, 0x10},           // foreground 15 wraps to 0
      {0x1F, {down, down, enter}, 0x11},   // Down steps forward as Up does
      {0x1F, {right, right, right, right, right, right, right, enter}, 0x0F},  // back 1 + 7 wraps to 0
      {0x1F, {left, enter}, 0x2F},         // Left steps forward as Right does
      {0x9E, {enter}, 0x1E},               // the blink bit is gone
      {0x9E, {esc}, 0x9E},                 // Esc keeps the old word
      {0x9E, {up, right, esc}, 0x9E},
      {0x1F, {f1, home, letter_a, up, enter}, 0x10},  // other keys neither step nor end
  };
  for (const Case& c : cases) {
    uint16_t word = c.word;
    press(c.keys);
    EXPECT_EQ(choose_colour(word, 15, 0, 24, 80), 0);
    EXPECT_EQ(word, c.stored) << "from " << c.word;
  }
}

TEST_F(TovelcfgChooser, ShowsValuesAndPaintsTheColourTried) {
  uint16_t word = 0x1F;
  press({esc});
  choose_colour(word, 20, 1, 23, 77);
  EXPECT_EQ(text_at(6, 0, 19), "Fore = 15 Back = 1 ");
  EXPECT_EQ(text_at(10, 0, 50), "Press right/left cursor to change background color");
  EXPECT_EQ(text_at(11, 0, 46), "Press up/down cursor to change forground color");

  press({up, right, esc});
  choose_colour(word, 20, 1, 23, 77);
  EXPECT_EQ(word, 0x1F);
  EXPECT_EQ(text_at(6, 0, 17), "Fore = 0 Back = 2");
  // After Esc the region and the test window show the last colour tried.
  for (int row : {0, 5, 20, 23}) {
    EXPECT_EQ(attr_at(row, row <= 5 ? 40 : 77), 0x20) << row;
    EXPECT_EQ(attr_at(row, row <= 5 ? 0 : 1), 0x20) << row;
  }
  EXPECT_NE(attr_at(5, 41), 0x20);
  EXPECT_NE(attr_at(20, 0), 0x20);
  EXPECT_NE(attr_at(20, 78), 0x20);
  EXPECT_NE(attr_at(19, 1), 0x20);
}

// The highlight bar test colours only the marker of the first member row, the file
// list test only the sixteen left columns.
TEST_F(TovelcfgChooser, TestsColourOnlyTheirRegion) {
  struct Cell {
    int row, column;
  };
  struct Case {
    int role;
    const DemoScreen* demo;
    ColourRegion region;
    std::vector<Cell> inside, outside;
  } cases[] = {
      {role_highlight_bar, nullptr, {18, 1, 18, 9}, {{18, 1}, {18, 9}},
       {{18, 0}, {18, 10}, {17, 1}, {19, 9}}},
      {role_file_list_1, &demo_file_list, {15, 0, 24, 16}, {{15, 0}, {24, 15}, {20, 7}},
       {{15, 16}, {24, 16}, {20, 40}}},
  };
  for (const Case& c : cases) {
    clear_screen(prompt_colour);
    draw_demo_screen(demo_archive, 0x1F);
    press({up, esc});
    colour_test(c.role, "CAPTION", c.demo, c.region);
    uint8_t tried = attr_at(c.inside[0].row, c.inside[0].column);
    EXPECT_NE(tried, 0x1F);
    for (Cell cell : c.inside) EXPECT_EQ(attr_at(cell.row, cell.column), tried) << cell.row << "," << cell.column;
    for (Cell cell : c.outside) EXPECT_NE(attr_at(cell.row, cell.column), tried) << cell.row << "," << cell.column;
  }
}

TEST_F(TovelcfgChooser, TestWindowShowsTitleAndCaption) {
  press({enter});
  colour_test(role_main_window, "MAIN WINDOW", &demo_archive, {15, 0, 24, 80});
  EXPECT_EQ(text_at(0, 11, 19), "[COLOR TEST WINDOW]");
  EXPECT_EQ(text_at(5, 14, 13), "[MAIN WINDOW]");
  EXPECT_EQ(text_at(3, 1, 17), " FOREGROUND COLOR");
  EXPECT_EQ(text_at(15, 0, 80), std::string(demo_archive.lines[0]));
  EXPECT_EQ(attr_at(24, 79), 0x1F);
}

// Over any demo but the archive window's, the imitated header rows take role 1's
// colour and the marker role 8's.
TEST_F(TovelcfgChooser, OtherDemosShowHeaderAndBarColours) {
  press({esc});
  colour_test(role_file_list_1, "FILE LIST WINDOW1", &demo_file_list, {15, 0, 24, 16});
  EXPECT_EQ(attr_at(16, 40), config.colour_words[role_main_header]);
  EXPECT_EQ(attr_at(17, 79), config.colour_words[role_main_header]);
  EXPECT_EQ(attr_at(19, 40), config.colour_words[role_main_window]);
}

}  // namespace
