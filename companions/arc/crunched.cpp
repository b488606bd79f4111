// Method 8, crunched (packing, then LZW of 9 to 12 bits), and method 9, squashed (LZW
// of 9 to 13 bits on the original data).
//
// Method 8's data starts with one byte, the largest code width (12); method 9 has no
// such byte. Codes 0 to 255 are the bytes, 256 clears the string table, new strings
// get the codes from 257 up. Codes start 9 bits wide and are packed from the low bit
// of each byte up. The width grows by one when the next new code would no longer fit.
// Codes travel in groups of eight, so a group of n-bit codes takes n bytes: when the
// width changes, or after a clear, the rest of the current group is skipped and the
// next code starts the next group. The end of the data ends the codes.
#include "companions/arc/codec.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int clear_code = 256;
constexpr int first_code = 257;
constexpr int min_bits = 9;
constexpr int table_size = 1 << 13;

// Hands out codes group by group, as the encoder wrote them.
struct CodeReader {
  ExpandInput* in;
  size_t group = 0;        // first byte of the current group in the window
  size_t group_bytes = 0;  // its length (short at the end)
  long long offset = 0;    // bits of the group used
  long long room = 0;      // a code may start below this bit
  int bits = min_bits;
  int max_bits = 12;
  int max_code = (1 << min_bits) - 1;
  bool cleared = false;

  // The next code, -1 at the end of the data. `next_free` is the code the table will
  // give next; when it no longer fits, the width grows.
  int next(int next_free) {
    if (cleared || offset >= room || next_free > max_code) {
      if (next_free > max_code) {
        ++bits;
        max_code = bits == max_bits ? (1 << max_bits) : (1 << bits) - 1;
      }
      if (cleared) {
        bits = min_bits;
        max_code = (1 << min_bits) - 1;
        cleared = false;
      }
      group += group_bytes;
      input_need(*in, group, 16);  // a whole group and the bytes a code read may touch
      group_bytes = std::min<size_t>(static_cast<size_t>(bits), in->size - group);
      offset = 0;
      room = static_cast<long long>(group_bytes) * 8 - (bits - 1);
      if (room <= 0) return -1;
    }
    const uint8_t* data = in->data;
    size_t at = group * 8 + static_cast<size_t>(offset);
    size_t byte = at >> 3;
    uint32_t window;
    if (byte + 2 < in->size) {
      window = data[byte] | static_cast<uint32_t>(data[byte + 1]) << 8 | static_cast<uint32_t>(data[byte + 2]) << 16;
    } else {
      window = data[byte];
      if (byte + 1 < in->size) window |= static_cast<uint32_t>(data[byte + 1]) << 8;
    }
    offset += bits;
    return static_cast<int>((window >> (at & 7)) & ((1u << bits) - 1));
  }
};

// Each string is the string of its prefix code plus one byte. The first 16 bytes of
// each are kept with it (zeros after its end), so that most strings are written with
// two 8-byte stores. The rest of a longer string is copied from where it last stood in
// the decoded text, which is kept as far back as `window` bytes, or, once that place
// has slid out, rebuilt from its last byte back along its prefixes.
constexpr size_t window = 1 << 18;
constexpr size_t head_size = 16;

struct Table {
  uint16_t prefix[table_size];
  uint8_t suffix[table_size];
  uint16_t length[table_size];
  uint64_t head[table_size][2];  // the first 16 bytes, little end first
  uint64_t where[table_size];    // where the string last stood in the decoded text
  uint64_t base = 0;             // the position of text[0] in the decoded text
  size_t fill = 0;               // bytes in text
  size_t handed = 0;             // of them, already handed to the output stage
  uint8_t text[window + stage_room + head_size];
};

// Enters the single bytes.
void start_table(Table& t) {
  t.base = t.fill = t.handed = 0;
  for (int byte = 0; byte < clear_code; ++byte) {
    t.length[byte] = 1;
    t.head[byte][0] = static_cast<uint64_t>(byte);
    t.head[byte][1] = 0;
  }
}

