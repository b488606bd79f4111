// The PC's character set (code page 437) in Unicode, and UTF-8 both ways: for the
// emulated PC's fronts, for DOS names on the host (a name's bytes 80h-FFh are these
// characters in the host's UTF-8 names), and for the companions that show DOS text on
// a host terminal or read what a user types there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// ---- DOS text and host text ----

// DOS text as UTF-8: ASCII as it is, bytes 80h-FFh as their glyphs (for names, which
// hold no control bytes).
std::string cp437_to_utf8(std::string_view dos);
// The characters of `count` screen cells ((character, attribute) pairs), each as its
// glyph in UTF-8: what a row of the PC screen shows, control bytes and NUL included.
std::string cp437_cells_to_utf8(const uint8_t* cells, int count);
// UTF-8 as DOS text: ASCII as it is, every other character as its code page 437 byte;
// a character code page 437 lacks, or a byte that is no UTF-8, becomes "?". Returns
// how many did.
size_t utf8_to_cp437(std::string_view text, std::string* dos);

// The character set of the host's terminal and pipes, from the locale (LC_CTYPE of the
// environment, which this sets for the process when text first needs it: printable
// ASCII never does): UTF-8, or another set whose characters the C library knows. The
// companions call it once as they start.
void host_text_start();
// DOS text from an archive (a name, a comment) in the locale's characters, never sent
// raw: code page 437 converted, a character the locale cannot show as "?", and every
// control byte (00h-1Fh, 7Fh) made visible as "\x1B" and the like, so that no text
// can move the cursor, change a terminal's title or clipboard or fake a line.
std::string host_text(std::string_view dos);
// A line a user typed on the host (the locale's characters) as DOS text: code page
// 437, "?" for what it lacks.
std::string dos_text_from_host(std::string_view typed);
