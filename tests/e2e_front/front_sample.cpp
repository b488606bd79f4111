// A small program on the emulated PC for the fronts' end-to-end tests: text in several
// colours, box and shade characters, then it shows each key it reads until Esc (exit
// status 3); "!" makes it abort, to see the terminal given back on that path too. With
// a DOS file name as its argument it shows the file's first line on row 7. A marker
// ("========>" at column 20, from row 6) moves down with "j" and up with "k", the
// cursor at the start of its row; "h" hides the cursor or shows it again.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc.h"

// Writes text at a row and column in one attribute through the BIOS.
static void put(int row, int column, const char* text, uint8_t attr) {
  for (int i = 0; text[i]; ++i) {
    bios_set_cursor_pos(0, uint8_t(row), uint8_t(column + i));
    bios_write_cells(0, uint8_t(text[i]), attr, 1);
  }
}

int main(int argc, char** argv) {
  pc_start(argc, argv);
  bios_scroll_up(0, 0x07, 0, 0, 24, 79);
  bios_set_blink(0);
  put(0, 0, "Hello", 0x1F);
  put(1, 0, "Warning", 0x4E);
  put(2, 0, "\xC9\xCD\xCD\xBB", 0x0A);
  put(3, 0, "\xB0\xB1\xB2\xDB", 0x07);
  put(4, 0, "Bright", 0xF0);
  put(24, 70, "bottom", 0x30);
  if (argc > 1) {
    char line[64] = "cannot open";
    if (FILE* file = dos_fopen(argv[1], "r")) {
      if (!std::fgets(line, sizeof line, file)) line[0] = '\0';
      line[std::strcspn(line, "\n")] = '\0';
      std::fclose(file);
    }
    put(7, 0, line, 0x07);
  }
  int marker = 6;
  bool hidden = false;
  put(marker, 20, "========>", 0x0C);
  bios_set_cursor_pos(0, uint8_t(marker), 0);
  for (;;) {
    uint16_t key = bios_read_key();
    char ch = char(key & 0xFF);
    if (ch == 27) break;
    if (ch == '!') std::abort();
    char line[16];
    std::snprintf(line, sizeof line, "key %04X", key);
    put(5, 0, line, 0x0E);
    if (ch == 'h') {
      hidden = !hidden;
      bios_set_cursor_type(hidden ? 0x20 : 6, 7);
    }
    if ((ch == 'j' && marker < 24) || (ch == 'k' && marker > 0)) {
      put(marker, 20, "         ", 0x07);
      marker += ch == 'j' ? 1 : -1;
      put(marker, 20, "========>", 0x0C);
    }
    bios_set_cursor_pos(0, uint8_t(marker), 0);
  }
  return 3;
}
