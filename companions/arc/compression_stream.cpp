// Compressing one member of any length in bounded memory, in two passes over its
// source. The first runs every trial on the data piece by piece and keeps the sizes:
// the CRC, the packing with its byte counts (which give the squeezed size), and the
// four LZW codings, shared out among helper threads that live for the pass while this
// one reads and packs the next piece. Up to a bound it also keeps the output of the
// codings that lead; when the winner's was kept, that is the member's data and the
// second pass only writes it. Otherwise the second pass codes the source again with
// the method chosen, writing as it goes. Both passes choose and code exactly as the
// whole-data trials do, so a member comes out the same whichever way it was made.
#include "companions/arc/codec.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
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

// The four LZW codings of a stream (crunched, then squashed, each with both check
// gaps), each coding the whole input with its own gap: a coding copied where its
// table first fills and given the other gap from there codes the same.
constexpr int stream_codings = 4;
struct StreamCoding {
  int trial = 0;
  LzwEncoder e;
  bool keeping = false;        // its output so far is kept in `kept`, a block a piece
  std::vector<std::vector<uint8_t>> kept;
  size_t kept_bytes = 0;
};

// One piece as the codings take it: the new bytes and what the packer made of them.
struct StreamPiece {
  std::vector<uint8_t> fresh, packed;
};

// Counts what a coding has written and lets it go, or keeps it while it is keeping.
// Called on the reading thread between pieces, so that the kept blocks all come from
// its heap and one coding's freed blocks serve the next.
void keep_output(StreamCoding& c) {
  c.e.flushed += c.e.out.size();
  if (c.keeping && !c.e.out.empty()) {
    c.kept_bytes += c.e.out.size();
    c.kept.emplace_back(c.e.out.begin(), c.e.out.end());
  }
  c.e.out.clear();
}

// Codes a piece with some of the codings: the two of one input byte by byte side by
// side (each waits on its table lookups, so together they take little more time than
// one).
void code_piece(StreamCoding* codings, std::span<const int> which, const StreamPiece& piece) {
  for (size_t i = 0; i < which.size(); ++i) {
    StreamCoding& c = codings[which[i]];
    std::span<const uint8_t> data = compress_trials[c.trial].packs ? piece.packed : piece.fresh;
    if (i + 1 < which.size() && compress_trials[codings[which[i + 1]].trial].packs == compress_trials[c.trial].packs) {
      lzw_feed_pair(c.e, codings[which[++i]].e, data);
    } else {
      lzw_feed(c.e, data, false);
    }
  }
}

// Which codings each thread takes, by the number of helper threads (up to four): the
// calling thread, which also reads and packs, takes the first list, helper h the
// list after it.
struct CodingPlan {
  int lists[stream_codings + 1][stream_codings];
  int sizes[stream_codings + 1];
};
constexpr CodingPlan coding_plans[] = {
    {{{0, 1, 2, 3}}, {4}},
    {{{0, 1}, {2, 3}}, {2, 2}},
    {{{0, 1}, {2}, {3}}, {2, 1, 1}},
    {{{1}, {0}, {2}, {3}}, {1, 1, 1, 1}},
    {{{}, {0}, {1}, {2}, {3}}, {0, 1, 1, 1, 1}},
};

// Helper threads that live for one stream: each codes its codings on the piece of
// every round, and the round ends when all are done.
struct CodingCrew {
  std::mutex lock;
  std::condition_variable changed;
  const StreamPiece* piece = nullptr;
  uint64_t round = 0;    // the round handed out
  int busy = 0;          // helpers still coding it
  bool over = false;
  StreamCoding* codings = nullptr;
  const CodingPlan* plan = nullptr;
  std::vector<std::thread> threads;
};

void crew_work(CodingCrew& crew, int helper) {
  uint64_t done = 0;
  std::span<const int> mine(crew.plan->lists[helper], static_cast<size_t>(crew.plan->sizes[helper]));
  for (;;) {
    const StreamPiece* piece;
    {
      std::unique_lock<std::mutex> hold(crew.lock);
      crew.changed.wait(hold, [&] { return crew.over || crew.round > done; });
      if (crew.over) return;
      done = crew.round;
      piece = crew.piece;
    }
    code_piece(crew.codings, mine, *piece);
    std::lock_guard<std::mutex> hold(crew.lock);
    if (--crew.busy == 0) crew.changed.notify_all();
  }
}

void crew_hand_out(CodingCrew& crew, const StreamPiece& piece) {
  std::lock_guard<std::mutex> hold(crew.lock);
  crew.piece = &piece;
  crew.busy = static_cast<int>(crew.threads.size());
  ++crew.round;
  crew.changed.notify_all();
}

