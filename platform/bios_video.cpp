// Video services (interrupt 10h) of the emulated adapter: modes 3 and 7, cursor,
// pages, scrolling, cells, teletype, blink, fonts and scan lines, and the EGA and VGA
// identification calls, each answering as the adapter kind's own BIOS does.
#include <algorithm>
#include <cstring>

#include "platform/bios.h"
#include "platform/machine.h"

// EGA and VGA have a BIOS of their own with the 11h, 12h and 10h/03h services.
static bool ega_class() { return machine.kind == AdapterKind::vga || machine.kind == AdapterKind::ega; }

// Scan lines each adapter's text mode starts with.
uint16_t default_scan_lines(AdapterKind kind) {
  switch (kind) {
    case AdapterKind::vga: return 400;
    case AdapterKind::cga: return 200;
    default: return 350;
  }
}

// Number of display pages that fit: one on monochrome, four on CGA, up to eight in the
// 32 KiB of EGA and VGA.
static int page_count() {
  if (machine.kind == AdapterKind::mono) return 1;
  int size = std::max<int>(bda_word(bda_page_size), 1);
  int fit = video_memory_size / size;
  return std::min(machine.kind == AdapterKind::cga ? 4 : 8, fit);
}

// Memory of the segment the current mode displays.
static uint8_t* display_memory() {
  return machine.data_area[bda_video_mode] == 7 ? machine.mono_memory : machine.colour_memory;
}

// Byte offset of a page's first cell, or -1 for a page the adapter does not have.
static int page_start(uint8_t page) {
  if (page >= page_count()) return -1;
  return page * bda_word(bda_page_size);
}

// The cell at row, column of a page; the caller keeps row and column on the screen.
static uint8_t* cell(int start, int row, int column) {
  return display_memory() + start + (row * screen_columns + column) * 2;
}

// Rows follow from the scan lines and the font height; the BIOS of an EGA or VGA keeps
// rows - 1 and the character height in the data area, older adapters have neither.
static void recompute_rows() {
  if (!ega_class()) {
    machine.rows = 25;
  } else {
    machine.rows = std::clamp(machine.scan_lines / std::max<int>(machine.font_height, 1), 1, max_screen_rows);
    machine.data_area[bda_rows_minus_one] = uint8_t(machine.rows - 1);
    set_bda_word(bda_char_height, machine.font_height);
  }
  int bytes = machine.rows * screen_columns * 2;
  set_bda_word(bda_page_size, uint16_t((bytes + 255) / 256 * 256));
}

// 00h. Monochrome adapters know only mode 7, CGA no mode 7; every other request
// becomes the 80-column text mode 3. Bit 7 keeps video memory as it is.
void bios_set_mode(uint8_t mode) {
  bool keep_memory = mode & 0x80;
  mode &= 0x7F;
  if (machine.kind == AdapterKind::mono) {
    mode = 7;
  } else if (mode != 7 || machine.kind == AdapterKind::cga) {
    mode = 3;
  }
  uint8_t* area = machine.data_area;
  area[bda_video_mode] = mode;
  set_bda_word(bda_columns, screen_columns);
  set_bda_word(bda_page_offset, 0);
  std::memset(area + bda_cursor_positions, 0, 16);
  area[bda_active_page] = 0;
  set_bda_word(bda_crtc_port, mode == 7 ? 0x3B4 : 0x3D4);
  area[bda_mode_select] = 0x29;  // 80 columns, video on, blink
  area[bda_palette] = mode == 7 ? 0 : 0x30;
  if (ega_class()) {
    // The EGA and VGA BIOS keep the equipment word's video bits in step with the mode.
    uint16_t equipment = uint16_t((bda_word(bda_equipment) & ~0x30) | (mode == 7 ? 0x30 : 0x20));
    set_bda_word(bda_equipment, equipment);
    area[bda_ega_info] = uint8_t(0x60 | (keep_memory ? 0x80 : 0));
    machine.scan_lines = machine.kind == AdapterKind::vga ? machine.next_scan_lines : 350;
  } else {
    machine.scan_lines = default_scan_lines(machine.kind);
  }
  machine.font_height = machine.scan_lines == 400 ? 16 : machine.scan_lines == 350 ? 14 : 8;
  recompute_rows();
  if (mode == 7) {
    bios_set_cursor_type(11, 12);
  } else {
    bios_set_cursor_type(6, 7);
  }
  if (!keep_memory) {
    uint8_t* memory = display_memory();
    for (int i = 0; i < video_memory_size; i += 2) {
      memory[i] = ' ';
      memory[i + 1] = 7;
    }
  }
}

