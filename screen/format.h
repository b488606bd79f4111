// Formatted output: the library's printf-like engine with the centring flag "|", and
// its front ends to a screen position, the BIOS teletype, DOS standard output and a
// stream.
//
// Specification: %[-][|][0][width|*][.precision|*][l|L]conversion, flags only in that
// order. Conversions d u x o b (numbers), c, s, p; any other character is printed as
// itself ("%%" gives "%"). "|" centres the value in its field (extra pad on the right),
// "-" left-justifies, "0" pads with zeros on both sides. Only "s" is ever cut (by the
// precision).
//
// Argument types: the system's 16-bit values are passed as C++ int (int16_t and
// uint16_t promote to it) and taken as 16 bits: d as signed, u x o b as unsigned. With
// "l" the argument must be a 32-bit value (int32_t or uint32_t, never long, which is 64
// bits here). A "*" takes an int. c takes an int. s takes a const char*. p takes one
// uint32_t far address, segment in the high 16 bits and offset in the low 16 bits, and
// shows it as segment:offset in lower-case hexadecimal.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// An output routine takes each produced character and the caller's output argument.
using OutputRoutine = void (*)(int ch, void* arg);

// The output argument of out_to_buffer: the next place to store and the end of the
// buffer. The routine keeps one byte free for the terminating NUL and drops what does
// not fit.
struct TextCursor {
    char* next;
    char* end;
};

void format_text(OutputRoutine out, void* arg, const char* format, va_list args);

// Stores the character at the TextCursor and advances it.
void out_to_buffer(int ch, void* arg);
// BIOS teletype, page 0; a line feed is preceded by a carriage return. arg unused.
void out_to_tty(int ch, void* arg);
// DOS character output; a line feed is preceded by a carriage return. arg unused.
void out_to_dos(int ch, void* arg);

// Formats into the library's one 160-byte buffer (what does not fit is cut) and writes
// it at (row, column) in the attribute. The text is gone after the next call. Returns 0.
int16_t print_at(int16_t row, int16_t column, int16_t attr, const char* format, ...);
// The same with the standard library's printf formatting (no "|"), 162-byte buffer.
int16_t printf_at(int16_t row, int16_t column, int16_t attr, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void tty_printf(const char* format, ...);
void con_printf(const char* format, ...);
void file_printf(FILE* stream, const char* format, ...);

// Size of a work area that holds any 32-bit number in any base, with sign and NUL.
constexpr size_t number_text_size = 34;
// Turns the 32-bit value into digits of the base (2 to 16, lower-case). With is_signed
// in base 10 a value with the sign bit set gives "-" and its magnitude; otherwise the
// value is unsigned. Cut to capacity, always terminated. Returns buffer.
char* number_to_text(uint32_t value, char* buffer, size_t capacity, int16_t base, bool is_signed);
