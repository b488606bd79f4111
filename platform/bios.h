// The PC BIOS as plain functions: video services (interrupt 10h), the keyboard
// (interrupt 16h), the equipment word, the BIOS data area, text video memory, the
// CGA status port and the CRT controller ports. Register arguments keep their BIOS
// names in the comments so a reader can hold a call next to the BIOS reference.
#pragma once

#include <cstdint>

// ---- Video, interrupt 10h ----

// 00h: set video mode (AL). Modes 3 (80x25 colour text) and 7 (monochrome text);
// clears the screen and resets the row count to 25.
void bios_set_mode(uint8_t mode);
// 01h: cursor start (CH) and end (CL) scan lines; bit 5 of start hides the cursor.
void bios_set_cursor_type(uint8_t start, uint8_t end);
// 02h: cursor position on a page (BH, DH, DL).
void bios_set_cursor_pos(uint8_t page, uint8_t row, uint8_t column);
// 03h: cursor position and scan lines of a page.
void bios_get_cursor(uint8_t page, uint8_t* row, uint8_t* column, uint8_t* start, uint8_t* end);
// 05h: select the active display page.
void bios_select_page(uint8_t page);
// 06h / 07h: scroll the rectangle up / down by lines (0 blanks it), filling with
// blanks in attr. Rows and columns are inclusive.
void bios_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
void bios_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
// 08h: character (low byte) and attribute (high byte) at the cursor of a page.
uint16_t bios_read_cell(uint8_t page);
// 09h: write character and attribute count times from the cursor; the cursor stays.
void bios_write_cells(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count);
// 0Eh: teletype output: CR, LF, BS and BEL act, other characters are written with the
// cell's attribute kept; the screen scrolls at the bottom row.
void bios_teletype(uint8_t ch, uint8_t page);
// 0Fh: current mode (AL), columns (AH) and active page (BH).
uint8_t bios_get_mode(uint8_t* columns, uint8_t* page);
// 10h, AL=03h: BL=0 makes attribute bit 7 a bright background, BL=1 makes it blink.
void bios_set_blink(uint8_t bl);
// 11h: load a ROM font into a block (AL = 11h 8x14, 12h 8x8, 14h 8x16; BL = block).
// The row count follows from the font height and the scan lines.
void bios_load_rom_font(uint8_t al, uint8_t bl);
// 12h, BL=10h: EGA information; returns BL as the BIOS leaves it (10h unchanged
// when there is no EGA).
uint8_t bios_ega_info();
// 12h, BL=30h: select scan lines for text modes (AL = 0 200, 1 350, 2 400).
void bios_select_scan_lines(uint8_t al);
// 12h, BL=20h: select the alternate print-screen routine.
void bios_alternate_print_screen();
// 1Ah, AL=00h: display combination code; *al is 1Ah when supported, *bl the active
// display code (7 VGA mono, 8 VGA colour).
void bios_display_combination(uint8_t* al, uint8_t* bl);

// ---- Machine state the programs read directly ----

// The equipment word (0x40:0x10); bits 4 and 5 both set mean a monochrome adapter.
uint16_t bios_equipment_word();
// A byte of the BIOS data area at segment 0x40 (0x49 mode, 0x62 active page,
// 0x63 CRT controller port, 0x84 rows - 1, ...).
uint8_t bios_data_byte(uint16_t offset);
uint16_t bios_data_word(uint16_t offset);
// Text video memory at a segment (0xB000 or 0xB800): 32 KiB of (character, attribute)
// cells, row r column c of page 0 at byte (r * 80 + c) * 2. The segment the adapter
// does not decode gives memory nothing shows.
uint8_t* video_memory(uint16_t segment);
// I/O ports: 0x3DA (CGA status, bit 0 alternates so retrace waits end), and the CRT
// controller index/data pairs at 0x3D4/0x3D5 and 0x3B4/0x3B5 (cursor registers 0Ah, 0Bh).
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
// CLI and STI. Nothing can interrupt the emulated PC; they only keep the count balanced.
void disable_interrupts();
void enable_interrupts();

// ---- Keyboard, interrupt 16h ----

// 00h: waits for a keystroke and returns it as (scan code << 8) | ASCII byte. The
// front shows the screen as it now is before waiting.
uint16_t bios_read_key();
// 01h: 1 and the keystroke (left in the queue) when one is waiting, else 0.
int bios_peek_key(uint16_t* key);
