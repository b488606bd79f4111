// The PC's character set (code page 437) in Unicode, and UTF-8 both ways: for the
// emulated PC's fronts and for the companions that show DOS text on the host (list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The glyph a PC shows for a character byte, the control range 01h-1Fh included (faces,
// card suits, arrows); 00h shows as a blank.
char32_t cp437_to_unicode(uint8_t ch);
// The byte whose glyph is the code point, or -1 when code page 437 has none.
int unicode_to_cp437(char32_t code);
// Writes the code point as UTF-8 (1 to 4 bytes, no NUL) and returns the length.
int utf8_encode(char32_t code, char* out);
// Reads one UTF-8 character at *pos and moves past it; -1 (pos unmoved) for a
// malformed, overlong or cut-off sequence, a surrogate or a code above U+10FFFF.
long utf8_decode(std::string_view text, size_t* pos);
