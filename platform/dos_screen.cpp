// The DOS world on the emulated PC's screen: console output through the BIOS
// teletype, started programs in a pseudo-terminal shown in video memory. Apart from
// the DOS services, so that programs without a screen (the companions) link neither
// the screen nor the terminal libraries.
#include "platform/bios.h"
#include "platform/child_run.h"
#include "platform/dos_state.h"

namespace {

// Tabs go to the next multiple of 8 columns, as DOS does.
void screen_write_char(uint8_t ch) {
  uint8_t page = bios_data_byte(0x62);
  if (ch == '\t') {
    uint8_t row, column, start_line, end_line;
    bios_get_cursor(page, &row, &column, &start_line, &end_line);
    do {
      bios_teletype(' ', page);
      ++column;
    } while (column % 8 != 0 && column < 80);
    return;
  }
  bios_teletype(ch, page);
}

}  // namespace

void dos_start() {
  dos_world.screen_write = screen_write_char;
  dos_world.screen_run = child_run_on_screen;
  dos_start_world(true);
}
