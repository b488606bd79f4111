// Inside the emulated PC only: the PC's character set (code page 437) in Unicode.
#pragma once

#include <cstdint>

// The glyph a PC shows for a character byte, the control range 01h-1Fh included (faces,
// card suits, arrows); 00h shows as a blank.
char32_t cp437_to_unicode(uint8_t ch);
// The byte whose glyph is the code point, or -1 when code page 437 has none.
int unicode_to_cp437(char32_t code);
// Writes the code point as UTF-8 (1 to 4 bytes, no NUL) and returns the length.
int utf8_encode(char32_t code, char* out);
