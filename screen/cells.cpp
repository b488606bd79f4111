// Texts, attribute painters and rectangle copies, each in the three output methods:
// through the video BIOS, directly in video memory after a retrace wait (CGA snow),
// and directly at full speed.
#include "screen/cells.h"

#include <cstring>

#include "platform/bios.h"
#include "screen/video.h"

namespace {

constexpr uint16_t cga_status_port = 0x3DA;
constexpr int32_t video_bytes = 0x8000; // the 32 KiB of text video memory
// The retrace bit alternates within a few polls; the bound only keeps a broken
// status port from hanging the program.
constexpr int poll_limit = 1 << 16;

// Waits for the start of a horizontal retrace: while bit 0 is set (a retrace is under
// way, perhaps ending), then until it is set again.
void wait_retrace()
{
    for (int i = 0; i < poll_limit && (port_in(cga_status_port) & 1) != 0; ++i) {
    }
    for (int i = 0; i < poll_limit && (port_in(cga_status_port) & 1) == 0; ++i) {
    }
}

// The byte offset of a cell in video memory.
int32_t cell_offset(int16_t row, int16_t column)
{
    return (int32_t(row) * 80 + column) * 2;
}

// The video memory byte at an offset, or nullptr outside video memory: a caller that
// strays off the screen writes nothing and reads blanks rather than host memory.
uint8_t* video_byte(int32_t offset)
{
    if (offset < 0 || offset >= video_bytes)
        return nullptr;
    return video_memory(video_state.screen_segment) + offset;
}

// Stores a whole cell as one word; with snow_check interrupts stay off from the first
// poll until the store is done.
void store_cell(int32_t offset, uint8_t ch, uint8_t attr)
{
    uint8_t* cell = video_byte(offset);
    if (cell == nullptr || video_byte(offset + 1) == nullptr)
        return;
    if (video_state.snow_check) {
        disable_interrupts();
        wait_retrace();
    }
    cell[0] = ch;
    cell[1] = attr;
    if (video_state.snow_check)
        enable_interrupts();
}

// Stores one byte; with snow_check after the retrace wait, interrupts left on unless
// the caller has disabled them.
void store_byte(int32_t offset, uint8_t value)
{
    uint8_t* byte = video_byte(offset);
    if (byte == nullptr)
        return;
    if (video_state.snow_check)
        wait_retrace();
    *byte = value;
}

// Reads one byte; with snow_check after the retrace wait.
uint8_t load_byte(int32_t offset)
{
    uint8_t* byte = video_byte(offset);
    if (byte == nullptr)
        return 0;
    if (video_state.snow_check)
        wait_retrace();
    return *byte;
}

// The cursor position the BIOS method saves before it moves the cursor cell by cell.
struct SavedCursor {
    int16_t row = 0;
    int16_t column = 0;
};

SavedCursor save_cursor()
{
    SavedCursor saved;
    get_cursor(&saved.row, &saved.column);
    return saved;
}

void restore_cursor(SavedCursor saved)
{
    set_cursor(saved.row, saved.column);
}

// The BIOS method's step for one cell: keep its character, give it the attribute.
void bios_paint_cell(int16_t row, int16_t column, int16_t attr)
{
    set_cursor(row, column);
    uint8_t ch = uint8_t(bios_read_cell(0) & 0xFF);
    put_cells_at_cursor(ch, attr, 1);
}

// Copies the rectangle between the screen and the buffer in either direction.
void copy_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t* buffer,
               bool to_screen)
{
    if (bottom < top || right < left)
        return;
    const int32_t row_bytes = int32_t(right - left + 1) * 2;
    if (video_state.use_bios) {
        SavedCursor saved = save_cursor();
        for (int16_t row = top; row <= bottom; ++row) {
            for (int16_t column = left; column <= right; ++column, buffer += 2) {
                set_cursor(row, column);
                if (to_screen) {
                    put_cells_at_cursor(buffer[0], buffer[1], 1);
                } else {
                    uint16_t cell = bios_read_cell(0);
                    buffer[0] = uint8_t(cell & 0xFF);
                    buffer[1] = uint8_t(cell >> 8);
                }
            }
        }
        restore_cursor(saved);
        return;
    }
    for (int16_t row = top; row <= bottom; ++row, buffer += row_bytes) {
        const int32_t start = cell_offset(row, left);
        if (video_state.snow_check) {
            // Byte by byte, each after its own retrace wait.
            for (int32_t i = 0; i < row_bytes; ++i) {
                if (to_screen)
                    store_byte(start + i, buffer[i]);
                else
                    buffer[i] = load_byte(start + i);
            }
        } else if (video_byte(start) != nullptr && video_byte(start + row_bytes - 1) != nullptr) {
            if (to_screen)
                memcpy(video_byte(start), buffer, size_t(row_bytes));
            else
                memcpy(buffer, video_byte(start), size_t(row_bytes));
        }
    }
}

} // namespace

