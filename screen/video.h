// The video layer: adapter detection, the output method, line modes, blinking, the
// video mode, the cursor, and clearing and scrolling through the video BIOS.
// Rows and columns are 0-based; rectangles are top, left, bottom, right, inclusive.
// Attributes are passed as 16-bit values of which the low byte is the attribute byte.
#pragma once

#include <cstdint>

// The library's one record of the adapter, filled by video_init.
struct VideoState {
    int16_t snow_check;      // direct accesses wait for the horizontal retrace (CGA snow)
    int16_t ega_present;     // an EGA-class adapter (also set on VGA)
    int16_t vga_present;     // a VGA display is active
    int16_t mono;            // monochrome adapter
    int16_t use_bios;        // every screen read and write goes through the video BIOS
    int16_t colour;          // colour adapter
    uint16_t screen_segment; // 0xB000 (monochrome) or 0xB800 (colour)
    int16_t rows;            // text rows in use: 25, 43 or 50
};

extern VideoState video_state;

// Cursor shape codes of set_cursor_shape.
constexpr int16_t cursor_mono_underline = 0;
constexpr int16_t cursor_underline = 1;
constexpr int16_t cursor_block = 9;

// Finds the adapter and the output method ("CGA" in the environment forces the
// retrace waits, "BIOS" output through the BIOS) and the row count; selects page 0.
void video_init();
// Rows the BIOS reports (data area 0x40:0x84 plus 1); video_state is left alone.
int16_t screen_rows();
// Switches to 25, 43 or 50 lines: 0 when done, 1 when the adapter cannot (no change).
int16_t set_screen_lines(int16_t lines);
// 0 = bright backgrounds, 1 = blinking. Returns 1 (nothing done) without EGA or VGA.
int16_t set_blink(int16_t mode);
// The BIOS video mode with bit 7 cleared.
int16_t get_video_mode();
// Sets a BIOS video mode (3 colour text, 7 monochrome text).
void set_video_mode(int16_t mode);
// Cursor position of page 0; returns 1 when the cursor is invisible, else 0.
int16_t get_cursor(int16_t* row, int16_t* column);
void set_cursor(int16_t row, int16_t column);
// 0: monochrome underline, 9: full block, any other: colour underline.
void set_cursor_shape(int16_t code);
void hide_cursor();
// Blanks the rectangle in the attribute.
void clear_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr);
// Blanks the inside of a frame drawn on the rectangle (nothing below 3 rows or columns).
void clear_inside(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr);
// Moves the rectangle's content up / down by lines, blanking the freed lines in attr.
void scroll_up(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr, int16_t lines);
void scroll_down(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr, int16_t lines);
// Blanks every row in the attribute and puts the cursor at 0, 0. Returns 0.
int16_t clear_screen(int16_t attr);
// Writes the character count times from the cursor on; the cursor does not move.
void put_cells_at_cursor(uint8_t ch, int16_t attr, int16_t count);
// Moves the cursor one column right (to the next row's column 0 after column 79).
void advance_cursor();
