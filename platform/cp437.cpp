// Code page 437 as Unicode, the table a PC's character generator draws, and the text
// that crosses between DOS and the host through it.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

static const char16_t glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The glyph of a character byte.
char32_t cp437_to_unicode(uint8_t ch) { return glyphs[ch]; }

// The table turned round (bytes 01h-FFh by glyph), sorted for a binary search: host
// names and typed text go through it character by character.
struct GlyphByte {
  char16_t glyph;
  uint8_t byte;
};
static const std::array<GlyphByte, 255>& bytes_by_glyph() {
  static const std::array<GlyphByte, 255> table = [] {
    std::array<GlyphByte, 255> t{};
    for (int i = 1; i < 256; ++i) t[size_t(i - 1)] = GlyphByte{glyphs[i], uint8_t(i)};
    std::sort(t.begin(), t.end(), [](const GlyphByte& a, const GlyphByte& b) { return a.glyph < b.glyph; });
    return t;
  }();
  return table;
}

int unicode_to_cp437(char32_t code) {
  if (code >= 0x20 && code < 0x7F) return int(code);
  if (code > 0xFFFF) return -1;
  const auto& table = bytes_by_glyph();
  auto it = std::lower_bound(table.begin(), table.end(), char16_t(code),
                             [](const GlyphByte& g, char16_t c) { return g.glyph < c; });
  return it != table.end() && it->glyph == code ? it->byte : -1;
}

// UTF-8 of a code point.
int utf8_encode(char32_t code, char* out) {
  if (code < 0x80) {
    out[0] = char(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = char(0xC0 | code >> 6);
    out[1] = char(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = char(0xE0 | code >> 12);
    out[1] = char(0x80 | (code >> 6 & 0x3F));
    out[2] = char(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | code >> 18);
  out[1] = char(0x80 | (code >> 12 & 0x3F));
  out[2] = char(0x80 | (code >> 6 & 0x3F));
  out[3] = char(0x80 | (code & 0x3F));
  return 4;
}

// UTF-8 of one character, checked as strictly as a validator must: the shortest form
// only, no surrogates, nothing beyond U+10FFFF.
long utf8_decode(std::string_view text, size_t* pos) {
  uint8_t first = uint8_t(text[*pos]);
  int length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || *pos + size_t(length) > text.size()) return -1;
  long code = length == 1 ? first : first & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    uint8_t next = uint8_t(text[*pos + size_t(i)]);
    if ((next & 0xC0) != 0x80) return -1;
    code = code << 6 | (next & 0x3F);
  }
  static const long shortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  *pos += size_t(length);
  return code;
}

std::string cp437_cells_to_utf8(const uint8_t* cells, int count) {
  std::string out;
  char utf8[4];
  for (int i = 0; i < count; ++i) out.append(utf8, size_t(utf8_encode(glyphs[cells[i * 2]], utf8)));
  return out;
}

std::string cp437_to_utf8(std::string_view dos) {
  std::string out;
  out.reserve(dos.size());
  char utf8[4];
  for (char c : dos) {
    uint8_t b = uint8_t(c);
    if (b < 0x80) out += c;
    else out.append(utf8, size_t(utf8_encode(glyphs[b], utf8)));
  }
  return out;
}

// A character as DOS text: ASCII as it is, else its code page 437 byte or "?".
static bool put_cp437(char32_t code, std::string* dos) {
  int byte = code < 0x80 ? int(code) : unicode_to_cp437(code);
  dos->push_back(byte < 0 ? '?' : char(byte));
  return byte >= 0;
}

size_t utf8_to_cp437(std::string_view text, std::string* dos) {
  dos->clear();
  size_t missing = 0;
  for (size_t i = 0; i < text.size();) {
    long code = utf8_decode(text, &i);
    if (code < 0) {
      ++i;
      dos->push_back('?');
      ++missing;
    } else if (!put_cp437(char32_t(code), dos)) {
      ++missing;
    }
  }
  return missing;
}

// Taking the locale reads files of it (a short run's every system call counts), so it
// is taken when a text first needs it, once, whichever thread that is.
static std::atomic<bool> locale_wanted{false};

void host_text_start() { locale_wanted = true; }

// Whether the locale's character set is UTF-8 (else the C library converts).
static bool locale_is_utf8() {
  if (locale_wanted) {
    static const bool taken = std::setlocale(LC_CTYPE, "") != nullptr;
    (void)taken;
  }
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

std::string host_text(std::string_view dos) {
  // Printable ASCII, as most names are, stands for itself in every locale.
  if (std::all_of(dos.begin(), dos.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) return std::string(dos);
  bool utf8 = locale_is_utf8();
  std::string out;
  out.reserve(dos.size());
  char bytes[MB_LEN_MAX > 4 ? MB_LEN_MAX : 4];
  for (char c : dos) {
    uint8_t b = uint8_t(c);
    if (b < 0x20 || b == 0x7F) {
      char visible[5];
      std::snprintf(visible, sizeof visible, "\\x%02X", b);
      out += visible;
    } else if (b < 0x7F) {
      out += c;
    } else if (utf8) {
      out.append(bytes, size_t(utf8_encode(glyphs[b], bytes)));
    } else {
      std::mbstate_t state{};
      size_t n = std::wcrtomb(bytes, wchar_t(glyphs[b]), &state);
      if (n == size_t(-1)) out += '?';
      else out.append(bytes, n);
    }
  }
  return out;
}

std::string dos_text_from_host(std::string_view typed) {
  // ASCII is the same text in code page 437 and in every locale's character set.
  if (std::all_of(typed.begin(), typed.end(), [](char c) { return uint8_t(c) < 0x80; })) return std::string(typed);
  std::string dos;
  if (locale_is_utf8()) {
    utf8_to_cp437(typed, &dos);
    return dos;
  }
  std::mbstate_t state{};
  for (size_t i = 0; i < typed.size();) {
    wchar_t wide;
    size_t n = std::mbrtowc(&wide, typed.data() + i, typed.size() - i, &state);
    if (n == size_t(-1) || n == size_t(-2)) {
      // Not a character of the locale: one byte passed over, the state begun afresh.
      dos.push_back('?');
      state = std::mbstate_t{};
      ++i;
      continue;
    }
    put_cp437(n == 0 ? U'\0' : char32_t(wide), &dos);
    i += n == 0 ? 1 : n;
  }
  return dos;
}
