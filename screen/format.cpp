// The formatting engine with its centring flag, its output routines and front ends.
#include "screen/format.h"

#include <cstring>

#include "platform/bios.h"
#include "platform/dos.h"
#include "screen/cells.h"

namespace {

// Turns a format and its arguments into single characters and hands each to an output routine, so
// one interpreter serves memory, the BIOS teletype, DOS output and streams. format_text parses
// each specification, converts numbers through number_to_text into a small local text, and has
// send_field pad and send the result. The variadic front ends pair that engine with a routine and
// its argument; printf_at alone formats through vsnprintf. print_at and printf_at each fill a
// static buffer of their own before put_text shows it.
constexpr char digits[] = "0123456789abcdef";

// Sends count copies of the pad character.
void send_pad(OutputRoutine out, void* arg, char pad, int count)
{
    for (int i = 0; i < count; ++i)
        out(pad, arg);
}

// Places a converted text of length n in its field: centred (extra pad on the right),
// left-justified or right-justified. The text is never cut to the width.
void send_field(OutputRoutine out, void* arg, const char* text, int n, int width, char pad,
                bool left, bool centre)
{
    int fill = width - n;
    // A text wider than its field, or a negative width from "*", gives no padding.
    if (fill < 0)
        fill = 0;
    // Centring wins over left: "abc" in width 10 leaves 7 to fill, 3 before and 4 after.
    int before = centre ? fill / 2 : left ? 0 : fill;
    send_pad(out, arg, pad, before);
    for (int i = 0; i < n; ++i)
        out(text[i], arg);
    send_pad(out, arg, pad, fill - before);
}

// Reads "*" (the next int argument, taken as 16 bits) or a run of decimal digits.
int read_count(const char*& p, va_list& args)
{
    if (*p == '*') {
        ++p;
        return int16_t(va_arg(args, int));
    }
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        // Growth stops once the value reaches 10000, so it stays at 99999 or less and cannot
        // overflow; further digits are still consumed, or they would be taken for the conversion.
        if (value < 10000)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return value;
}

void out_to_stream(int ch, void* arg)
{
    fputc(ch, static_cast<FILE*>(arg));
}

// The one 160-byte text buffer of print_at.
char print_buffer[160];

} // namespace

// Digits least significant first by repeated unsigned division, then reversed.
char* number_to_text(uint32_t value, char* buffer, size_t capacity, int16_t base, bool is_signed)
{
    if (capacity == 0)
        return buffer;
    if (base < 2 || base > 16)
        base = 10;
    // Base 2 is the longest case: 32 digits fit with room to spare.
    char work[number_text_size];
    size_t n = 0;
    bool negative = is_signed && base == 10 && (value & 0x80000000u) != 0;
    uint32_t magnitude = negative ? 0u - value : value;
    // The body runs at least once, so 0 gives "0" and not an empty text.
    do {
        work[n++] = digits[magnitude % uint32_t(base)];
        magnitude /= uint32_t(base);
    } while (magnitude != 0);
    if (negative)
        work[n++] = '-';
    size_t length = 0;
    // Copies from the most significant end, so a short buffer loses the last digits: 1234 with
    // capacity 3 gives "12".
    while (n > 0 && length + 1 < capacity)
        buffer[length++] = work[--n];
    buffer[length] = '\0';
    return buffer;
}

