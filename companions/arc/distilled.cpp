// Method 11, distilled (PAK): LZ77 over an 8 KiB window, literals and match lengths
// coded with a Huffman tree the data carries, distances with a fixed code. No repeat
// packing. Bits come from the low end of each byte first.
//
// The data starts with a 16-bit count N of tree entries and an 8-bit entry width W,
// then N entries of W bits. The entries are pairs (bit 0 child, bit 1 child); the root
// is the last pair. A child below N is the pair at that index, N or more the leaf of
// symbol child - N. Symbols: 0 to 255 a byte, 256 the end, 257 to 314 a match of
// symbol - 254 bytes (3 to 60), followed by its distance: a high part of 6 bits in the
// fixed code below and a low part of 0 to 7 raw bits, more the further the output has
// come. The window starts out as spaces.
#include "companions/arc/codec.h"

#include <cstring>

namespace {

constexpr int max_entries = 628;   // 315 leaves
constexpr int max_width = 16;
constexpr int end_symbol = 256;
constexpr int last_symbol = 314;
constexpr int min_match = 3;
constexpr int max_depth = 64;      // deeper than any tree of 315 leaves needs
constexpr size_t window_size = 8192;
constexpr uint8_t window_fill = 0x20;

// The fixed code of a distance's high part h (0 to 63): codewords in the order their
// bits are read.
constexpr const char* distance_codes[64] = {
    "000",      "0100",     "0010",     "0011",     "10000",    "01100",    "01010",    "01110",
    "10001",    "01101",    "01011",    "01111",    "101000",   "100100",   "101100",   "101010",
    "100110",   "101110",   "101001",   "100101",   "101101",   "101011",   "100111",   "101111",
    "1100000",  "1110000",  "1101000",  "1100100",  "1110100",  "1101100",  "1100010",  "1110010",
    "1101010",  "1100110",  "1110110",  "1101110",  "1100001",  "1110001",  "1101001",  "1100101",
    "1110101",  "1101101",  "1100011",  "1110011",  "1101011",  "1100111",  "1110111",  "1101111",
    "11110000", "11111000", "11110100", "11111100", "11110010", "11111010", "11110110", "11111110",
    "11110001", "11111001", "11110101", "11111101", "11110011", "11111011", "11110111", "11111111"};

// For every 8 bits that may follow, the high part they start with and its length.
struct DistanceTable {
  uint8_t high[256];
  uint8_t bits[256];
  DistanceTable() {
    for (int h = 0; h < 64; ++h) {
      int length = static_cast<int>(std::strlen(distance_codes[h]));
      unsigned code = 0;
      for (int i = 0; i < length; ++i) code |= static_cast<unsigned>(distance_codes[h][i] - '0') << i;
      for (unsigned rest = 0; rest < (1u << (8 - length)); ++rest) {
        high[code | rest << length] = static_cast<uint8_t>(h);
        bits[code | rest << length] = static_cast<uint8_t>(length);
      }
    }
  }
};
const DistanceTable distance_table;

// Low bits of a distance once `p` bytes are out: the largest k (1 to 7) with
// p + 60 >= 2^(k + 5), or 0.
int extra_bits(uint64_t p) {
  int k = 0;
  while (k < 7 && p + 60 >= (uint64_t{1} << (k + 6))) ++k;
  return k;
}

struct Tree {
  int count = 0;
  uint16_t entry[max_entries];
};

// The entry count, width and entries; false (with the error set) when they are bad.
bool read_tree(InputBits& bits, Tree& tree, Expander& out) {
  long long count = bits.take(16), width = bits.take(8);
  if (count < 0 || width < 0) return expand_fail(out, arc_bad_data), false;
  if (count < 2 || count > max_entries || width < 1 || width > max_width) return expand_fail(out, arc_bad_tree), false;
  tree.count = static_cast<int>(count);
  for (int i = 0; i < tree.count; ++i) {
    long long v = bits.take(static_cast<int>(width));
    if (v < 0) return expand_fail(out, arc_bad_data), false;
    if (v >= tree.count + last_symbol + 1) return expand_fail(out, arc_bad_tree), false;
    tree.entry[i] = static_cast<uint16_t>(v);
  }
  return true;
}

// One symbol walked from the root; -1 at the end of the data, -2 for a walk the
// tree cannot make.
int read_symbol(InputBits& bits, const Tree& tree) {
  int pair = tree.count - 2;
  for (int depth = 0; depth < max_depth; ++depth) {
    long long bit = bits.take(1);
    if (bit < 0) return -1;
    int child = tree.entry[pair + bit];
    if (child >= tree.count) return child - tree.count;
    if (child > tree.count - 2) return -2;
    pair = child;
  }
  return -2;
}

// The high part of a distance through the fixed code; -1 at the end of the data.
int read_high(InputBits& bits) {
  if (bits.count < 8) bits.refill();
  unsigned next = static_cast<unsigned>(bits.bits & 0xFF);
  int length = distance_table.bits[next];
  if (bits.count < length) return -1;
  bits.take(length);
  return distance_table.high[next];
}

}  // namespace

// Symbol by symbol: a byte goes out and into the window; a match copies from the
// window, a byte at a time so that it may overlap itself; the end symbol ends.
void undistill(ExpandInput& in, Expander& out) {
  static thread_local Tree tree;
  static thread_local uint8_t window[window_size];
  std::memset(window, window_fill, sizeof window);
  InputBits bits(in);
  if (!read_tree(bits, tree, out)) return;
  uint64_t p = 0;  // bytes out so far
  for (;;) {
    int symbol = read_symbol(bits, tree);
    if (symbol == -1) return expand_fail(out, arc_bad_data);
    if (symbol == -2) return expand_fail(out, arc_bad_tree);
    if (symbol == end_symbol) return;
    if (symbol < end_symbol) {
      window[p++ % window_size] = static_cast<uint8_t>(symbol);
      expand_byte(out, static_cast<uint8_t>(symbol));
    } else {
      int length = symbol - 254;
      int high = read_high(bits);
      int x = extra_bits(p);
      long long low = high < 0 ? -1 : bits.take(x);
      if (low < 0) return expand_fail(out, arc_bad_data);
      uint64_t distance = (static_cast<uint64_t>(high) << x) + static_cast<uint64_t>(low) + 1;
      uint8_t* to = expand_room(out);
      for (int i = 0; i < length; ++i, ++p) {
        uint8_t byte = window[(p + window_size - distance) % window_size];
        window[p % window_size] = byte;
        to[i] = byte;
      }
      out.staged += static_cast<size_t>(length);
      static_assert(last_symbol - 254 <= int(stage_room) && min_match == 3);
    }
    if (out.error) return;
  }
}
