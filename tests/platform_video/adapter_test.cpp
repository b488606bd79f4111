// The virtual adapter answers as each kind's BIOS does: detection, fonts and scan lines,
// teletype, scrolling, cursor, ports.
#include <gtest/gtest.h>

#include <string>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/testing.h"

namespace {

// Text of row r, columns c to c + n - 1, of page 0 in the displayed segment.
std::string row_text(int r, int c = 0, int n = 80) {
  // The view is fetched anew on each call, so it follows the displayed page: after
  // bios_select_page(1) the same row and column read page 1.
  VideoView view = video_view();
  std::string text;
  // A cell is two bytes, character first, so row 23, column 78 starts at byte (23 * 80 + 78) * 2 =
  // 3836. The index is linear: an n that runs past column 79 goes on into the next row.
  for (int i = 0; i < n; ++i) text += char(view.cells[(r * 80 + c + i) * 2]);
  return text;
}

uint8_t attr_at(int r, int c) { return video_view().cells[(r * 80 + c) * 2 + 1]; }

// Writes text at the cursor through teletype.
void type(const char* text) {
  for (const char* p = text; *p; ++p) bios_teletype(uint8_t(*p), 0);
}

// Expected answers of one adapter kind. dcc_bl counts only where dcc_al is 0x1A; the test skips it
// for the other kinds.
struct Detection {
  AdapterKind kind;
  uint16_t equipment_video;  // bits 4-5
  uint8_t ega_bl;
  uint8_t dcc_al, dcc_bl;
  uint8_t rows_minus_one;
  uint16_t crtc_port;
  uint8_t mode;
  uint16_t segment;
};

TEST(VideoAdapter, DetectionAnswersMatchEachKind) {
  const Detection cases[] = {
      {AdapterKind::vga, 0x20, 0x03, 0x1A, 8, 24, 0x3D4, 3, 0xB800},
      {AdapterKind::ega, 0x20, 0x03, 0x00, 0, 24, 0x3D4, 3, 0xB800},
      {AdapterKind::cga, 0x20, 0x10, 0x00, 0, 0, 0x3D4, 3, 0xB800},
      {AdapterKind::mono, 0x30, 0x10, 0x00, 0, 0, 0x3B4, 7, 0xB000},
  };
  for (const Detection& d : cases) {
    SCOPED_TRACE(int(d.kind));
    pc_test_reset(d.kind, 25);
    EXPECT_EQ(bios_equipment_word() & 0x30, d.equipment_video);
    EXPECT_EQ(bios_ega_info(), d.ega_bl);
    // 0x55 is none of the expected answers, so an AL that the call leaves unwritten fails the
    // comparison instead of passing by luck.
    uint8_t al = 0x55, bl = 0x55;
    bios_display_combination(&al, &bl);
    EXPECT_EQ(al, d.dcc_al);
    if (al == 0x1A) {
      EXPECT_EQ(bl, d.dcc_bl);
    }
    EXPECT_EQ(bios_data_byte(0x84), d.rows_minus_one);
    EXPECT_EQ(bios_data_word(0x63), d.crtc_port);
    uint8_t columns, page;
    EXPECT_EQ(bios_get_mode(&columns, &page), d.mode);
    EXPECT_EQ(columns, 80);
    EXPECT_EQ(page, 0);
    // The view shows 25 rows on every kind, although the data byte at 0x84 checked above is 0 on
    // the CGA and the monochrome adapter.
    EXPECT_EQ(video_view().rows, 25);
    // Video memory of the adapter's segment is what shows.
    bios_set_cursor_pos(0, 1, 2);
    bios_write_cells(0, 'Z', 0x1E, 1);
    // Row 1, column 2 is cell 82, so the character is at byte 164 and its attribute at 165.
    EXPECT_EQ(video_memory(d.segment)[(80 + 2) * 2], 'Z');
    EXPECT_EQ(video_memory(d.segment)[(80 + 2) * 2 + 1], 0x1E);
  }
}

// rows is what the view shows and byte_84 what the BIOS data area holds: one less than the rows on
// VGA and EGA, 0 on the kinds without font services. Rows are scan lines divided by font height,
// rounded down: 400 / 8 = 50, 350 / 8 = 43.
struct FontCase {
  AdapterKind kind;
  int scan_lines_al;  // -1: not selected
  uint8_t font_al;
  int rows;           // shown rows afterwards
  uint8_t byte_84;
};

TEST(VideoAdapter, FontsAndScanLinesSetTheRows) {
  const FontCase cases[] = {
      {AdapterKind::vga, 2, 0x12, 50, 49},  // 400 lines, 8x8
      {AdapterKind::vga, 1, 0x12, 43, 42},  // 350 lines, 8x8
      {AdapterKind::vga, 2, 0x14, 25, 24},  // 400 lines, 8x16
      {AdapterKind::ega, -1, 0x12, 43, 42},
      {AdapterKind::ega, -1, 0x11, 25, 24},
      {AdapterKind::ega, -1, 0x14, 25, 24},  // no 8x16 font on an EGA
      {AdapterKind::cga, -1, 0x12, 25, 0},   // no font services before the EGA
      {AdapterKind::mono, -1, 0x12, 25, 0},
  };
  for (const FontCase& f : cases) {
    // The trace packs kind and font into one number; a remainder of 18 after dividing by 1000 is
    // font 0x12. The scan line choice is not in it, so the first two VGA cases print the same
    // trace.
    SCOPED_TRACE(int(f.kind) * 1000 + f.font_al);
    pc_test_reset(f.kind, 25);
    // The order matters: a scan line choice takes effect at the next mode set, and a mode set
    // brings back 25 rows, so the font has to be loaded last.
    if (f.scan_lines_al >= 0) bios_select_scan_lines(uint8_t(f.scan_lines_al));
    bios_set_mode(f.kind == AdapterKind::mono ? 7 : 3);
    bios_load_rom_font(f.font_al, 0);
    EXPECT_EQ(video_view().rows, f.rows);
    EXPECT_EQ(bios_data_byte(0x84), f.byte_84);
  }
}

TEST(VideoAdapter, ResetRowsAndModeSetGoBackTo25) {
  // asked is the row count requested from pc_test_reset and rows what the kind can give: an EGA
  // asked for 50 shows 43, CGA and mono stay at 25.
  const struct { AdapterKind kind; int asked; int rows; } cases[] = {
      {AdapterKind::vga, 50, 50}, {AdapterKind::vga, 43, 43}, {AdapterKind::ega, 50, 43},
      {AdapterKind::ega, 43, 43}, {AdapterKind::cga, 50, 25}, {AdapterKind::mono, 43, 25},
  };
  for (const auto& c : cases) {
    pc_test_reset(c.kind, c.asked);
    EXPECT_EQ(video_view().rows, c.rows);
    bios_select_scan_lines(2);
    bios_set_mode(3);
    EXPECT_EQ(video_view().rows, 25);
  }
}

TEST(VideoAdapter, ModeSetClearsUnlessBit7AndKeepsMonoInMode7) {
  pc_test_reset(AdapterKind::vga, 25);
  bios_write_cells(0, 'X', 0x4F, 3);
  // 0x83 is mode 3 with bit 7 set. The bit keeps the screen contents and is still there when the
  // mode is read back.
  bios_set_mode(0x83);
  EXPECT_EQ(row_text(0, 0, 3), "XXX");
  EXPECT_EQ(bios_get_mode(nullptr, nullptr), 0x83);
  bios_set_mode(3);
  EXPECT_EQ(row_text(0, 0, 3), "   ");
  EXPECT_EQ(attr_at(0, 0), 7);
  pc_test_reset(AdapterKind::mono, 25);
  // Asking a monochrome adapter for mode 3 leaves it in mode 7, with the equipment bits still
  // saying monochrome.
  bios_set_mode(3);
  EXPECT_EQ(bios_get_mode(nullptr, nullptr), 7);
  EXPECT_EQ(bios_equipment_word() & 0x30, 0x30);
}

TEST(VideoAdapter, TeletypeActsOnControlsAndScrollsAtTheBottom) {
  pc_test_reset(AdapterKind::vga, 25);
  // The backspace only moves the cursor, so D overwrites C. The bell is counted and moves nothing,
  // which leaves the cursor at column 2 after "xy".
  type("ABC\bD\r\nxy\a");
  EXPECT_EQ(row_text(0, 0, 4), "ABD ");
  EXPECT_EQ(row_text(1, 0, 3), "xy ");
  EXPECT_EQ(pc_test_counters().bells, 1);
  uint8_t row, column;
  bios_get_cursor(0, &row, &column, nullptr, nullptr);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 2);
  // Column 79 wraps; the row below the last scrolls everything up one row, the new row
  // blank in the attribute of the cell the cursor is on.
  bios_set_cursor_pos(0, 24, 0);
  bios_write_cells(0, ' ', 0x1E, 80);
  bios_set_cursor_pos(0, 24, 78);
  // p lands in column 78 and q in column 79, which wraps past row 24. The scroll takes "pq" to row
  // 23 and "xy" from row 1 to row 0, and the new row gets the 0x1E written above.
  type("pq");
  EXPECT_EQ(row_text(23, 78, 2), "pq");
  EXPECT_EQ(row_text(0, 0, 2), "xy");
  EXPECT_EQ(attr_at(24, 0), 0x1E);
  bios_get_cursor(0, &row, &column, nullptr, nullptr);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 0);
  // On the last row a line feed alone scrolls, so "pq" goes up once more, from row 23 to 22.
  type("\n");
  EXPECT_EQ(row_text(22, 78, 2), "pq");
}

