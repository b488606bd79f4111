// The viewer's text: DOS text, UTF-8 text and hexadecimal dumps (see view_text.h).
#include "companions/list/view_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"

namespace {

constexpr char end_of_file = 0x1A;
constexpr char escape = 0x1B;
constexpr int tab_width = 8;
constexpr size_t sample_size = 4096;     // bytes view_kind looks at for NULs
constexpr size_t nul_share = 64;         // binary from one NUL in this many bytes on
constexpr size_t control_share = 32;     // binary from one unused control byte in this many
constexpr size_t control_minimum = 8;    // and this many at least: a few are DOS art
constexpr size_t longest_sequence = 32;  // an ESC [ without its end this soon is text

// The colour ANSI text has set: SGR attributes in a form that is written out again in
// one sequence.
struct Colour {
  int fg = -1, bg = -1;  // 0-7, -1 for the default
  bool bold = false, underline = false, blink = false, reverse = false;
  bool operator==(const Colour&) const = default;
};

// The sequence that sets exactly this colour, from the default.
std::string colour_sequence(const Colour& c) {
  std::string s = "\x1b[0";
  if (c.bold) s += ";1";
  if (c.underline) s += ";4";
  if (c.blink) s += ";5";
  if (c.reverse) s += ";7";
  if (c.fg >= 0) s += ";3" + std::to_string(c.fg);
  if (c.bg >= 0) s += ";4" + std::to_string(c.bg);
  return s + "m";
}

// The colour after an SGR sequence's parameters (digits and ';', empty for 0).
// Parameters no DOS console knew are passed over.
Colour apply_sgr(Colour c, std::string_view params) {
  size_t start = 0;
  for (;;) {
    size_t end = std::min(params.find(';', start), params.size());
    int value = 0;
    for (size_t i = start; i < end && value < 1000; ++i) value = value * 10 + (params[i] - '0');
    if (value == 0) c = Colour{};
    else if (value == 1) c.bold = true;
    else if (value == 4) c.underline = true;
    else if (value == 5 || value == 6) c.blink = true;
    else if (value == 7) c.reverse = true;
    else if (value == 21 || value == 22) c.bold = false;
    else if (value == 24) c.underline = false;
    else if (value == 25) c.blink = false;
    else if (value == 27) c.reverse = false;
    else if (value >= 30 && value <= 37) c.fg = value - 30;
    else if (value == 39) c.fg = -1;
    else if (value >= 40 && value <= 47) c.bg = value - 40;
    else if (value == 49) c.bg = -1;
    if (end >= params.size()) return c;
    start = end + 1;
  }
}

// The text being built: characters, line ends and colour, with the column for TAB.
// A colour is written out only before the first character it applies to, and reset
// before every line end.
struct Out {
  std::string text;
  int column = 0;
  Colour colour;
  bool colour_on = false;  // the current line has the colour set

