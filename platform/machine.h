// Inside the emulated PC only: the machine's state as one record, shared by the BIOS
// services, the test hooks and the fronts.
#pragma once

#include <cstdint>

#include "platform/testing.h"

// Text video memory per segment, and the size of the keyboard queue.
constexpr int video_memory_size = 32768;
constexpr int key_queue_size = 256;
constexpr int screen_columns = 80;
constexpr int max_screen_rows = 50;

// BIOS data area offsets (segment 0x40) the services keep up to date.
enum : uint16_t {
  bda_equipment = 0x10,
  bda_video_mode = 0x49,
  bda_columns = 0x4A,
  bda_page_size = 0x4C,
  bda_page_offset = 0x4E,
  bda_cursor_positions = 0x50,  // 8 words, column low byte, row high byte
  bda_cursor_end = 0x60,
  bda_cursor_start = 0x61,
  bda_active_page = 0x62,
  bda_crtc_port = 0x63,         // word: 0x3D4 colour, 0x3B4 monochrome
  bda_mode_select = 0x65,       // copy of the mode control register; bit 5 = blink
  bda_palette = 0x66,
  bda_rows_minus_one = 0x84,
  bda_char_height = 0x85,       // word
  bda_ega_info = 0x87,
  bda_ega_switches = 0x88,
  bda_vga_flags = 0x89,
};

struct Machine {
  AdapterKind kind;
  uint8_t mono_memory[video_memory_size];    // segment 0xB000
  uint8_t colour_memory[video_memory_size];  // segment 0xB800
  uint8_t data_area[256];                    // segment 0x40
  int rows;                   // rows shown (25 on cga and mono, whatever 0x84 says)
  uint16_t scan_lines;        // 200, 350 or 400
  uint16_t next_scan_lines;   // chosen with 12h/30h; takes effect at the next mode set
  uint8_t font_height;        // 8, 14 or 16
  uint8_t crtc_index;
  uint8_t crtc[32];           // CRT controller registers (0Ah/0Bh: cursor start/end)
  uint8_t retrace;            // the status port's bit 0, flipped on each read
  bool interrupts_enabled;
  PcTestCounters counters;
  uint16_t keys[key_queue_size];
  int key_head;
  int key_count;
};

extern Machine machine;

// Scan lines of the adapter's text mode after a mode set: 400 VGA, 350 EGA and
// monochrome, 200 CGA.
uint16_t default_scan_lines(AdapterKind kind);

// Sets the machine to power-on state for the adapter kind with about the given rows.
void machine_reset(AdapterKind kind, int rows);

// Data area words, little-endian as on the PC.
uint16_t bda_word(uint16_t offset);
void set_bda_word(uint16_t offset, uint16_t value);

// What the fronts show: the active page of the displayed segment.
struct VideoView {
  const uint8_t* cells;  // rows * 80 (character, attribute) pairs
  int rows;
  bool mono;             // monochrome display (mode 7): attributes as MDA shows them
  bool blink;            // attribute bit 7 blinks (else: bright background)
  int cursor_row;
  int cursor_column;
  bool cursor_visible;
  bool cursor_block;     // covers at least the lower half of the cell
};
VideoView video_view();

// The keyboard queue.
bool key_queue_push(uint16_t key);
bool key_queue_pop(uint16_t* key);
bool key_queue_peek(uint16_t* key);
