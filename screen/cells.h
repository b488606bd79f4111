// Screen cells and windows: texts at a position, attribute painters, rectangle copies,
// framed boxes, shadows and titled windows. Every routine follows the output method
// of video_state (BIOS, snow-safe direct, direct). Cells are two bytes, character then
// attribute; a cell buffer holds a rectangle row after row without gaps:
// (bottom - top + 1) * (right - left + 1) * 2 bytes, which the caller provides.
#pragma once

#include <cstdint>

// Frame characters (code page 437) and the shadow attribute.
constexpr uint8_t box_top_left = 218, box_top_right = 191, box_bottom_left = 192,
                  box_bottom_right = 217, box_horizontal = 196, box_vertical = 179;
constexpr int16_t shadow_attr = 7;

// Window types of open_window: frame drawn at once or grown from the centre, with or
// without a shadow.
constexpr int16_t window_plain = 0, window_shadow = 1, window_explode = 10,
                  window_explode_shadow = 11;

// Texts: all return 0. A text is written from (row, column) rightwards in the attribute.
int16_t put_text(int16_t row, int16_t column, int16_t attr, const char* text);
// At most n characters, or up to the NUL.
int16_t put_text_n(int16_t row, int16_t column, int16_t attr, const char* text, int16_t n);
// One character; a NUL writes nothing.
int16_t put_char(int16_t row, int16_t column, int16_t attr, uint8_t ch);
// The common body: up to count characters, stopping at a NUL.
int16_t write_chars(int16_t row, int16_t column, int16_t attr, const char* text, int16_t count);

// Attribute painters: the characters stay.
// count cells of the row from the column rightwards (through the BIOS, not past
// column 79).
void paint_attr(int16_t row, int16_t column, int16_t attr, int16_t count);
// One cell; returns 0. In the BIOS method the cursor is left on the cell.
int16_t paint_cell_attr(int16_t row, int16_t column, int16_t attr);
// count cells of the column from the row downwards, not below row 24.
void paint_attr_column(int16_t row, int16_t column, int16_t attr, int16_t count);

// Rectangle copies between the screen and a cell buffer. The two pairs are one body
// here (memory is flat); both names stay for the callers.
void save_screen(int16_t top, int16_t left, int16_t bottom, int16_t right, void* buffer);
void restore_screen(int16_t top, int16_t left, int16_t bottom, int16_t right, const void* buffer);
void save_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, void* buffer);
void restore_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, const void* buffer);
// Bytes a cell buffer of the rectangle needs.
constexpr int32_t rect_buffer_size(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    return int32_t(bottom - top + 1) * (right - left + 1) * 2;
}

// A single-line frame in the frame attribute, the inside blanked in the fill attribute.
void draw_box(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill, int16_t frame);
// The same box grown from the centre, one row up and down and three columns left and
// right per step. A box under 3 x 3 is drawn at once.
void explode_box(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill, int16_t frame);
// The rectangles explode_box draws, in order, the final box included: stores up to
// capacity of them (top, left, bottom, right) and returns how many there are.
int16_t explode_box_steps(int16_t top, int16_t left, int16_t bottom, int16_t right,
                          int16_t (*boxes)[4], int16_t capacity);
// Lays attribute 7 under and right of the window (whose rectangle is given): 0 when the
// whole shadow was drawn, 1 when it was cut short or left out (limits rows 24, col 79).
int16_t draw_shadow(int16_t top, int16_t left, int16_t bottom, int16_t right);
// A framed window of the type (0 plain, 1 shadow, 10 explode, 11 explode and shadow),
// with a bracketed title on the top edge and footer on the bottom edge (nullptr: none).
// An empty title, or one that does not fit, leaves out both title and footer.
void open_window(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill,
                 int16_t frame, int16_t type, const char* title, const char* footer);
// Fills every row of the rectangle with the character in the attribute (at most 84
// columns wide; a wider rectangle is cut). Returns 0.
int16_t fill_rows(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t ch, int16_t attr);
