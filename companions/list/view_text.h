// What list hands to the pager: a file's bytes as a DOS user saw them (code page 437,
// CR LF, the end-of-file mark, ANSI colour), as the UTF-8 text they already are, or in
// hexadecimal when they are no text at all. Bytes in, text out: no files, no terminal.
//
// Every text given out is safe for a terminal: the only escape sequences in it are
// colour changes (ESC [ ... m, for less -R), each line ends in the default colour and
// the next one starts again in the colour in effect, so a pager may show any line alone.
#pragma once

#include <string>
#include <string_view>

// How the bytes are to be read: as they look (automatic) or forced by a switch.
enum class Reading { automatic, dos, plain };
// What the bytes were taken for.
enum class ViewKind { dos, plain, binary };

// What the bytes look like: binary (an executable's signature, or in the first 4 KiB,
// an end-of-file mark's padding aside, NUL bytes beyond a stray few or many control
// bytes that text does not use: at least 8 and one in 32 bytes); plain when they are
// valid UTF-8 whose only control bytes are TAB, LF, CR before LF and ESC; else DOS.
ViewKind view_kind(std::string_view bytes);

// DOS text: nothing from the first 1Ah on; CR LF, lone CR and LF end lines (LF); TAB
// moves to the next multiple of 8 columns; every other byte is its code page 437 glyph
// in UTF-8 (00h a blank, control bytes their faces and arrows); ANSI colour kept.
// A last line without a line end gets one.
std::string dos_text(std::string_view bytes);

// UTF-8 text as it stands (CR LF and TAB kept), ANSI colour kept; a control byte that
// is no line end nor TAB shows as its code page 437 glyph, a byte that is not UTF-8 and
// a C1 control (U+0080-U+009F, which terminals act on) as U+FFFD. Unchanged for bytes
// that view_kind calls plain and that hold no ESC.
std::string plain_text(std::string_view bytes);

// Sixteen bytes a line: offset, the bytes in hexadecimal, printable ASCII ('.' for the
// rest).
std::string hex_dump(std::string_view bytes);

// The pager's text for the bytes, and what they were taken for. A forced reading shows
// even a binary file as text; a binary file starts with a line saying so, naming it.
struct ViewText {
  ViewKind kind;
  std::string text;
};
ViewText view_text(std::string_view bytes, Reading reading, std::string_view name);
