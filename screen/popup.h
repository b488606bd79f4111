// Pop-up windows that save the area they cover and put it back when closed, and the
// error box built on them.
#pragma once

#include <cstdint>

// Frame styles of draw_frame.
constexpr int16_t frame_none = 0, frame_single = 1, frame_double = 2, frame_shaded = 3;

struct Popup {
    int16_t top, left, bottom, right;
    int16_t fill_attr;
    int16_t frame_attr;
    int16_t style;
    const char* title;  // the caller's text, not copied; nullptr for none
    const char* footer; // likewise
    int16_t width;
    int16_t height;
    int16_t inside_width;
    int16_t inside_height;
    int16_t cursor_row; // relative to top and left; 1, 1 after creation
    int16_t cursor_column;
    uint8_t* save_buffer; // width * height * 2 bytes of covered cells
};

// A new pop-up (nothing drawn), or nullptr when memory is short.
Popup* popup_create(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill,
                    int16_t frame, int16_t style, const char* title, const char* footer);
// Every operation below does nothing and returns 1 for a nullptr pop-up.
// Saves the covered area, draws the frame with title and footer, puts the cursor on
// inside position 1, 1 and hides it. Returns 0.
int16_t popup_open(Popup* popup);
// Moves the cursor to the inside position: 1 (nothing done) when row or column is past
// the inside, else 0.
int16_t popup_goto(Popup* popup, int16_t row, int16_t column);
// Writes the text centred on the inside row, never past the last inside column. 1 when
// the row is past the inside, else 0.
int16_t popup_center_text(Popup* popup, int16_t row, const char* text, int16_t attr);
// Puts the saved area back and releases the pop-up. Returns 0.
int16_t popup_close(Popup* popup);

// A frame of the style on the rectangle, the inside blanked in the fill attribute
// (style 0: the whole rectangle blanked).
void draw_frame(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill,
                int16_t frame, int16_t style);
// The same with a bracketed title and footer (texts, possibly empty), placed as by
// open_window.
void draw_frame_titled(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill,
                       int16_t frame, int16_t style, const char* title, const char* footer);
// A red box at the top left with the message, until a key is pressed; the screen is
// put back afterwards (the cursor stays hidden).
void error_box(const char* message);