// 01h: kept in the data area for 03h and written to the CRTC's cursor registers.
void bios_set_cursor_type(uint8_t start, uint8_t end) {
  machine.data_area[bda_cursor_start] = start;
  machine.data_area[bda_cursor_end] = end;
  machine.crtc[0x0A] = start;
  machine.crtc[0x0B] = end;
}

// 02h: the position word of the page, row high byte, column low byte.
void bios_set_cursor_pos(uint8_t page, uint8_t row, uint8_t column) {
  if (page >= 8) return;
  set_bda_word(uint16_t(bda_cursor_positions + page * 2), uint16_t(column | row << 8));
}

// 03h: a page's position and the scan lines set with 01h; null outputs are skipped.
void bios_get_cursor(uint8_t page, uint8_t* row, uint8_t* column, uint8_t* start, uint8_t* end) {
  uint16_t position = bda_word(uint16_t(bda_cursor_positions + (page & 7) * 2));
  if (row) *row = uint8_t(position >> 8);
  if (column) *column = uint8_t(position);
  if (start) *start = machine.data_area[bda_cursor_start];
  if (end) *end = machine.data_area[bda_cursor_end];
}

// 05h: the page and its offset in video memory; pages the adapter lacks are refused.
void bios_select_page(uint8_t page) {
  int start = page_start(page);
  if (start < 0) return;
  machine.data_area[bda_active_page] = page;
  set_bda_word(bda_page_offset, uint16_t(start));
}

// Moves a rectangle of a page up (lines > 0) or down (lines < 0) and blanks the rows
// it leaves in attr; 0 lines, or as many as the rectangle is high, blanks it all. The
// rectangle is cut to the screen as the BIOS does.
static void scroll_rect(int start, int lines, uint8_t attr, int top, int left, int bottom, int right) {
  if (start < 0) return;
  bottom = std::min(bottom, machine.rows - 1);
  right = std::min(right, screen_columns - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  int count = lines < 0 ? -lines : lines;
  if (count == 0 || count >= height) count = height;
  int width = (right - left + 1) * 2;
  if (lines >= 0) {
    for (int row = top; row + count <= bottom; ++row) {
      std::memmove(cell(start, row, left), cell(start, row + count, left), size_t(width));
    }
  } else {
    for (int row = bottom; row - count >= top; --row) {
      std::memmove(cell(start, row, left), cell(start, row - count, left), size_t(width));
    }
  }
  int first_blank = lines >= 0 ? bottom - count + 1 : top;
  for (int row = first_blank; row < first_blank + count; ++row) {
    uint8_t* p = cell(start, row, left);
    for (int i = 0; i < width; i += 2) {
      p[i] = ' ';
      p[i + 1] = attr;
    }
  }
}

// 06h and 07h work on the active page, as the BIOS does.
void bios_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  scroll_rect(page_start(machine.data_area[bda_active_page]), lines, attr, top, left, bottom, right);
}

void bios_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  scroll_rect(page_start(machine.data_area[bda_active_page]), -int(lines), attr, top, left, bottom, right);
}

// Byte offset of a page's cursor cell in its segment, or -1.
static int cursor_offset(uint8_t page, uint8_t* row, uint8_t* column) {
  int start = page_start(page);
  if (start < 0) return -1;
  bios_get_cursor(page, row, column, nullptr, nullptr);
  return start + (*row * screen_columns + *column) * 2;
}

// 08h: character and attribute at a page's cursor.
uint16_t bios_read_cell(uint8_t page) {
  uint8_t row, column;
  int offset = cursor_offset(page, &row, &column);
  if (offset < 0 || offset + 1 >= video_memory_size) return 0x0720;
  const uint8_t* p = display_memory() + offset;
  return uint16_t(p[0] | p[1] << 8);
}

// 09h: the cells run on across rows as the BIOS writes them, but never past the end
// of video memory.
void bios_write_cells(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count) {
  uint8_t row, column;
  int offset = cursor_offset(page, &row, &column);
  if (offset < 0) return;
  uint8_t* memory = display_memory();
  for (int i = 0; i < count && offset + 1 < video_memory_size; ++i, offset += 2) {
    memory[offset] = ch;
    memory[offset + 1] = attr;
  }
}

