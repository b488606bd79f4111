// Key codes and the two single-line editors.
#include "screen/keys.h"

#include <algorithm>
#include <cstring>

#include "platform/bios.h"
#include "screen/cells.h"
#include "screen/format.h"
#include "screen/video.h"

namespace {

bool is_printable(int16_t key)
{
    return key >= 32 && key <= 126;
}

} // namespace

// A keystroke's ASCII byte, or 256 plus its scan code when the byte is 0.
int16_t read_key()
{
    uint16_t key = bios_read_key();
    uint8_t ascii = uint8_t(key & 0xFF);
    return ascii != 0 ? int16_t(ascii) : int16_t(256 + (key >> 8));
}

// The body of edit_field and edit_secret_field: with a mask character, the input area
// shows that character for every character typed, never the text itself. A buffer
// without room for the end byte, or no column to show anything in, is refused as Esc;
// a prompt too long for the width is cut so one column is left for the input.
static int16_t edit_field_shown(int16_t row, int16_t column, int16_t width, const char* prompt,
                         char* buffer, int16_t size, int16_t attr, char mask)
{
    if (size < 1)
        return key_esc;
    if (width < 1) {
        buffer[0] = '\0';
        return key_esc;
    }
    video_init();
    int16_t saved_row = 0, saved_column = 0;
    const int16_t was_hidden = get_cursor(&saved_row, &saved_column);
    set_cursor_shape(cursor_underline);

    print_at(row, column, attr, "%-*.*s", width, width, prompt);
    const int16_t prompt_length = int16_t(std::min(strlen(prompt), size_t(width - 1)));
    const int16_t area = int16_t(column + prompt_length);
    const int16_t avail = int16_t(width - prompt_length);
    memset(buffer, 0, size_t(size));
    int16_t length = 0, cursor = 0, first = 0;
    set_cursor(row, area);

    for (;;) {
        const int16_t key = read_key();
        if (key == key_enter || key == key_esc) {
            set_cursor(saved_row, saved_column);
            if (was_hidden)
                hide_cursor();
            return key;
        }
        if (is_printable(key)) {
            if (length >= size - 1)
                continue;
            memmove(buffer + cursor + 1, buffer + cursor, size_t(length - cursor + 1));
            buffer[cursor++] = char(key);
            ++length;
        } else if (key == key_backspace) {
            if (cursor > 0) {
                memmove(buffer + cursor - 1, buffer + cursor, size_t(length - cursor + 1));
                --cursor;
                --length;
            }
        } else if (key == key_del) {
            if (cursor < length) {
                memmove(buffer + cursor, buffer + cursor + 1, size_t(length - cursor));
                --length;
            }
        } else if (key == key_home) {
            cursor = 0;
        } else if (key == key_end) {
            cursor = length;
        } else if (key == key_left) {
            if (cursor > 0)
                --cursor;
        } else if (key == key_right) {
            if (cursor < length)
                ++cursor;
        } else {
            return key;
        }

        if (cursor < first)
            first = cursor;
        if (cursor >= first + avail)
            first = int16_t(cursor + 1 - avail);
        if (mask != '\0') {
            // Only as many mask characters as there are typed characters in view.
            char shown[81];
            int16_t count = int16_t(length - first < avail ? length - first : avail);
            if (count > int16_t(sizeof shown - 1))
                count = int16_t(sizeof shown - 1);
            memset(shown, mask, size_t(count));
            shown[count] = '\0';
            print_at(row, area, attr, "%-*.*s", avail, avail, shown);
        } else {
            print_at(row, area, attr, "%-*.*s", avail, avail, buffer + first);
        }
        set_cursor(row, int16_t(area + cursor - first));
    }
}

// Edits an initially empty text after a prompt; the input area scrolls sideways so
// the cursor stays inside it. The cursor position and visibility from before are put
// back on Enter and Esc only.
int16_t edit_field(int16_t row, int16_t column, int16_t width, const char* prompt, char* buffer,
                   int16_t size, int16_t attr)
{
    return edit_field_shown(row, column, width, prompt, buffer, size, attr, '\0');
}

// edit_field for secrets: the input area shows a '*' for each character typed.
int16_t edit_secret_field(int16_t row, int16_t column, int16_t width, const char* prompt,
                          char* buffer, int16_t size, int16_t attr)
{
    return edit_field_shown(row, column, width, prompt, buffer, size, attr, '*');
}

// Edits a fixed-length field holding a value, blank-padded while editing, shown
// through a window of width columns that follows the cursor. Overwrite mode (underline
// cursor) at first, insert mode (block cursor) after Ins. A field of no length is
// refused as Esc, untouched; the width is kept within 1 and the length.
int16_t edit_long_field(int16_t row, int16_t column, char* buffer, int16_t len, int16_t attr,
                        int16_t width)
{
    if (len < 1)
        return key_esc;
    width = std::clamp(width, int16_t(1), len);
    set_cursor(row, column);
    int16_t saved_row = 0, saved_column = 0;
    const int16_t was_hidden = get_cursor(&saved_row, &saved_column);
    set_cursor_shape(cursor_underline);
    paint_attr(row, column, attr, width);

    // Blanks from the first NUL on and for every character that is not printable.
    bool ended = false;
    for (int16_t i = 0; i < len; ++i) {
        if (buffer[i] == '\0')
            ended = true;
        if (ended || !is_printable(int16_t(uint8_t(buffer[i]))))
            buffer[i] = ' ';
    }
    buffer[len] = '\0';
    put_text_n(row, column, attr, buffer, width);

    int16_t pos = 0, off = 0;
    bool insert = false;
    for (;;) {
        set_cursor_shape(insert ? cursor_block : cursor_underline);
        const int16_t key = read_key();
        bool end_key = false;
        if (is_printable(key)) {
            if (insert)
                memmove(buffer + pos + 1, buffer + pos, size_t(len - 1 - pos));
            buffer[pos] = char(key);
            ++pos;
        } else if (key == key_right) {
            ++pos;
        } else if (key == key_left) {
            --pos;
        } else if (key == key_backspace) {
            if (pos > 0)
                --pos;
            buffer[pos] = ' ';
        } else if (key == key_del) {
            memmove(buffer + pos, buffer + pos + 1, size_t(len - 1 - pos));
            buffer[len - 1] = ' ';
        } else if (key == key_ctrl_end) {
            memset(buffer + pos, ' ', size_t(len - pos));
        } else if (key == key_home) {
            pos = 0;
            off = 0;
        } else if (key == key_end) {
            pos = len;
            while (pos > 0 && buffer[pos - 1] == ' ')
                --pos;
            end_key = true;
        } else if (key == key_ins) {
            insert = !insert;
        } else {
            trim_right(buffer);
            if (was_hidden)
                hide_cursor();
            return key;
        }

        if (pos < 0)
            pos = 0;
        if (pos > len - 1)
            pos = int16_t(len - 1);
        if (end_key)
            off = pos + 1 > width ? int16_t(pos - width + 1) : int16_t(0);
        else if (pos < off)
            off = pos;
        else if (pos > off + width - 1)
            off = int16_t(pos - width + 1);
        if (off > len - width)
            off = int16_t(len - width);
        if (off < 0)
            off = 0;
        put_text_n(row, column, attr, buffer + off, width);
        set_cursor(row, int16_t(column + pos - off));
    }
}

// Cuts the trailing blanks; a text of blanks only becomes empty.
int16_t trim_right(char* text)
{
    size_t length = strlen(text);
    while (length > 0 && text[length - 1] == ' ')
        --length;
    text[length] = '\0';
    return int16_t(length);
}
