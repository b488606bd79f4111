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
  std::span<const uint8_t> data;
  size_t group = 0;        // first byte of the current group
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
      group_bytes = std::min<size_t>(static_cast<size_t>(bits), data.size() - group);
      offset = 0;
      room = static_cast<long long>(group_bytes) * 8 - (bits - 1);
      if (room <= 0) return -1;
    }
    size_t at = group * 8 + static_cast<size_t>(offset);
    size_t byte = at >> 3;
    uint32_t window = data[byte];
    if (byte + 1 < data.size()) window |= static_cast<uint32_t>(data[byte + 1]) << 8;
    if (byte + 2 < data.size()) window |= static_cast<uint32_t>(data[byte + 2]) << 16;
    offset += bits;
    return static_cast<int>((window >> (at & 7)) & ((1u << bits) - 1));
  }
};

struct Table {
  uint16_t prefix[table_size];
  uint8_t suffix[table_size];
  uint8_t stack[table_size + 1];
};

}  // namespace

// Rebuilds the strings code by code. A code may name the string being defined right
// now (its first byte repeated at its end); any code beyond that is damage.
void uncrunch_dynamic(std::span<const uint8_t> data, int max_bits, bool bits_byte, Expander& out) {
  if (bits_byte) {
    if (data.empty()) return;
    max_bits = data[0];
    if (max_bits < min_bits || max_bits > 12) {
      out.error = arc_bad_data;
      return;
    }
    data = data.subspan(1);
  }
  static thread_local Table table;
  const int max_entries = 1 << max_bits;
  CodeReader reader{data};
  reader.max_bits = max_bits;
  int next_free = first_code;

  int code = reader.next(next_free);
  if (code < 0) return;
  if (code >= clear_code) {
    out.error = arc_bad_code;
    return;
  }
  int old_code = code;
  uint8_t first_byte = static_cast<uint8_t>(code);
  expand_byte(out, first_byte);
  while (!out.error) {
    code = reader.next(next_free);
    if (code < 0) break;
    if (code == clear_code) {
      reader.cleared = true;
      next_free = first_code - 1;  // the code after a clear defines no string
      code = reader.next(next_free);
      if (code < 0) break;
      if (code >= clear_code) {
        out.error = arc_bad_code;
        return;
      }
    }
    int in_code = code;
    int depth = 0;
    if (code >= next_free) {
      if (code > next_free || next_free < first_code) {
        out.error = arc_bad_code;
        return;
      }
      table.stack[depth++] = first_byte;
      code = old_code;
    }
    while (code >= first_code) {
      if (depth >= table_size) {
        out.error = arc_bad_code;
        return;
      }
      table.stack[depth++] = table.suffix[code];
      code = table.prefix[code];
    }
    first_byte = static_cast<uint8_t>(code);
    expand_byte(out, first_byte);
    while (depth > 0 && !out.error) expand_byte(out, table.stack[--depth]);
    if (next_free < max_entries) {
      if (next_free >= first_code) {
        table.prefix[next_free] = static_cast<uint16_t>(old_code);
        table.suffix[next_free] = first_byte;
      }
      ++next_free;
    }
    old_code = in_code;
  }
}

namespace {

// Writes codes in groups, padding a group out when the width changes.
struct CodeWriter {
  std::vector<uint8_t>& out;
  uint8_t group[16] = {};
  int offset = 0;  // bits used in the group
  int bits = min_bits;
  int max_bits = 12;
  int max_code = (1 << min_bits) - 1;

  void put(int code, int next_free, bool clearing) {
    int at = offset;
    uint32_t value = static_cast<uint32_t>(code) << (at & 7);
    for (int byte = at >> 3; value; ++byte, value >>= 8) group[byte] |= static_cast<uint8_t>(value);
    offset += bits;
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
  void flush_group(int bytes) {
    out.insert(out.end(), group, group + bytes);
    std::memset(group, 0, sizeof group);
    offset = 0;
  }
  void finish() {
    if (offset > 0) flush_group((offset + 7) / 8);
  }
};

// The encoder's string table: (prefix code, byte) -> code, open addressing.
struct Dictionary {
  static constexpr int slots = 1 << 15;
  uint32_t key[slots];   // prefix << 8 | byte, plus one; 0 for a free slot
  uint16_t code[slots];
  void clear() { std::memset(key, 0, sizeof key); }
  static int slot(uint32_t k) { return static_cast<int>((k * 2654435761u) >> 17); }
};

}  // namespace

// Greedy LZW. Once the table is full, the ratio of input to output is checked every
// `check_gap` input bytes; when it has fallen since the last check, the table is
// cleared so that it can learn the data as it now is.
std::vector<uint8_t> crunch_dynamic(std::span<const uint8_t> data, int max_bits, bool bits_byte,
                                    size_t limit, size_t check_gap) {
  std::vector<uint8_t> out;
  out.reserve(std::min(limit, data.size()) + 64);
  if (bits_byte) out.push_back(static_cast<uint8_t>(max_bits));
  if (data.empty()) return out;
  static thread_local Dictionary dict;
  dict.clear();
  const int max_entries = 1 << max_bits;
  CodeWriter writer{out};
  writer.max_bits = max_bits;
  int next_free = first_code;
  size_t checkpoint = 0;
  double best_ratio = 0;

  int prefix = data[0];
  for (size_t i = 1; i < data.size(); ++i) {
    uint8_t byte = data[i];
    uint32_t k = (static_cast<uint32_t>(prefix) << 8 | byte) + 1;
    int s = Dictionary::slot(k);
    while (dict.key[s] && dict.key[s] != k) s = (s + 1) & (Dictionary::slots - 1);
    if (dict.key[s] == k) {
      prefix = dict.code[s];
      continue;
    }
    writer.put(prefix, next_free, false);
    if (out.size() > limit) return out;
    prefix = byte;
    if (next_free < max_entries) {
      dict.key[s] = k;
      dict.code[s] = static_cast<uint16_t>(next_free++);
      if (next_free == max_entries) checkpoint = i + check_gap;
    } else if (i >= checkpoint) {
      double ratio = static_cast<double>(i) / static_cast<double>(out.size() + 1);
      checkpoint = i + check_gap;
      if (ratio > best_ratio) {
        best_ratio = ratio;
      } else {
        best_ratio = 0;
        dict.clear();
        next_free = first_code;
        writer.put(clear_code, next_free, true);
      }
    }
  }
  writer.put(prefix, next_free, false);
  writer.finish();
  return out;
}