// 0Eh. A character written in column 79 wraps to the next row; a new row below the
// last scrolls the page up one row, the new row taking the attribute of the cell the
// cursor is on.
void bios_teletype(uint8_t ch, uint8_t page) {
  int start = page_start(page);
  if (start < 0) return;
  uint8_t row, column;
  bios_get_cursor(page, &row, &column, nullptr, nullptr);
  int r = std::min<int>(row, machine.rows - 1);
  int c = std::min<int>(column, screen_columns - 1);
  switch (ch) {
    case 7: machine.counters.bells++; return;
    case 8: if (c > 0) --c; break;
    case 10: ++r; break;
    case 13: c = 0; break;
    default:
      *cell(start, r, c) = ch;
      if (++c == screen_columns) {
        c = 0;
        ++r;
      }
  }
  if (r == machine.rows) {
    r = machine.rows - 1;
    uint8_t attr = cell(start, r, c)[1];
    scroll_rect(start, 1, attr, 0, 0, machine.rows - 1, screen_columns - 1);
  }
  bios_set_cursor_pos(page, uint8_t(r), uint8_t(c));
}

// 0Fh: bit 7 of the mode is the "memory kept" flag of the last mode set.
uint8_t bios_get_mode(uint8_t* columns, uint8_t* page) {
  if (columns) *columns = uint8_t(bda_word(bda_columns));
  if (page) *page = machine.data_area[bda_active_page];
  return uint8_t(machine.data_area[bda_video_mode] | (machine.data_area[bda_ega_info] & 0x80));
}

// 10h/03h exists from the EGA on; the bit is the mode control register's blink bit.
void bios_set_blink(uint8_t bl) {
  if (!ega_class()) return;
  uint8_t& mode_select = machine.data_area[bda_mode_select];
  mode_select = uint8_t((mode_select & ~0x20) | ((bl & 1) ? 0x20 : 0));
}

// 11h/11h, 12h, 14h: load a ROM font into block 0 and recompute the rows. The 8x16
// font is the VGA's; an EGA has the 8x14 and 8x8 ones.
void bios_load_rom_font(uint8_t al, uint8_t bl) {
  if (!ega_class() || bl != 0) return;
  uint8_t height = 0;
  if (al == 0x11) height = 14;
  if (al == 0x12) height = 8;
  if (al == 0x14 && machine.kind == AdapterKind::vga) height = 16;
  if (height == 0) return;
  machine.font_height = height;
  recompute_rows();
}

// 12h/10h: BL = 3 (256 KiB) on EGA and VGA; older BIOSes leave BL as it was.
uint8_t bios_ega_info() { return ega_class() ? 0x03 : 0x10; }

// 12h/30h, a VGA service: takes effect at the next mode set.
void bios_select_scan_lines(uint8_t al) {
  if (machine.kind != AdapterKind::vga || al > 2) return;
  static const uint16_t lines[] = {200, 350, 400};
  machine.next_scan_lines = lines[al];
}

// 12h/20h: only counted; there is no printer to print on.
void bios_alternate_print_screen() {
  if (ega_class()) machine.counters.print_screen_selects++;
}

// 1Ah/00h, a VGA service: VGA with colour display (8). Without it AL stays 0.
void bios_display_combination(uint8_t* al, uint8_t* bl) {
  bool vga = machine.kind == AdapterKind::vga;
  if (al) *al = vga ? 0x1A : 0x00;
  if (bl) *bl = vga ? 0x08 : 0x00;
}

// The active page of the displayed segment and the cursor as the CRTC shows it.
VideoView video_view() {
  VideoView view{};
  int start = std::max(page_start(machine.data_area[bda_active_page]), 0);
  view.cells = display_memory() + start;
  view.rows = machine.rows;
  view.mono = machine.data_area[bda_video_mode] == 7;
  view.blink = machine.data_area[bda_mode_select] & 0x20;
  uint8_t row, column;
  bios_get_cursor(machine.data_area[bda_active_page], &row, &column, nullptr, nullptr);
  view.cursor_row = row;
  view.cursor_column = column;
  uint8_t cursor_start = machine.crtc[0x0A];
  uint8_t cursor_end = machine.crtc[0x0B] & 0x1F;
  view.cursor_visible = !(cursor_start & 0x20) && row < machine.rows && column < screen_columns;
  view.cursor_block = (cursor_start & 0x1F) <= cursor_end / 2;
  return view;
}