void crew_wait(CodingCrew& crew) {
  std::unique_lock<std::mutex> hold(crew.lock);
  crew.changed.wait(hold, [&] { return crew.busy == 0; });
}

void crew_end(CodingCrew& crew) {
  {
    std::lock_guard<std::mutex> hold(crew.lock);
    crew.over = true;
    crew.changed.notify_all();
  }
  for (std::thread& t : crew.threads) t.join();
}

// After each piece: while the kept output is over the bound, the keeper that has
// written the most stops keeping, so that the one kept longest is the leader. Only
// what is read later depends on this, never what is written.
void review_keeping(StreamCoding* codings, size_t keep_bound) {
  for (;;) {
    size_t kept = 0;
    StreamCoding* largest = nullptr;
    for (int i = 0; i < stream_codings; ++i) {
      StreamCoding& c = codings[i];
      if (!c.keeping) continue;
      kept += c.kept_bytes;
      if (largest == nullptr || c.e.flushed > largest->e.flushed) largest = &c;
    }
    if (kept <= keep_bound || largest == nullptr) return;
    largest->keeping = false;
    largest->kept.clear();
  }
}

}  // namespace

int arc_stream_choose(const ArcRead& read, unsigned workers, ArcStreamChoice* choice, size_t piece_size,
                      size_t keep_bound) {
  Pieces p;
  p.read = &read;
  p.piece_size = piece_size;
  SqueezeCounts counts;
  uint64_t packed_size = 0;
  StreamCoding codings[stream_codings];
  for (int i = 0; i < stream_codings; ++i) {
    StreamCoding& c = codings[i];
    c.trial = crunched_trial + i;
    const CompressTrial& t = compress_trials[c.trial];
    lzw_start(c.e, t.max_bits, t.bits_byte, t.gap, 0xFFFFFFFFull);
    c.keeping = keep_bound > 0;
  }
  CodingCrew crew;
  crew.codings = codings;
  size_t helpers = std::min<size_t>(workers > 0 ? workers - 1 : 0, stream_codings);
  crew.plan = &coding_plans[helpers];
  for (size_t h = 1; h <= helpers; ++h) crew.threads.emplace_back(crew_work, std::ref(crew), static_cast<int>(h));
  std::span<const int> mine(crew.plan->lists[0], static_cast<size_t>(crew.plan->sizes[0]));
  // Two pieces: the helpers code one while this thread reads and packs the next.
  StreamPiece pieces[2];
  int error = arc_ok;
  auto take = [&](StreamPiece& piece) {
    error = next_piece(p);
    if (error) return false;
    piece.fresh.assign(p.fresh.begin(), p.fresh.end());
    piece.packed.swap(p.packed);
    squeeze_count(piece.packed, counts);
    packed_size += piece.packed.size();
    return true;
  };
  bool going = take(pieces[0]);
  for (size_t k = 0; going; ++k) {
    StreamPiece& piece = pieces[k % 2];
    bool last = p.final;
    crew_hand_out(crew, piece);
    code_piece(codings, mine, piece);
    if (!last) going = take(pieces[(k + 1) % 2]);
    crew_wait(crew);
    for (StreamCoding& c : codings) keep_output(c);
    if (keep_bound > 0) review_keeping(codings, keep_bound);
    if (last) break;
  }
  crew_end(crew);
  if (error) return error;

  uint64_t sizes[std::size(compress_trials)];
  sizes[stored_trial] = p.length;
  sizes[packed_trial] = packed_size;
  choice->counts = counts;
  sizes[squeezed_trial] = squeeze_code(counts).size;
  for (StreamCoding& c : codings) {
    lzw_finish(c.e);
    keep_output(c);
    sizes[c.trial] = c.e.flushed;
  }
  int best = 0;
  for (int t = 1; t < static_cast<int>(std::size(compress_trials)); ++t)
    if (sizes[t] < sizes[best]) best = t;
  choice->trial = best;
  choice->type = compress_trials[best].type;
  choice->crc = p.crc;
  choice->length = p.length;
  choice->size = sizes[best];
  choice->kept = false;
  choice->data.clear();
  if (best >= crunched_trial && codings[best - crunched_trial].keeping) {
    choice->kept = true;
    choice->data = std::move(codings[best - crunched_trial].kept);
  }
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
  Output out;
  out.write = &write;
  out.key = password;
  if (choice.kept) {  // the first pass kept the coding: written from there
    // Garbling works in place, so only a password needs a copy of the kept blocks.
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& block : choice.data) {
      if (password.empty()) {
        if (!block.empty() && !write(block.data(), block.size())) return arc_write_failed;
        continue;
      }
      bytes = block;
      out.put(bytes);
      if (out.failed) return arc_write_failed;
    }
    return arc_ok;
  }
  Pieces p;
  p.read = &read;
  p.piece_size = piece_size;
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