TEST(VideoAdapter, TeletypeKeepsTheCellAttribute) {
  pc_test_reset(AdapterKind::cga, 25);
  // Writing cells does not move the cursor, so "hi" starts on the first of these five cells and
  // should change only their characters.
  bios_write_cells(0, ' ', 0x2A, 5);
  type("hi");
  EXPECT_EQ(attr_at(0, 0), 0x2A);
  EXPECT_EQ(attr_at(0, 1), 0x2A);
}

// Fills every cell with a letter per row and the row number as attribute.
void fill_rows() {
  // Row 0 is all 'a' with attribute 0, row 24 all 'y' with attribute 24, so a cell that was moved
  // tells which row it came from.
  for (int r = 0; r < 25; ++r) {
    bios_set_cursor_pos(0, uint8_t(r), 0);
    bios_write_cells(0, uint8_t('a' + r), uint8_t(r), 80);
  }
}

TEST(VideoAdapter, ScrollAndClearRectangles) {
  pc_test_reset(AdapterKind::vga, 25);
  fill_rows();
  // The arguments are lines, attribute, top, left, bottom, right, with the edges included: rows 2
  // to 5, columns 3 to 10. The checks read one column more on each side to show that the
  // neighbours stay.
  bios_scroll_up(1, 0x1F, 2, 3, 5, 10);
  EXPECT_EQ(row_text(2, 2, 10), "cddddddddc");
  EXPECT_EQ(row_text(4, 3, 8), "ffffffff");
  EXPECT_EQ(row_text(5, 2, 10), "f        f");
  EXPECT_EQ(attr_at(5, 3), 0x1F);
  EXPECT_EQ(attr_at(5, 11), 5);
  // Rows 10 to 14 hold k to o. Moving down by two puts k in row 12 and m in row 14, drops n and o,
  // and leaves row 15 alone.
  bios_scroll_down(2, 0x70, 10, 0, 14, 79);
  EXPECT_EQ(row_text(10, 0, 1), " ");
  EXPECT_EQ(row_text(11, 0, 1), " ");
  EXPECT_EQ(row_text(12, 0, 1), "k");
  EXPECT_EQ(row_text(14, 0, 1), "m");
  EXPECT_EQ(row_text(15, 0, 1), "p");
  // 0 lines, or more than the rectangle holds, blank it; edges past the screen are cut.
  bios_scroll_up(0, 0x07, 20, 70, 21, 200);
  EXPECT_EQ(row_text(20, 68, 12), "uu          ");
  bios_scroll_down(9, 0x07, 22, 0, 23, 0);
  EXPECT_EQ(row_text(22, 0, 2), " w");
  EXPECT_EQ(row_text(23, 0, 2), " x");
  EXPECT_EQ(row_text(24, 0, 1), "y");
}

