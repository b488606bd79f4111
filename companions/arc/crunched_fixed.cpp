// Methods 5, 6 and 7, crunched with fixed 12-bit codes (read only; ARC stopped
// writing them long ago). Method 5 codes the original data, 6 and 7 the packed data.
//
// The string table has 4096 entries, each a predecessor code (none for the single
// bytes) and a following byte. Where an entry goes is not the next free code but a
// hash of (predecessor, byte): when that slot is taken, the chain of entries from it
// is followed to its end, and from there the search goes on 101 slots further, one
// slot at a time, to the first free slot, which is linked onto the chain. The single
// bytes are entered the same way first. Methods 5 and 6 hash by squaring
// ((predecessor + byte) | 0x800) in 16 bits and keeping bits 6 to 17 of the square;
// method 7 multiplies (predecessor + byte) by 15073 and keeps the low 12 bits.
// Codes are 12 bits, two to three bytes, the high bits first. Entries are added as
// long as the table has room; there is no clearing.
#include "companions/arc/codec.h"

namespace {

constexpr int table_size = 4096;
constexpr uint16_t no_predecessor = 0xFFFF;

struct Entry {
  bool used;
  uint16_t next;         // next entry on this slot's chain, 0 for none
  uint16_t predecessor;
  uint8_t byte;
};

struct StringTable {
  Entry entry[table_size];
  int count;
  bool fast_hash;
  uint8_t stack[table_size + 1];
};

// The slot a new string is hashed to.
int hash_slot(const StringTable& t, uint16_t predecessor, uint8_t byte) {
  uint16_t sum = static_cast<uint16_t>(predecessor + byte);
  if (t.fast_hash) return static_cast<int>((sum * 15073u) & 0xFFF);
  uint32_t local = static_cast<uint16_t>(sum | 0x0800);
  return static_cast<int>(((local * local) >> 6) & 0xFFF);
}

// Enters a string and returns its code; the table must have room.
int add_string(StringTable& t, uint16_t predecessor, uint8_t byte) {
  int slot = hash_slot(t, predecessor, byte);
  if (t.entry[slot].used) {
    while (t.entry[slot].next != 0) slot = t.entry[slot].next;
    int free_slot = (slot + 101) & 0xFFF;
    while (t.entry[free_slot].used) free_slot = (free_slot + 1) & 0xFFF;
    t.entry[slot].next = static_cast<uint16_t>(free_slot);
    slot = free_slot;
  }
  t.entry[slot] = Entry{true, 0, predecessor, byte};
  ++t.count;
  return slot;
}

// Hands out the 12-bit codes, -1 at the end of the data.
struct CodeReader {
  ExpandInput* in;
  size_t at = 0;
  bool half = false;  // the low nibble of the last byte read waits
  uint8_t last = 0;
  int next() {
    input_need(*in, at, 2);
    const uint8_t* data = in->data;
    if (!half) {
      if (in->size - at < 2) return -1;
      int code = (data[at] << 4) | (data[at + 1] >> 4);
      last = data[at + 1];
      at += 2;
      half = true;
      return code;
    }
    if (at >= in->size) return -1;
    int code = ((last & 0x0F) << 8) | data[at];
    at += 1;
    half = false;
    return code;
  }
};

}  // namespace

// Decodes like any LZW, except that the table decides where each new string lands;
// a code that names an unused entry must be the string being defined right now.
void uncrunch_fixed(ExpandInput& in, uint8_t type, Expander& out) {
  static thread_local StringTable t;
  for (Entry& e : t.entry) e = Entry{false, 0, no_predecessor, 0};
  t.count = 0;
  t.fast_hash = type == arc_crunched_7;
  for (int byte = 0; byte < 256; ++byte) add_string(t, no_predecessor, static_cast<uint8_t>(byte));

  CodeReader reader{&in};
  int code = reader.next();
  if (code < 0) return;
  if (!t.entry[code].used || t.entry[code].predecessor != no_predecessor) {
    out.error = arc_bad_code;
    return;
  }
  int old_code = code;
  uint8_t first_byte = t.entry[code].byte;
  expand_byte(out, first_byte);
  while (!out.error) {
    code = reader.next();
    if (code < 0) break;
    int in_code = code;
    int depth = 0;
    bool defining = !t.entry[code].used;
    if (defining) {
      if (t.count >= table_size) return expand_fail(out, arc_bad_code);
      expand_stage(out);  // such a code may yet prove bad: the output so far must be settled
      if (out.error) return;
      t.stack[depth++] = first_byte;
      code = old_code;
    }
    while (t.entry[code].predecessor != no_predecessor) {
      if (depth >= table_size) return expand_fail(out, arc_bad_code);
      t.stack[depth++] = t.entry[code].byte;
      code = t.entry[code].predecessor;
    }
    first_byte = t.entry[code].byte;
    expand_byte(out, first_byte);
    while (depth > 0 && !out.error) expand_byte(out, t.stack[--depth]);
    if (t.count < table_size) {
      int slot = add_string(t, static_cast<uint16_t>(old_code), first_byte);
      if (defining && slot != in_code) {  // found out only after the string was written
        expand_stage(out);
        out.error = arc_bad_code;
        return;
      }
    }
    old_code = in_code;
  }
}