// Enters `code` as the string of `old_code` plus `byte`, which stood at `old_at` in the
// decoded text.
void define(Table& t, int code, int old_code, uint8_t byte, uint64_t old_at) {
  size_t n = t.length[old_code];
  uint64_t low = t.head[old_code][0], high = t.head[old_code][1];
  if (n < 8) low |= static_cast<uint64_t>(byte) << (8 * n);
  else if (n < 16) high |= static_cast<uint64_t>(byte) << (8 * (n - 8));
  t.prefix[code] = static_cast<uint16_t>(old_code);
  t.suffix[code] = byte;
  t.length[code] = static_cast<uint16_t>(n + 1);
  t.head[code][0] = low;
  t.head[code][1] = high;
  t.where[code] = old_at;
}

// Appends the string of `code` to the decoded text. Up to 15 bytes past its end may be
// written too; the place a string is copied from lies wholly before it.
inline void put_string(Table& t, int code) {
  uint8_t* to = t.text + t.fill;
  size_t length = t.length[code];
  std::memcpy(to, &t.head[code][0], 8);
  std::memcpy(to + 8, &t.head[code][1], 8);
  if (length > head_size) {
    if (t.where[code] >= t.base) {
      const uint8_t* from = t.text + (t.where[code] - t.base);
      for (size_t i = head_size; i < length; i += 16) std::memcpy(to + i, from + i, 16);
    } else {
      uint8_t* at = to + length;  // a prefix always has a smaller code, so the walk ends
      int c = code;
      for (; c >= first_code; c = t.prefix[c]) *--at = t.suffix[c];
      *--at = static_cast<uint8_t>(c);
    }
  }
  t.where[code] = t.base + t.fill;
  t.fill += length;
}

// Hands the new text to the output stage; a full window slides, keeping its second
// half, which holds at least the last string.
void hand_on(Table& t, Expander& out) {
  expand_bytes(out, t.text + t.handed, t.fill - t.handed);
  t.handed = t.fill;
  if (t.fill >= window) {
    size_t keep = window / 2;
    std::memmove(t.text, t.text + t.fill - keep, keep);
    t.base += t.fill - keep;
    t.fill = t.handed = keep;
  }
}

// A bad code: what was decoded before it counts first.
void fail(Table& t, Expander& out) {
  hand_on(t, out);
  expand_fail(out, arc_bad_code);
}

}  // namespace

// Rebuilds the strings code by code. A code may name the string being defined right
// now (the previous string with its own first byte at the end); any code beyond that
// is damage.
void uncrunch_dynamic(ExpandInput& in, int max_bits, bool bits_byte, Expander& out) {
  size_t start = 0;
  if (bits_byte) {
    input_need(in, start, 1);
    if (in.size == 0) return;
    max_bits = in.data[start++];
    if (max_bits < min_bits || max_bits > 12) {
      out.error = arc_bad_data;
      return;
    }
  }
  static thread_local Table t;
  start_table(t);
  const int max_entries = 1 << max_bits;
  CodeReader reader{&in};
  reader.group = start;
  reader.max_bits = max_bits;
  int next_free = first_code;

  int code = reader.next(next_free);
  if (code < 0) return;
  if (code >= clear_code) return fail(t, out);
  int old_code = code;
  uint64_t old_at = 0;  // where the previous string starts in the decoded text
  put_string(t, code);
  while (!out.error) {
    if (t.fill >= window) hand_on(t, out);
    code = reader.next(next_free);
    if (code < 0) break;
    if (code == clear_code) {
      reader.cleared = true;
      next_free = first_code - 1;  // the code after a clear defines no string
      code = reader.next(next_free);
      if (code < 0) break;
      if (code >= clear_code) return fail(t, out);
    }
    uint64_t at = t.base + t.fill;
    if (code < next_free) {
      put_string(t, code);
    } else {
      if (code > next_free || next_free < first_code) return fail(t, out);
      put_string(t, old_code);
      t.text[t.fill] = t.text[at - t.base];
      ++t.fill;
    }
    if (next_free < max_entries) {
      if (next_free >= first_code) define(t, next_free, old_code, t.text[at - t.base], old_at);
      ++next_free;
    }
    old_code = code;
    old_at = at;
  }
  if (!out.error) hand_on(t, out);
}

