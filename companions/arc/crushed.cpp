// Method 10, crushed (PAK): LZW of 1 to 13 bits whose output is repeat packed (as
// method 3, except that 0x90 0x00 makes 0x90 the byte a later count repeats).
//
// The dictionary has 8192 slots: 0 to 255 the single bytes, 256 the end code, 257 up
// the strings learned, each a prefix slot and a last byte. Bits come from the low end
// of each byte first. There is no header and no reset.
//
// Two coding modes take turns, chosen by how many of the last 500 codes were strings:
// fewer than 375, "flagged" (a 0 bit and an 8-bit byte, or a 1 bit and a string code
// of `width` bits standing for slot 256 + code); otherwise "direct" (one code of
// `width` bits: below 256 a byte with its bits inverted, else the slot itself). The
// width starts at 1 and grows when the strings learned reach `bump`. Once the
// dictionary is full, a new string takes the slot an aging scan over small usage
// counters finds least recently used.
#include "companions/arc/codec.h"

namespace {

constexpr int slots = 8192;
constexpr int end_code = 256;
constexpr int first_string = 257;
constexpr int history = 500;         // codes the mode looks back on
constexpr int direct_strings = 375;  // strings among them that make the mode direct
constexpr int max_width = 13;
constexpr uint8_t used_now = 4;      // usage of a string just coded
constexpr uint8_t used_new = 2;      // usage of a string just learned

struct Crush {
  uint16_t prefix[slots];
  uint8_t last[slots];
  uint8_t usage[slots];
  bool was_string[history];
  int next = first_string;  // slots in use, the next free one
  int width = 1;
  int bump = 2;             // the width grows when next - 257 reaches it
  bool direct = false;
  int wpos = 0;
  int strings = 0;          // of the last 500 codes
  int scan = first_string;  // where the last victim scan stopped
  int prev = -1;
};

// The bump for the width in the mode: a flagged code adds 256 to its value, a direct
// one does not, so direct codes reach 256 fewer strings.
int bump_for(const Crush& c) { return (1 << c.width) - (c.direct ? 256 : 0); }

// The next symbol as the mode codes it; -1 when the data ends first.
int read_symbol(InputBits& bits, const Crush& c) {
  if (!c.direct) {
    long long flag = bits.take(1);
    if (flag < 0) return -1;
    long long v = bits.take(flag ? c.width : 8);
    if (v < 0) return -1;
    return static_cast<int>(flag ? v + 256 : v);
  }
  long long v = bits.take(c.width);
  if (v < 0) return -1;
  return static_cast<int>(v < 256 ? v ^ 0xFF : v);
}

// Bytes of the string of `slot`, marking every slot of its chain used now; 0 when the
// chain is longer than the dictionary could make (a loop from recycled slots).
constexpr int longest_string = slots - first_string + 1;
static_assert(longest_string + 1 <= int(stage_room));
int string_length(Crush& c, int slot) {
  int length = 1;
  for (; slot >= first_string; slot = c.prefix[slot]) {
    c.usage[slot] = used_now;
    if (++length > longest_string) return 0;
  }
  return length;
}

// Writes the string of `slot` (of `length` bytes) to `to`, last byte last.
void write_string(const Crush& c, int slot, int length, uint8_t* to) {
  for (int at = length - 1; slot >= first_string; slot = c.prefix[slot]) to[at--] = c.last[slot];
  to[0] = static_cast<uint8_t>(slot);
}

// The least recently used slot, found by a scan that ages every slot it passes and
// stops at the first one that reaches 0 (or after a whole turn).
int victim(Crush& c) {
  int best = -1, best_usage = 256;
  int i = c.scan;
  do {
    if (++i == slots) i = first_string;
    if (c.usage[i] < best_usage) best = i, best_usage = c.usage[i];
    if (c.usage[i] > 0) --c.usage[i];
  } while (c.usage[i] != 0 && i != c.scan);
  c.scan = i;
  return best;
}

// One more code in the 500-code history; the mode follows it.
void note_code(Crush& c, bool string) {
  if (c.was_string[c.wpos]) --c.strings;
  c.was_string[c.wpos] = string;
  if (string) ++c.strings;
  c.wpos = (c.wpos + 1) % history;
  bool direct = c.strings >= direct_strings;
  if (direct != c.direct) {
    c.direct = direct;
    c.bump = bump_for(c);
  }
}

}  // namespace

// Per code: read the symbol, find its string before the dictionary changes, mark it
// used, update the mode, output the string, learn prev + its first byte, grow the
// width. The end code ends the data.
void uncrush(ExpandInput& in, Expander& out) {
  static thread_local Crush c;
  c = Crush{};
  for (int s = 0; s < slots; ++s) c.last[s] = static_cast<uint8_t>(s);
  InputBits bits(in);
  for (;;) {
    int symbol = read_symbol(bits, c);
    if (symbol < 0) return expand_fail(out, arc_bad_data);
    if (symbol == end_code) return;
    // A symbol one past the dictionary is the string being defined: prev and its own
    // first byte.
    bool defining = symbol == c.next;
    if (symbol > c.next || (defining && (c.prev < 0 || c.next == slots))) return expand_fail(out, arc_bad_code);
    int base = defining ? c.prev : symbol;
    int length = string_length(c, base);
    if (length == 0) return expand_fail(out, arc_bad_code);
    note_code(c, symbol >= first_string);
    uint8_t* to = expand_room(out);
    write_string(c, base, length, to);
    if (defining) to[length++] = to[0];
    out.staged += static_cast<size_t>(length);
    if (c.prev >= 0) {
      int slot = c.next < slots ? c.next++ : victim(c);
      c.prefix[slot] = static_cast<uint16_t>(c.prev);
      c.last[slot] = to[0];
      c.usage[slot] = used_new;
    }
    if (out.error) return;
    c.prev = symbol;
    if (c.next - first_string >= c.bump && c.width < max_width) {
      ++c.width;
      c.bump = bump_for(c);
    }
  }
}