TEST(VideoAdapter, CursorShapeVisibilityAndCrtcRegisters) {
  pc_test_reset(AdapterKind::vga, 25);
  uint8_t start, end;
  bios_get_cursor(0, nullptr, nullptr, &start, &end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
  EXPECT_TRUE(video_view().cursor_visible);
  EXPECT_FALSE(video_view().cursor_block);
  // Bit 5 (0x20) of the start line hides the cursor, and the BIOS hands it back as part of the
  // start value.
  bios_set_cursor_type(0x26, 7);
  bios_get_cursor(0, nullptr, nullptr, &start, nullptr);
  EXPECT_EQ(start & 0x20, 0x20);
  EXPECT_FALSE(video_view().cursor_visible);
  bios_set_cursor_type(0, 7);
  EXPECT_TRUE(video_view().cursor_visible);
  EXPECT_TRUE(video_view().cursor_block);
  // Direct CRTC writes change the shape without the BIOS knowing.
  port_out(0x3D4, 0x0A);
  // The CRTC is an index and data pair: the write to 0x3D4 picks the register, the one to 0x3D5
  // sets it.
  port_out(0x3D5, 11);
  port_out(0x3D4, 0x0B);
  port_out(0x3D5, 13);
  EXPECT_FALSE(video_view().cursor_block);
  port_out(0x3D4, 0x0A);
  EXPECT_EQ(port_in(0x3D5), 11);
  bios_get_cursor(0, nullptr, nullptr, &start, nullptr);
  // The BIOS still reports the start line of the last bios_set_cursor_type call, while the port
  // reads 11.
  EXPECT_EQ(start, 0);
  pc_test_reset(AdapterKind::mono, 25);
  bios_get_cursor(0, nullptr, nullptr, &start, &end);
  EXPECT_EQ(start, 11);
  EXPECT_EQ(end, 12);
  port_out(0x3D4, 0x0A);  // not decoded by a monochrome adapter
  port_out(0x3B4, 0x0A);
  port_out(0x3B5, 0x20);
  EXPECT_FALSE(video_view().cursor_visible);
}

TEST(VideoAdapter, RetraceBitAlternatesSoWaitsEnd) {
  const struct { AdapterKind kind; uint16_t port; } cases[] = {{AdapterKind::cga, 0x3DA}, {AdapterKind::mono, 0x3BA}};
  for (const auto& c : cases) {
    pc_test_reset(c.kind, 25);
    // The snow-safe wait: while bit 0 is 1, then until it is 1.
    int reads = 0;
    while ((port_in(c.port) & 1) && reads < 10) ++reads;
    while (!(port_in(c.port) & 1) && reads < 10) ++reads;
    EXPECT_LT(reads, 10);
    // Reading the port changes its answer, so two reads in a row must differ, whichever of them is
    // evaluated first.
    EXPECT_NE(port_in(c.port) & 1, port_in(c.port) & 1);
  }
}

TEST(VideoAdapter, InterruptFlagAndCounters) {
  pc_test_reset(AdapterKind::cga, 25);
  EXPECT_EQ(pc_test_interrupts_enabled(), 1);
  disable_interrupts();
  EXPECT_EQ(pc_test_interrupts_enabled(), 0);
  enable_interrupts();
  EXPECT_EQ(pc_test_interrupts_enabled(), 1);
  EXPECT_EQ(pc_test_counters().cli, 1);
  EXPECT_EQ(pc_test_counters().sti, 1);
}

TEST(VideoAdapter, BlinkSwitchOnlyFromTheEga) {
  pc_test_reset(AdapterKind::vga, 25);
  EXPECT_TRUE(video_view().blink);
  bios_set_blink(0);
  EXPECT_FALSE(video_view().blink);
  bios_set_mode(3);
  EXPECT_TRUE(video_view().blink);
  pc_test_reset(AdapterKind::cga, 25);
  bios_set_blink(0);
  EXPECT_TRUE(video_view().blink);
  port_out(0x3D8, 0x09);  // the CGA's own mode control register, blink bit clear
  EXPECT_FALSE(video_view().blink);
}

TEST(VideoAdapter, PagesHaveTheirOwnCursorAndMemory) {
  pc_test_reset(AdapterKind::vga, 25);
  bios_set_cursor_pos(1, 3, 4);
  bios_write_cells(1, 'P', 0x07, 1);
  bios_select_page(1);
  EXPECT_EQ(bios_data_byte(0x62), 1);
  // A page takes 4096 bytes, more than the 80 * 25 * 2 = 4000 its cells need, so page offsets are
  // multiples of 4096.
  EXPECT_EQ(bios_data_word(0x4E), 4096);
  EXPECT_EQ(row_text(3, 4, 1), "P");
  EXPECT_EQ(video_view().cursor_row, 3);
  EXPECT_EQ(video_memory(0xB800)[4096 + (3 * 80 + 4) * 2], 'P');
  pc_test_reset(AdapterKind::mono, 25);
  bios_select_page(1);
  EXPECT_EQ(bios_data_byte(0x62), 0);
}

TEST(VideoAdapter, CellWritesStopAtTheEndOfVideoMemory) {
  pc_test_reset(AdapterKind::vga, 25);
  bios_set_cursor_pos(7, 24, 0);
  // Page 7 starts at 28672 and its row 24 at 32512, which leaves 128 cells up to 32768. The count
  // asks for far more, and the last cell written is the one at 32766.
  bios_write_cells(7, '#', 0x07, 65535);
  EXPECT_EQ(video_memory(0xB800)[32766], '#');
  bios_set_cursor_pos(0, 0, 0);
  bios_write_cells(0, 'r', 0x17, 1);
  // A cell is read as one word, attribute in the high byte and character in the low: 0x1772 here.
  EXPECT_EQ(bios_read_cell(0), 0x1700 | 'r');
}

}  // namespace
