// Pop-up windows that put back what they covered, and the error box.
#include "screen/popup.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/bios.h"
#include "screen/cells.h"
#include "screen/video.h"

// Records the rectangle and its derived sizes and allocates the save buffer.
Popup* popup_create(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill,
                    int16_t frame, int16_t style, const char* title, const char* footer)
{
    Popup* popup = new (std::nothrow) Popup{};
    if (popup == nullptr)
        return nullptr;
    popup->top = top;
    popup->left = left;
    popup->bottom = bottom;
    popup->right = right;
    popup->fill_attr = fill;
    popup->frame_attr = frame;
    popup->style = style;
    popup->title = title;
    popup->footer = footer;
    // Both edges belong to the rectangle, hence the + 1: the error box, columns 0 to 30 and rows 0
    // to 5, is 31 wide and 6 high, with an inside of 29 by 4.
    popup->width = int16_t(right - left + 1);
    popup->height = int16_t(bottom - top + 1);
    popup->inside_width = style != frame_none ? int16_t(popup->width - 2) : popup->width;
    popup->inside_height = int16_t(popup->height - 2);
    popup->cursor_row = 1;
    popup->cursor_column = 1;
    popup->save_buffer = new (std::nothrow) uint8_t[size_t(rect_buffer_size(top, left, bottom, right))];
    // The half-built pop-up is released here, so a caller gets either one with its save buffer or
    // nullptr.
    if (popup->save_buffer == nullptr) {
        delete popup;
        return nullptr;
    }
    return popup;
}

int16_t popup_open(Popup* popup)
{
    if (popup == nullptr)
        return 1;
    // Saving has to come before drawing, or the buffer would hold the frame instead of the covered
    // cells.
    save_rect(popup->top, popup->left, popup->bottom, popup->right, popup->save_buffer);
    draw_frame_titled(popup->top, popup->left, popup->bottom, popup->right, popup->fill_attr,
                      popup->frame_attr, popup->style, popup->title, popup->footer);
    popup_goto(popup, 1, 1);
    hide_cursor();
    return 0;
}

int16_t popup_goto(Popup* popup, int16_t row, int16_t column)
{
    // Only the far limits are tested; inside positions count from 1, since 0 would address the top
    // or left edge itself.
    if (popup == nullptr || row > popup->inside_height || column > popup->inside_width)
        return 1;
    set_cursor(int16_t(popup->top + row), int16_t(popup->left + column));
    popup->cursor_row = row;
    popup->cursor_column = column;
    return 0;
}

// Centres the text on the inside row, starting no further left than inside column 1
// and cut at the last inside column.
int16_t popup_center_text(Popup* popup, int16_t row, const char* text, int16_t attr)
{
    if (popup == nullptr || row > popup->inside_height)
        return 1;
    const int32_t length = int32_t(strlen(text));
    const int32_t inside = popup->inside_width;
    // With 29 inside columns, a text of 21 characters starts at (29 - 21) / 2 = 4, leaving 3
    // blanks before it and 5 after; one of 28 gives 0, which is raised to 1 to keep it off the
    // left edge.
    int32_t start = length < inside ? (inside - length) / 2 : 1;
    if (start < 1)
        start = 1;
    const int32_t room = inside - start + 1;
    put_text_n(int16_t(popup->top + row), int16_t(popup->left + start), attr, text,
               int16_t(room > 0 ? room : 0));
    popup->cursor_row = row;
    popup->cursor_column = int16_t(start);
    return 0;
}

int16_t popup_close(Popup* popup)
{
    if (popup == nullptr)
        return 1;
    // This relies on popup_open having filled the buffer, which is allocated uninitialised. The
    // pointer is invalid once this returns.
    restore_rect(popup->top, popup->left, popup->bottom, popup->right, popup->save_buffer);
    delete[] popup->save_buffer;
    delete popup;
    return 0;
}

// A red double-framed box in the top left corner; waits for a key and disappears.
void error_box(const char* message)
{
    constexpr int16_t error_attr = 0x4F;
    video_init();
    Popup* popup = popup_create(0, 0, 5, 30, error_attr, error_attr, frame_double, "ERROR",
                                "PRESS A KEY TO CONTINUE");
    // If creation failed, this and the later pop-up calls just return 1: no box appears, but the
    // wait for a key still happens.
    popup_open(popup);
    popup_center_text(popup, 2, "AN ERROR HAS OCCURRED", error_attr);
    popup_center_text(popup, 3, message, error_attr);
    bios_read_key();
    popup_close(popup);
}