// Writes codes in groups, padding a group out when the width changes.
void LzwEncoder::put(int code, bool clearing) {
  // A code of at most 13 bits, shifted by at most 7, falls within 3 bytes; the group
  // has room for a 4-byte store at its last code.
  uint32_t word;
  std::memcpy(&word, group + (offset >> 3), 4);
  word |= static_cast<uint32_t>(code) << (offset & 7);
  std::memcpy(group + (offset >> 3), &word, 4);
  offset += bits;
  if (offset == bits * 8 || next_free > max_code || clearing) [[unlikely]] group_end(clearing);
}

// A full group goes out; a change of width, or a clear, ends the group early.
void LzwEncoder::group_end(bool clearing) {
  if (offset == bits * 8) flush_group(bits);
  if (next_free > max_code || clearing) {
    if (offset > 0) flush_group(bits);
    if (clearing) {
      bits = min_bits;
      max_code = (1 << min_bits) - 1;
    } else {
      ++bits;
      max_code = bits == max_bits ? (1 << max_bits) : (1 << bits) - 1;
    }
  }
}

void LzwEncoder::flush_group(int bytes) {
  out.insert(out.end(), group, group + bytes);
  std::memset(group, 0, sizeof group);
  offset = 0;
}

// The table holds at most one string per input byte, so a short input gets a small
// one (its clearing is cheap); sixteen slots a string keep the probes short. A slot
// holds a code only, and the code its key: the slots stay small enough for the cache.
// A string's slot is its prefix changed by a scatter of its last byte, one quick step
// on the way from one lookup to the next, where a multiplying hash takes longer; the
// scatter is fixed and well mixed, so that strings ending in the few bytes a text
// uses still spread over the slots.
void lzw_start(LzwEncoder& e, int max_bits, bool bits_byte, size_t check_gap, uint64_t input_size) {
  e.max_bits = max_bits;
  e.check_gap = check_gap;
  e.bits = min_bits;
  e.max_code = (1 << min_bits) - 1;
  e.offset = 0;
  std::memset(e.group, 0, sizeof e.group);
  e.out.clear();
  e.flushed = 0;
  e.prefix = -1;
  e.position = 0;
  e.next_free = first_code;
  e.checkpoint = 0;
  e.best_ratio = 0;
  e.filled = false;
  uint64_t strings = std::min<uint64_t>(input_size, uint64_t{1} << max_bits);
  int shift = 9;
  while (shift < 17 && (uint64_t{1} << shift) < 16 * strings) ++shift;
  e.slots.assign(size_t{1} << shift, 0);
  e.keys.resize(size_t{1} << max_bits);
  if (bits_byte) e.out.push_back(static_cast<uint8_t>(max_bits));
}

namespace {

// Per byte value a number whose bits look random (the mixing steps of a splitmix
// generator).
struct ByteScatter {
  uint32_t value[256];
  constexpr ByteScatter() : value() {
    for (uint64_t b = 0; b < 256; ++b) {
      uint64_t z = (b + 1) * 0x9E3779B97F4A7C15ull;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      value[b] = static_cast<uint32_t>(z >> 32);
    }
  }
};
constexpr ByteScatter byte_scatter;

// One byte into a coding at input position `at`. Result true when the byte ended a
// string and with it the table became full for the first time.
inline bool lzw_step(LzwEncoder& e, int& prefix, uint8_t byte, uint64_t at) {
  uint32_t k = (static_cast<uint32_t>(prefix) << 8 | byte) + 1;
  const uint32_t mask = static_cast<uint32_t>(e.slots.size() - 1);
  uint32_t s = (byte_scatter.value[byte] ^ static_cast<uint32_t>(prefix)) & mask;
  uint16_t* slots = e.slots.data();
  const uint32_t* keys = e.keys.data();
  uint16_t code;
  while ((code = slots[s]) != 0 && keys[code] != k) s = (s + 1) & mask;
  if (code != 0) {
    prefix = code;
    return false;
  }
  e.put(prefix, false);
  prefix = byte;
  const int max_entries = 1 << e.max_bits;
  if (e.next_free < max_entries) {
    e.keys[static_cast<size_t>(e.next_free)] = k;
    slots[s] = static_cast<uint16_t>(e.next_free++);
    if (e.next_free == max_entries) {
      e.checkpoint = at + e.check_gap;
      bool first = !e.filled;
      e.filled = true;
      return first;
    }
  } else if (at >= e.checkpoint) {
    double ratio = static_cast<double>(at) / static_cast<double>(e.flushed + e.out.size() + 1);
    e.checkpoint = at + e.check_gap;
    if (ratio > e.best_ratio) {
      e.best_ratio = ratio;
    } else {
      e.best_ratio = 0;
      std::fill(e.slots.begin(), e.slots.end(), 0);
      e.next_free = first_code;
      e.put(clear_code, true);
    }
  }
  return false;
}

}  // namespace

