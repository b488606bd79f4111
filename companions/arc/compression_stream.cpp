// Compressing one member of any length in bounded memory, in two passes over its
// source. The first runs every trial on the data piece by piece and keeps only the
// sizes: the CRC, the packing with its byte counts (which give the squeezed size), and
// the LZW codings, the squashing of each piece on a second thread while this one packs
// and crunches it. The second pass codes the source again with the method chosen,
// writing as it goes. Both passes choose and code exactly as the whole-data trials do,
// so a member comes out the same whichever way it was made.
#include "companions/arc/codec.h"

#include <algorithm>
#include <thread>

namespace {

// Reads the next piece: as many bytes as fit, fewer only at the end. Result the bytes
// read, or -1.
long long read_piece(const ArcRead& read, uint8_t* to, size_t size) {
  size_t got = 0;
  while (got < size) {
    long long n = read(to + got, size - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long long>(got);
}

// The source piece by piece, with the bytes the packer left over in front of each.
struct Pieces {
  const ArcRead* read = nullptr;
  size_t piece_size = 0;
  std::vector<uint8_t> buffer;   // leftover, then the new piece
  size_t leftover = 0;           // bytes at the front the packer has not taken yet
  size_t in = 0;                 // bytes in the buffer
  size_t taken = 0;              // of them, taken by the packer
  uint64_t length = 0;
  uint16_t crc = 0;
  std::span<const uint8_t> fresh;  // the new piece
  std::vector<uint8_t> packed;     // what the packer made of the buffer
  bool final = false;
};

// Reads the next piece, sums it into the CRC and packs what it can.
int next_piece(Pieces& p) {
  if (p.taken < p.in) std::copy(p.buffer.begin() + static_cast<ptrdiff_t>(p.taken),
                                p.buffer.begin() + static_cast<ptrdiff_t>(p.in), p.buffer.begin());
  p.leftover = p.in - p.taken;
  p.buffer.resize(p.leftover + p.piece_size);
  long long got = read_piece(*p.read, p.buffer.data() + p.leftover, p.piece_size);
  if (got < 0) return arc_read_failed;
  p.fresh = std::span<const uint8_t>(p.buffer.data() + p.leftover, static_cast<size_t>(got));
  p.final = static_cast<size_t>(got) < p.piece_size;
  p.length += static_cast<uint64_t>(got);
  if (p.length > 0xFFFFFFFFull) return arc_too_long;
  p.crc = arc_crc(p.crc, p.fresh);
  p.in = p.leftover + static_cast<size_t>(got);
  p.packed.clear();
  p.taken = pack_part(std::span<const uint8_t>(p.buffer.data(), p.in), p.final, p.packed);
  return arc_ok;
}

// Both check gaps of one LZW method on a stream: one coding until the table first
// fills, then two side by side.
struct LzwPair {
  LzwEncoder a, b;
  bool split = false;
};

void pair_start(LzwPair& pair, const CompressTrial& t) { lzw_start(pair.a, t.max_bits, t.bits_byte, t.gap, 0xFFFFFFFFull); }

void pair_feed(LzwPair& pair, std::span<const uint8_t> data, size_t second_gap) {
  if (!pair.split) {
    size_t taken = lzw_feed(pair.a, data, true);
    if (!pair.a.filled) return;
    pair.b = pair.a;
    lzw_set_gap(pair.b, second_gap);
    pair.split = true;
    data = data.subspan(taken);
  }
  lzw_feed_pair(pair.a, pair.b, data);
}

// Counts what the codings wrote and lets it go: only sizes are kept.
void pair_count(LzwPair& pair) {
  for (LzwEncoder* e : {&pair.a, &pair.b}) {
    e->flushed += e->out.size();
    e->out.clear();
  }
}

// The sizes of both codings once the input has ended; the second gap codes as the
// first when the table never filled.
void pair_sizes(LzwPair& pair, uint64_t* first, uint64_t* second) {
  lzw_finish(pair.a);
  if (pair.split) lzw_finish(pair.b);
  pair_count(pair);
  *first = pair.a.flushed;
  *second = pair.split ? pair.b.flushed : pair.a.flushed;
}

}  // namespace

int arc_stream_choose(const ArcRead& read, unsigned workers, ArcStreamChoice* choice, size_t piece_size) {
  Pieces p;
  p.read = &read;
  p.piece_size = piece_size;
  SqueezeCounts counts;
  uint64_t packed_size = 0;
  LzwPair crunching, squashing;
  pair_start(crunching, compress_trials[crunched_trial]);
  pair_start(squashing, compress_trials[squashed_trial]);
  do {
    if (int error = next_piece(p)) return error;
    auto squash = [&] {
      pair_feed(squashing, p.fresh, compress_trials[squashed_trial + 1].gap);
      pair_count(squashing);
    };
    std::thread helper;
    if (workers > 1) helper = std::thread(squash);
    else squash();
    squeeze_count(p.packed, counts);
    packed_size += p.packed.size();
    pair_feed(crunching, p.packed, compress_trials[crunched_trial + 1].gap);
    pair_count(crunching);
    if (helper.joinable()) helper.join();
  } while (!p.final);

  uint64_t sizes[std::size(compress_trials)];
  sizes[stored_trial] = p.length;
  sizes[packed_trial] = packed_size;
  choice->counts = counts;
  sizes[squeezed_trial] = squeeze_code(counts).size;
  pair_sizes(crunching, &sizes[crunched_trial], &sizes[crunched_trial + 1]);
  pair_sizes(squashing, &sizes[squashed_trial], &sizes[squashed_trial + 1]);
  int best = 0;
  for (int t = 1; t < static_cast<int>(std::size(compress_trials)); ++t)
    if (sizes[t] < sizes[best]) best = t;
  choice->trial = best;
  choice->type = compress_trials[best].type;
  choice->crc = p.crc;
  choice->length = p.length;
  choice->size = sizes[best];
  return arc_ok;
}

namespace {

// Hands coded bytes on, garbled at their place in the member, counting them.
struct Output {
  const ArcWrite* write = nullptr;
  std::string key;        // the password as it garbles, empty for none
  uint64_t written = 0;
  bool failed = false;
  void put(std::vector<uint8_t>& bytes) {
    if (bytes.empty() || failed) return;
    if (!key.empty()) arc_garble_at(bytes, key, written);
    written += bytes.size();
    if (!(*write)(bytes.data(), bytes.size())) failed = true;
    bytes.clear();
  }
};

}  // namespace

int arc_stream_code(const ArcStreamChoice& choice, const ArcRead& read, const std::string& password,
                    const ArcWrite& write, size_t piece_size) {
  const CompressTrial& t = compress_trials[choice.trial];
  Pieces p;
  p.read = &read;
  p.piece_size = piece_size;
  Output out;
  out.write = &write;
  out.key = password;
  std::vector<uint8_t> bytes;
  SqueezeCode code;
  SqueezeBits bits;
  if (t.type == arc_squeezed) code = squeeze_code(choice.counts);
  LzwEncoder lzw;
  if (t.max_bits) lzw_start(lzw, t.max_bits, t.bits_byte, t.gap, choice.length);
  do {
    if (int error = next_piece(p)) return error;
    if (t.type == arc_stored) {
      bytes.assign(p.fresh.begin(), p.fresh.end());
    } else if (t.type == arc_packed) {
      bytes.swap(p.packed);
    } else if (t.type == arc_squeezed) {
      squeeze_part(p.packed, code, bits, bytes);
    } else {
      lzw_feed(lzw, t.packs ? std::span<const uint8_t>(p.packed) : p.fresh, false);
      lzw.flushed += lzw.out.size();  // the coding's checks count what it has written
      bytes.swap(lzw.out);
    }
    out.put(bytes);
    if (out.failed) return arc_write_failed;
  } while (!p.final);
  if (t.type == arc_squeezed) squeeze_end(code, bits, bytes);
  if (t.max_bits) {
    lzw_finish(lzw);
    bytes.swap(lzw.out);
  }
  out.put(bytes);
  if (out.failed) return arc_write_failed;
  if (p.length != choice.length || p.crc != choice.crc || out.written != choice.size) return arc_changed;
  return arc_ok;
}
