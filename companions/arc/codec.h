// Inside the engine only: the output stage every decoder writes through, and the
// entry points of the method files.
#pragma once

#include "companions/arc/arc.h"

// Not an error: the output has reached the header's length and decoding stops.
constexpr int expand_full = -1;

// Decoders write their bytes into a stage; each hand-on through the unpacker and the
// checks takes a whole stage at once. The room past `stage_size` holds the longest
// string an LZW decoder writes in one go.
constexpr size_t stage_size = 1 << 16;
constexpr size_t stage_room = 1 << 13;

// Where a decoder's bytes go: through the repeat unpacker when the method packs,
// then counted against the header's length, summed into the CRC and handed on in
// blocks. The first error stops everything; decoders look at `error` and return.
struct Expander {
  const ArcWrite* write = nullptr;
  uint64_t limit = 0;      // the header's original length
  uint64_t count = 0;      // bytes handed on so far
  uint16_t crc = 0;
  bool unpack = false;     // the data was packed before the method's coding
  bool repeat = false;     // an 0x90 was seen and waits for its count
  uint8_t last = 0;        // the byte a repeat count repeats
  bool flag_repeats = false;  // 0x90 0x00 makes 0x90 the byte a count repeats (PAK)
  int error = arc_ok;
  size_t staged = 0;
  uint8_t stage[stage_size + stage_room];
  size_t used = 0;
  uint8_t buffer[1 << 15];
};

// Decoded bytes into the output stage, past anything staged.
void expand_bytes(Expander& out, const uint8_t* bytes, size_t size);
// Hands on what is staged.
void expand_stage(Expander& out);
// Where a decoder writes its next bytes: at least `stage_room` of room. The decoder
// adds what it wrote to `out.staged`.
inline uint8_t* expand_room(Expander& out) {
  if (out.staged >= stage_size) expand_stage(out);
  return out.stage + out.staged;
}
// One decoded byte into the output stage.
inline void expand_byte(Expander& out, uint8_t byte) {
  *expand_room(out) = byte;
  ++out.staged;
}
// A decoding error. The bytes decoded before it are handed on first, so that an
// output already full (or failing) ends the member as it would have byte by byte.
void expand_fail(Expander& out, int error);
// Hands on what is staged and buffered; called once at the end.
void expand_flush(Expander& out);

// A decoder's input: the member's data whole, or a window onto it that moves on when
// the decoder asks for bytes past its end, so that a member of any size is decoded in
// bounded memory.
struct ExpandInput {
  const uint8_t* data = nullptr;  // the window
  size_t size = 0;                // bytes in it
  uint64_t left = 0;              // bytes of the data after it
  // Moves the window so that it starts `from` bytes into it and holds as much as it
  // can (at least `want` bytes where the data has them); a read that fails ends the
  // data. Only called while `left` is not 0.
  void (*slide)(ExpandInput& in, size_t from, size_t want) = nullptr;
  void* source = nullptr;         // for `slide`
};
// Makes sure the window holds `want` bytes from `at` on, or everything left; when it
// has to move, `at` becomes the new place of the same byte.
inline void input_need(ExpandInput& in, size_t& at, size_t want) {
  if (in.size - at >= want || in.left == 0) return;
  in.slide(in, at, want);
  at = 0;
}

// Bits of the input taken from the low end of each byte first, a number's first bit
// taken being its lowest, as PAK's methods write them.
struct InputBits {
  ExpandInput* in;
  size_t at = 0;       // the next byte of the window not yet in `bits`
  uint64_t bits = 0;   // bits at hand, the next one lowest
  int count = 0;

  explicit InputBits(ExpandInput& input) : in(&input) {}
  // Fills `bits` with as many whole bytes as fit.
  void refill() {
    input_need(*in, at, 8);
    while (count <= 56 && at < in->size) {
      bits |= static_cast<uint64_t>(in->data[at++]) << count;
      count += 8;
    }
  }
  // The next `n` bits (at most 32) as a number, -1 when the data ends first.
  long long take(int n) {
    if (count < n) refill();
    if (count < n) return -1;
    long long v = static_cast<long long>(bits & ((uint64_t{1} << n) - 1));
    bits >>= n;
    count -= n;
    return v;
  }
};

// The decoders, one per method file. Each reads `in` and writes through `out`.
void unstore(ExpandInput& in, Expander& out);
void unsqueeze(ExpandInput& in, Expander& out);
void uncrunch_fixed(ExpandInput& in, uint8_t type, Expander& out);
void uncrunch_dynamic(ExpandInput& in, int max_bits, bool bits_byte, Expander& out);
void uncrush(ExpandInput& in, Expander& out);
void undistill(ExpandInput& in, Expander& out);

