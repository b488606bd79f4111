// The colour phase: a test window per colour role over a demo screen, and the
// chooser that steps through foreground and background colours live.
#include "config_tool/config_tool.h"

#include "screen/screen.h"

namespace {

// The test window covers rows 0 to 5, columns 0 to 40.
constexpr int16_t test_bottom = 5, test_right = 40;
constexpr int16_t foreground_count = 16, background_count = 8;

}  // namespace

// Draws the ten lines of a demo screen on rows 15 to 24.
void draw_demo_screen(const DemoScreen& screen, int16_t attr) {
  for (int i = 0; i < demo_rows; ++i)
    put_text(static_cast<int16_t>(demo_first_row + i), 0, attr, screen.lines[i]);
}

// The chooser: the attribute is rebuilt from a foreground 0 to 15 and a background 0
// to 7, so a colour set here never has the blink bit. Up and Down step the
// foreground, Left and Right the background, both only forward, wrapping round.
int16_t choose_colour(uint16_t& word, int16_t first_row, int16_t column, int16_t last_row,
                      int16_t width) {
  int foreground = word & 0x0F;
  int background = (word >> 4) & 0x07;
  set_cursor(10, 0);
  tty_printf("Press right/left cursor to change background color\n");
  tty_printf("Press up/down cursor to change forground color\n");
  con_printf("Press, Enter to set new color, ESC to exit.");
  for (;;) {
    int16_t attr = static_cast<int16_t>(background * 16 + foreground);
    for (int16_t row = 0; row <= test_bottom; ++row) paint_attr(row, 0, attr, test_right + 1);
    for (int16_t row = first_row; row <= last_row; ++row) paint_attr(row, column, attr, width);
    set_cursor(6, 0);
    tty_printf("Fore = %d Back = %d   ", foreground, background);
    switch (read_key()) {
      case key_enter:
        word = static_cast<uint16_t>(attr);
        return 0;
      case key_esc:
        return 0;
      case key_up:
      case key_down:
        foreground = (foreground + 1) % foreground_count;
        break;
      case key_left:
      case key_right:
        background = (background + 1) % background_count;
        break;
      default:
        break;
    }
  }
}

// One colour test. Over every demo but the archive window's own, the header rows and
// the selection marker of the imitated archive window are painted in their roles'
// colours, so the picture shows the colours already chosen.
void colour_test(int role, const char* caption, const DemoScreen* demo, ColourRegion region) {
  int16_t current = static_cast<int16_t>(config.colour_words[role]);
  open_window(0, 0, test_bottom, test_right, current, current, window_plain,
              "COLOR TEST WINDOW", caption);
  put_text(3, 1, current, " FOREGROUND COLOR");
  if (demo != nullptr) {
    draw_demo_screen(*demo, static_cast<int16_t>(config.colour_words[role_main_window]));
    if (demo != &demo_archive) {
      int16_t header = static_cast<int16_t>(config.colour_words[role_main_header]);
      paint_attr(16, 0, header, demo_width);
      paint_attr(17, 0, header, demo_width);
      paint_attr(18, 1, static_cast<int16_t>(config.colour_words[role_highlight_bar]), 9);
    }
  }
  choose_colour(config.colour_words[role], region.first_row, region.column, region.last_row,
                region.width);
}