// Writes up to count characters of the text, stopping at a NUL.
int16_t write_chars(int16_t row, int16_t column, int16_t attr, const char* text, int16_t count)
{
    if (video_state.use_bios) {
        SavedCursor saved = save_cursor();
        set_cursor(row, column);
        for (int16_t i = 0; i < count && text[i] != '\0'; ++i) {
            put_cells_at_cursor(uint8_t(text[i]), attr, 1);
            advance_cursor();
        }
        restore_cursor(saved);
        return 0;
    }
    int32_t offset = cell_offset(row, column);
    for (int16_t i = 0; i < count && text[i] != '\0'; ++i, offset += 2)
        store_cell(offset, uint8_t(text[i]), uint8_t(attr));
    return 0;
}

int16_t put_text(int16_t row, int16_t column, int16_t attr, const char* text)
{
    size_t length = strlen(text);
    return write_chars(row, column, attr, text, int16_t(length > 0x7FFF ? 0x7FFF : length));
}

int16_t put_text_n(int16_t row, int16_t column, int16_t attr, const char* text, int16_t n)
{
    return write_chars(row, column, attr, text, n);
}

int16_t put_char(int16_t row, int16_t column, int16_t attr, uint8_t ch)
{
    const char text[2] = {char(ch), '\0'};
    return write_chars(row, column, attr, text, 1);
}

// Gives count cells of the row the attribute, characters kept.
void paint_attr(int16_t row, int16_t column, int16_t attr, int16_t count)
{
    if (video_state.use_bios) {
        SavedCursor saved = save_cursor();
        for (int16_t done = 0; done < count && column <= 79; ++done, ++column)
            bios_paint_cell(row, column, attr);
        restore_cursor(saved);
        return;
    }
    int32_t offset = cell_offset(row, column) + 1;
    for (int16_t done = 0; done < count; ++done, offset += 2) {
        if (video_state.snow_check) {
            disable_interrupts();
            store_byte(offset, uint8_t(attr));
            enable_interrupts();
        } else {
            store_byte(offset, uint8_t(attr));
        }
    }
}

// One cell's attribute; in the BIOS method the cursor stays on the cell, the caller
// puts it back.
int16_t paint_cell_attr(int16_t row, int16_t column, int16_t attr)
{
    if (video_state.use_bios)
        bios_paint_cell(row, column, attr);
    else
        store_byte(cell_offset(row, column) + 1, uint8_t(attr));
    return 0;
}

// count cells of the column from the row down, never below row 24.
void paint_attr_column(int16_t row, int16_t column, int16_t attr, int16_t count)
{
    SavedCursor saved;
    if (video_state.use_bios)
        saved = save_cursor();
    for (int16_t done = 0; done < count && row <= 24; ++done, ++row)
        paint_cell_attr(row, column, attr);
    if (video_state.use_bios)
        restore_cursor(saved);
}

void save_screen(int16_t top, int16_t left, int16_t bottom, int16_t right, void* buffer)
{
    copy_rect(top, left, bottom, right, static_cast<uint8_t*>(buffer), false);
}

void restore_screen(int16_t top, int16_t left, int16_t bottom, int16_t right, const void* buffer)
{
    // copy_rect only reads the buffer when it writes the screen.
    copy_rect(top, left, bottom, right, static_cast<uint8_t*>(const_cast<void*>(buffer)), true);
}

void save_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, void* buffer)
{
    save_screen(top, left, bottom, right, buffer);
}

void restore_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, const void* buffer)
{
    restore_screen(top, left, bottom, right, buffer);
}