// Interprets the format from left to right, handing every produced character to out.
void format_text(OutputRoutine out, void* arg, const char* format, va_list arguments)
{
    va_list args;
    // Works on a copy because a va_list parameter may have decayed to a pointer, which could not
    // bind to read_count's reference.
    va_copy(args, arguments);
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out(*p, arg);
            continue;
        }
        ++p;
        bool left = false, centre = false, is_long = false;
        char pad = ' ';
        if (*p == '-') {
            left = true;
            ++p;
        }
        if (*p == '|') {
            centre = true;
            ++p;
        }
        if (*p == '0') {
            pad = '0';
            ++p;
        }
        // Width, precision and value take their arguments in this order, so "%*.*s" expects two
        // ints before the string.
        int width = read_count(p, args);
        int precision = 0;
        if (*p == '.') {
            ++p;
            precision = read_count(p, args);
        }
        if (*p == 'l' || *p == 'L') {
            is_long = true;
            ++p;
        }
        const char conversion = *p;
        if (conversion == '\0')
            break; // a format ending in "%": nothing more to read

        char text[number_text_size];
        const char* shown = text;
        int n = 0;
        switch (conversion) {
        case 'd': {
            // Without "l" only the low 16 bits count: 40000 shows as -25536.
            int32_t value = is_long ? int32_t(va_arg(args, int)) : int16_t(va_arg(args, int));
            uint32_t bits = uint32_t(value);
            bool sign_sent = value < 0 && pad == '0';
            // -42 with "%05d" sends "-", then 42 in the remaining width of 4, giving "-0042".
            if (sign_sent) {
                // Zeros go between the sign and the digits.
                out('-', arg);
                --width;
                bits = 0u - bits;
            }
            // Once the sign is sent the magnitude must be read as unsigned: that of -2147483648
            // still has its top bit set and would get a second "-".
            number_to_text(bits, text, sizeof text, 10, !sign_sent);
            n = int(strlen(text));
            break;
        }
        case 'u':
        case 'x':
        case 'o':
        case 'b': {
            unsigned raw = unsigned(va_arg(args, int));
            uint32_t value = is_long ? uint32_t(raw) : uint16_t(raw);
            int16_t base = conversion == 'u' ? 10 : conversion == 'x' ? 16 : conversion == 'o' ? 8 : 2;
            number_to_text(value, text, sizeof text, base, false);
            n = int(strlen(text));
            break;
        }
        case 'c':
            // The length is set by hand, so a NUL character is still sent as one character.
            text[0] = char(va_arg(args, int) & 0xFF);
            n = 1;
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            shown = s != nullptr ? s : "";
            // The string must end in a NUL even when a precision is given, since its full length
            // is measured first. A precision of 0 or less cuts nothing.
            size_t length = strlen(shown);
            if (precision > 0 && size_t(precision) < length)
                length = size_t(precision);
            n = length > 0x7FFF ? 0x7FFF : int(length);
            break;
        }
        case 'p': {
            // Neither half is padded with zeros: 0xB8000010 shows as "b800:10".
            uint32_t address = uint32_t(va_arg(args, unsigned));
            number_to_text(address >> 16, text, sizeof text, 16, false);
            size_t length = strlen(text);
            text[length++] = ':';
            number_to_text(address & 0xFFFF, text + length, sizeof text - length, 16, false);
            n = int(strlen(text));
            break;
        }
        default:
            // No argument is taken here, but the field still applies: "%5%" gives four blanks and
            // "%".
            text[0] = conversion;
            n = 1;
            break;
        }
        send_field(out, arg, shown, n, width, pad, left, centre);
    }
    va_end(args);
}

// Stores the character and advances, keeping the last byte for the NUL.
void out_to_buffer(int ch, void* arg)
{
    TextCursor* cursor = static_cast<TextCursor*>(arg);
    // A 160-byte buffer thus takes 159 characters. The NUL itself is left to the caller, once
    // formatting is done.
    if (cursor->end - cursor->next > 1)
        *cursor->next++ = char(ch);
}

void out_to_tty(int ch, void* arg)
{
    // A line feed alone moves down without going back to the first column.
    if (ch == '\n')
        bios_teletype('\r', 0);
    bios_teletype(uint8_t(ch), 0);
}

void out_to_dos(int ch, void* arg)
{
    if (ch == '\n')
        dos_write_char('\r');
    dos_write_char(uint8_t(ch));
}

int16_t print_at(int16_t row, int16_t column, int16_t attr, const char* format, ...)
{
    TextCursor cursor{print_buffer, print_buffer + sizeof print_buffer};
    va_list args;
    va_start(args, format);
    format_text(out_to_buffer, &cursor, format, args);
    va_end(args);
    *cursor.next = '\0';
    return put_text(row, column, attr, print_buffer);
}

int16_t printf_at(int16_t row, int16_t column, int16_t attr, const char* format, ...)
{
    static char buffer[162];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the text to 161 characters and terminates it itself.
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return put_text(row, column, attr, buffer);
}

// Characters go out as they are produced, with no buffer between, so the length of the output has
// no limit here.
void tty_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    format_text(out_to_tty, nullptr, format, args);
    va_end(args);
}

void con_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    format_text(out_to_dos, nullptr, format, args);
    va_end(args);
}

// Line feeds reach the stream as they are, without the carriage return that tty_printf and
// con_printf add.
void file_printf(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    format_text(out_to_stream, stream, format, args);
    va_end(args);
}