// Greedy LZW, resumable at any byte. Once the table is full, the ratio of input to
// output is checked every `check_gap` input bytes; when it has fallen since the last
// check, the table is cleared so that it can learn the data as it now is. A string's
// key is its prefix << 8 | its last byte, plus one.
size_t lzw_feed(LzwEncoder& e, std::span<const uint8_t> data, bool stop_when_full) {
  size_t i = 0;
  if (e.prefix < 0 && !data.empty()) {
    e.prefix = data[0];
    i = 1;
  }
  int prefix = e.prefix;
  for (; i < data.size(); ++i) {
    if (lzw_step(e, prefix, data[i], e.position + i) && stop_when_full) {
      e.prefix = prefix;
      e.position += i + 1;
      return i + 1;
    }
  }
  e.prefix = prefix;
  e.position += data.size();
  return data.size();
}

// Two codings of the same input, byte by byte side by side: each waits on its table
// lookups, so together they take little more time than one.
void lzw_feed_pair(LzwEncoder& a, LzwEncoder& b, std::span<const uint8_t> data) {
  if (a.prefix < 0 || b.prefix < 0 || a.position != b.position) {
    lzw_feed(a, data, false);
    lzw_feed(b, data, false);
    return;
  }
  int pa = a.prefix, pb = b.prefix;
  uint64_t base = a.position;
  for (size_t i = 0; i < data.size(); ++i) {
    lzw_step(a, pa, data[i], base + i);
    lzw_step(b, pb, data[i], base + i);
  }
  a.prefix = pa;
  b.prefix = pb;
  a.position = b.position = base + data.size();
}

// The gap changes only checks still to come, so a copy taken where the table first
// fills follows the other gap from there on.
void lzw_set_gap(LzwEncoder& e, size_t check_gap) {
  if (e.filled && e.next_free == (1 << e.max_bits)) e.checkpoint = e.checkpoint - e.check_gap + check_gap;
  e.check_gap = check_gap;
}

void lzw_finish(LzwEncoder& e) {
  if (e.prefix >= 0) e.put(e.prefix, false);
  if (e.offset > 0) e.flush_group((e.offset + 7) / 8);
  e.prefix = -1;
}

std::vector<uint8_t> crunch_dynamic(std::span<const uint8_t> data, int max_bits, bool bits_byte,
                                    size_t limit, size_t check_gap) {
  LzwEncoder e;
  lzw_start(e, max_bits, bits_byte, check_gap, data.size());
  e.out.reserve(std::min(limit, data.size()) + 64);
  if (data.empty()) return std::move(e.out);
  // Fed in slices so that a coding which can no longer win stops early.
  constexpr size_t slice = 1 << 14;
  for (size_t at = 0; at < data.size(); at += slice) {
    lzw_feed(e, data.subspan(at, std::min(slice, data.size() - at)), false);
    if (e.out.size() > limit) return std::move(e.out);
  }
  lzw_finish(e);
  return std::move(e.out);
}