// The encoders.
std::vector<uint8_t> pack(std::span<const uint8_t> data);
// Packs data that comes in pieces: appends what the piece decides to `out` and returns
// the bytes it took; the rest must start the next piece. The last piece is `final`.
size_t pack_part(std::span<const uint8_t> data, bool final, std::vector<uint8_t>& out);
// The Huffman code for packed data: the tree as the member stores it, each value's
// code (bits in the order they are written) and length, and the size of the member
// it makes, known before any coding is done.
struct SqueezeCode {
  std::vector<uint8_t> tree;
  uint32_t code[257] = {};
  uint8_t length[257] = {};
  size_t size = 0;
};
SqueezeCode squeeze_code(std::span<const uint8_t> packed);
std::vector<uint8_t> squeeze(std::span<const uint8_t> packed, const SqueezeCode& code);
// The same for packed data in pieces: the byte counts first, the code from them, then
// the coding piece by piece.
using SqueezeCounts = ArcByteCounts;
void squeeze_count(std::span<const uint8_t> packed, SqueezeCounts& counts);
SqueezeCode squeeze_code(const SqueezeCounts& counts);
struct SqueezeBits {
  uint64_t bits = 0;  // bits not yet written, the first lowest
  int count = 0;
  bool started = false;  // the tree is written
  bool ending = false;
};
void squeeze_part(std::span<const uint8_t> packed, const SqueezeCode& code, SqueezeBits& state,
                  std::vector<uint8_t>& out);
void squeeze_end(const SqueezeCode& code, SqueezeBits& state, std::vector<uint8_t>& out);
// The LZW encoder of methods 8 and 9 as a state that takes its input in pieces, so
// that data of any length is coded in bounded memory and the coding can be copied to
// go on two ways. Codes are appended to `out`; a caller that streams moves them on
// and adds their count to `flushed`.
struct LzwEncoder {
  int max_bits = 12;
  size_t check_gap = 0;
  // The code writer: codes travel in groups of eight of one width.
  uint8_t group[16] = {};
  int offset = 0;  // bits used in the group
  int bits = 9;
  int max_code = 511;
  std::vector<uint8_t> out;
  uint64_t flushed = 0;
  // The string table and the parse.
  std::vector<uint16_t> slots;  // a string's code, 0 for a free slot
  std::vector<uint32_t> keys;   // per code: its prefix << 8 | byte, plus one
  int prefix = -1;        // the string being matched, -1 before the first byte
  uint64_t position = 0;  // input bytes taken
  int next_free = 257;
  uint64_t checkpoint = 0;
  double best_ratio = 0;
  bool filled = false;    // the table has been full at least once

  inline void put(int code, bool clearing);
  void group_end(bool clearing);
  void flush_group(int bytes);
};
// Starts a coding; `input_size` (an upper bound is enough) sizes the string table.
void lzw_start(LzwEncoder& e, int max_bits, bool bits_byte, size_t check_gap, uint64_t input_size);
// Codes the bytes. With `stop_when_full`, stops right after the table first fills (the
// point from which codings with different check gaps differ); result the bytes taken.
size_t lzw_feed(LzwEncoder& e, std::span<const uint8_t> data, bool stop_when_full);
// Codes the same bytes with two codings that have taken the same input so far.
void lzw_feed_pair(LzwEncoder& a, LzwEncoder& b, std::span<const uint8_t> data);
// Changes the check gap of a coding copied where its table first filled.
void lzw_set_gap(LzwEncoder& e, size_t check_gap);
// Writes the last code and the last partial group.
void lzw_finish(LzwEncoder& e);
// The whole coding of `data` at once. `limit` lets it give up once its output can no
// longer win: the result is then longer than `limit` and is thrown away.
std::vector<uint8_t> crunch_dynamic(std::span<const uint8_t> data, int max_bits,
                                    bool bits_byte, size_t limit, size_t check_gap);
// The check gaps the compressor tries: eager clearing suits data that keeps changing,
// a calmer check data whose strings stay useful.
constexpr size_t crunch_gaps[] = {0, 4096};

// The compressor's trials in the order they are preferred on equal size: stored,
// packed, squeezed, then the LZW codings, crunched (on the packed data) and squashed
// (on the original), each with both check gaps.
struct CompressTrial {
  uint8_t type;
  int max_bits;    // LZW codings only
  bool bits_byte;
  bool packs;      // codes the packed data
  size_t gap;
};
constexpr CompressTrial compress_trials[] = {
    {arc_stored, 0, false, false, 0},
    {arc_packed, 0, false, true, 0},
    {arc_squeezed, 0, false, true, 0},
    {arc_crunched, 12, true, true, crunch_gaps[0]},
    {arc_crunched, 12, true, true, crunch_gaps[1]},
    {arc_squashed, 13, false, false, crunch_gaps[0]},
    {arc_squashed, 13, false, false, crunch_gaps[1]},
};
enum : int { stored_trial, packed_trial, squeezed_trial, crunched_trial, squashed_trial = crunched_trial + 2 };