  void put(std::string_view utf8) {
    if (!colour_on && colour != Colour{}) {
      text += colour_sequence(colour);
      colour_on = true;
    }
    text += utf8;
    ++column;
  }
  void glyph(uint8_t byte) {
    char utf8[4];
    put(std::string_view(utf8, size_t(utf8_encode(cp437_to_unicode(byte), utf8))));
  }
  void set(const Colour& c) {
    colour = c;
    if (!colour_on) return;
    colour_on = colour != Colour{};
    text += colour_on ? colour_sequence(colour) : "\x1b[0m";
  }
  void line_end(std::string_view ending) {
    if (colour_on) text += "\x1b[0m";
    colour_on = false;
    text += ending;
    column = 0;
  }
  // The end of the text: the terminal left in its default colour.
  std::string finish() {
    if (colour_on) text += "\x1b[0m";
    colour_on = false;
    return std::move(text);
  }
};

// An ANSI sequence at bytes[at] (an ESC): a colour change is taken into the colour,
// cursor-forward becomes blanks, any other CSI sequence (clearing, cursor moves, modes)
// is dropped, since a pager's page has no such thing. Returns the bytes it took, 0 when
// there is no complete ESC [ ... sequence (the ESC is then shown as its glyph).
size_t take_escape(std::string_view bytes, size_t at, Out* out) {
  if (at + 1 >= bytes.size() || bytes[at + 1] != '[') return 0;
  size_t i = at + 2;
  bool is_private = i < bytes.size() && (bytes[i] == '?' || bytes[i] == '=' || bytes[i] == '>');
  if (is_private) ++i;
  size_t params = i;
  while (i < bytes.size() && i - at < longest_sequence && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
  if (i >= bytes.size() || i - at >= longest_sequence || bytes[i] < 0x40 || bytes[i] > 0x7E) return 0;
  std::string_view numbers = bytes.substr(params, i - params);
  if (!is_private && bytes[i] == 'm') {
    out->set(apply_sgr(out->colour, numbers));
  } else if (!is_private && bytes[i] == 'C') {
    int count = numbers.empty() ? 1 : std::clamp(std::atoi(std::string(numbers).c_str()), 1, 255);
    for (int k = 0; k < count; ++k) out->put(" ");
  }
  return i + 1 - at;
}

// True for a control byte that text has a use for: the line ends, TAB, form feed,
// backspace (overstriking), bell, ESC (ANSI colour) and the end mark. The others show
// as glyphs in DOS text, but text holds them seldom; data holds them all the time.
bool text_control(uint8_t b) {
  return b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == '\b' || b == '\a' || b == 0x1A || b == 0x1B;
}

// True for a control byte plain text may hold as it is: TAB, LF, CR before LF, ESC.
bool plain_control(std::string_view bytes, size_t at) {
  char b = bytes[at];
  return b == '\t' || b == '\n' || b == escape || (b == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n');
}

}  // namespace

ViewKind view_kind(std::string_view bytes) {
  std::string_view sample = bytes.substr(0, sample_size);
  bool exe = sample.starts_with("MZ") || sample.starts_with("ZM");
  if ((exe && sample.substr(0, 32).find('\0') != std::string_view::npos) || sample.starts_with("\x7F" "ELF"))
    return ViewKind::binary;
  // NULs and end marks after the first end mark are padding to a record's end.
  size_t mark = sample.find(end_of_file);
  if (mark != std::string_view::npos &&
      sample.find_first_not_of(std::string_view("\0\x1A", 2), mark) == std::string_view::npos)
    sample = sample.substr(0, mark);
  size_t nuls = size_t(std::count(sample.begin(), sample.end(), '\0'));
  if (nuls > 0 && nuls * nul_share >= sample.size()) return ViewKind::binary;
  // Random data, pictures, fonts: many control bytes text does not use (past the first
  // end mark too, which in such data comes early and means nothing).
  size_t controls = size_t(std::count_if(sample.begin(), sample.end(),
                                         [](char c) { return uint8_t(c) < 0x20 && !text_control(uint8_t(c)); }));
  if (controls >= control_minimum && controls * control_share >= sample.size()) return ViewKind::binary;
  for (size_t i = 0; i < bytes.size();) {
    uint8_t b = uint8_t(bytes[i]);
    if ((b < 0x20 && !plain_control(bytes, i)) || b == 0x7F) return ViewKind::dos;
    if (utf8_decode(bytes, &i) < 0) return ViewKind::dos;
  }
  return ViewKind::plain;
}

std::string dos_text(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(end_of_file));
  Out out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = uint8_t(bytes[i]);
    if (b == '\r' || b == '\n') {
      if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      out.line_end("\n");
    } else if (b == '\t') {
      do out.put(" "); while (out.column % tab_width != 0);
    } else if (size_t taken = b == escape ? take_escape(bytes, i, &out) : 0) {
      i += taken - 1;
    } else {
      out.glyph(b);
    }
  }
  if (out.column > 0) out.line_end("\n");
  return out.finish();
}

std::string plain_text(std::string_view bytes) {
  Out out;
  for (size_t i = 0; i < bytes.size();) {
    uint8_t b = uint8_t(bytes[i]);
    if (b == '\n' || (b == '\r' && plain_control(bytes, i))) {
      out.line_end(b == '\n' ? "\n" : "\r\n");
      i += b == '\n' ? 1 : 2;
    } else if (b == '\t') {
      out.put("\t");
      ++i;
    } else if (size_t taken = b == escape ? take_escape(bytes, i, &out) : 0) {
      i += taken;
    } else if (b < 0x20 || b == 0x7F) {
      out.glyph(b);
      ++i;
    } else {
      size_t start = i;
      long code = utf8_decode(bytes, &i);
      if (code < 0) {
        out.put("\xEF\xBF\xBD");
        ++i;
      } else if (code >= 0x80 && code <= 0x9F) {
        out.put("\xEF\xBF\xBD");  // a C1 control (CSI, OSC, ...) acts on a terminal
      } else {
        out.put(bytes.substr(start, i - start));
      }
    }
  }
  return out.finish();
}

std::string hex_dump(std::string_view bytes) {
  std::string text;
  for (size_t at = 0; at < bytes.size(); at += 16) {
    char line[96];
    int n = std::snprintf(line, sizeof line, "%08zX ", at);
    std::string ascii;
    for (size_t k = 0; k < 16; ++k) {
      if (k == 8) line[n++] = ' ';
      if (at + k < bytes.size()) {
        uint8_t b = uint8_t(bytes[at + k]);
        n += std::snprintf(line + n, sizeof line - size_t(n), " %02X", b);
        ascii += b >= 0x20 && b < 0x7F ? char(b) : '.';
      } else {
        n += std::snprintf(line + n, sizeof line - size_t(n), "   ");
      }
    }
    text.append(line, size_t(n));
    text += "  " + ascii + "\n";
  }
  return text;
}

ViewText view_text(std::string_view bytes, Reading reading, std::string_view name) {
  ViewKind kind = reading == Reading::dos     ? ViewKind::dos
                  : reading == Reading::plain ? ViewKind::plain
                                              : view_kind(bytes);
  switch (kind) {
    case ViewKind::dos: return {kind, dos_text(bytes)};
    case ViewKind::plain: return {kind, plain_text(bytes)};
    case ViewKind::binary: break;
  }
  std::string heading = plain_text(name) + " is a binary file (" + std::to_string(bytes.size()) +
                        " bytes), shown in hexadecimal.\n\n";
  return {kind, heading + hex_dump(bytes)};
}
