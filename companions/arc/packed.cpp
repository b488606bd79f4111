// Method 3, packed: repeat packing with the flag byte 0x90, and method 2, stored.
//
// A byte stands for itself, except 0x90: 0x90 0x00 is one 0x90, and 0x90 n (n > 0)
// means the byte before it n times in all, that is n - 1 more times. The byte a count
// repeats is the last byte that stood for itself: a 0x90 written as 0x90 0x00 does
// not become it (ARC reads it so, other readers differ), so the packer never puts a
// count right after a literal 0x90.
//
// The output stage of every decoder lives here too, since unpacking is its first step.
#include "companions/arc/codec.h"

#include <algorithm>
#include <cstring>

namespace {

// Sums the buffered bytes into the CRC and writes them.
void write_buffer(Expander& out) {
  if (out.used == 0) return;
  out.crc = arc_crc(out.crc, std::span<const uint8_t>(out.buffer, out.used));
  if (!(*out.write)(out.buffer, out.used)) out.error = arc_write_failed;
  out.used = 0;
}

// Counts, sums and buffers bytes that are final output. Once the header's length is
// reached decoding stops: what follows is padding or damage, and the CRC tells.
void emit(Expander& out, const uint8_t* bytes, size_t size) {
  uint64_t left = out.limit - out.count;
  bool over = size > left;
  if (over) size = static_cast<size_t>(left);
  while (size > 0 && !out.error) {
    size_t n = std::min(size, sizeof out.buffer - out.used);
    std::memcpy(out.buffer + out.used, bytes, n);
    out.used += n;
    out.count += n;
    bytes += n;
    size -= n;
    if (out.used == sizeof out.buffer) write_buffer(out);
  }
  if (over && !out.error) out.error = expand_full;
}

// `count` copies of one byte as final output.
void emit_run(Expander& out, uint8_t byte, size_t count) {
  uint8_t run[256];
  size_t filled = std::min(count, sizeof run);
  std::memset(run, byte, filled);
  while (count > 0 && !out.error) {
    size_t n = std::min(count, filled);
    emit(out, run, n);
    count -= n;
  }
}

}  // namespace

// The unpacker as a state machine between the decoder and the output: the stretches
// between flag bytes pass whole, each flag waits for its count.
void expand_bytes(Expander& out, const uint8_t* bytes, size_t size) {
  if (bytes != out.stage) expand_stage(out);
  if (!out.unpack) {
    if (!out.error) emit(out, bytes, size);
    return;
  }
  const uint8_t* end = bytes + size;
  while (bytes < end && !out.error) {
    if (out.repeat) {
      out.repeat = false;
      uint8_t count = *bytes++;
      if (count == 0) {
        const uint8_t flag = 0x90;
        emit(out, &flag, 1);
        if (out.flag_repeats) out.last = flag;
      } else {
        emit_run(out, out.last, count - 1u);
      }
      continue;
    }
    const uint8_t* flag = static_cast<const uint8_t*>(std::memchr(bytes, 0x90, static_cast<size_t>(end - bytes)));
    const uint8_t* stop = flag ? flag : end;
    if (stop > bytes) {
      out.last = stop[-1];
      emit(out, bytes, static_cast<size_t>(stop - bytes));
    }
    bytes = stop;
    if (flag) {
      out.repeat = true;
      ++bytes;
    }
  }
}

void expand_stage(Expander& out) {
  size_t staged = out.staged;
  out.staged = 0;
  if (staged > 0 && !out.error) expand_bytes(out, out.stage, staged);
}

void expand_fail(Expander& out, int error) {
  expand_stage(out);
  if (!out.error) out.error = error;
}

// The staged bytes, then the buffer; a full output still writes what it holds.
void expand_flush(Expander& out) {
  expand_stage(out);
  if (out.error == arc_ok || out.error == expand_full) {
    int error = out.error;
    out.error = arc_ok;
    write_buffer(out);
    if (out.error == arc_ok) out.error = error;
  }
}

// Stored data is the original as it stands.
void unstore(ExpandInput& in, Expander& out) {
  size_t at = 0;
  for (;;) {
    expand_bytes(out, in.data + at, in.size - at);
    if (in.left == 0 || out.error) return;
    at = in.size;
    input_need(in, at, 1);
  }
}

// Packs runs of four or more (up to 255 a count) as byte, 0x90, count. Only flag
// bytes grow (each takes two), so their count bounds the result. A run or a literal is
// decided only while the longest run it could be (255 bytes) is at hand, so a piece
// packs as the whole data would, and the bytes not yet taken wait for the next piece.
size_t pack_part(std::span<const uint8_t> data, bool final, std::vector<uint8_t>& out) {
  size_t before = out.size();
  out.resize(before + data.size() + static_cast<size_t>(std::count(data.begin(), data.end(), 0x90)));
  uint8_t* to = out.data() + before;
  const uint8_t* at = data.data();
  const uint8_t* end = at + data.size();
  const uint8_t* safe = final ? end : data.size() > 255 ? end - 255 : at;  // decisions start below it
  while (at < safe) {
    // Bytes that are neither a flag nor the start of a run of four stand for themselves.
    while (at < safe && end - at >= 4 && ((at[0] != 0x90) & ((at[0] != at[1]) | (at[0] != at[2]) | (at[0] != at[3]))))
      *to++ = *at++;
    if (at == safe) break;
    uint8_t byte = *at;
    const uint8_t* run_end = at + std::min<ptrdiff_t>(end - at, 255);
    const uint8_t* next = at + 1;
    while (next < run_end && *next == byte) ++next;
    size_t run = static_cast<size_t>(next - at);
    if (byte == 0x90) {
      for (size_t k = 0; k < run; ++k) {
        *to++ = 0x90;
        *to++ = 0x00;
      }
    } else if (run > 3) {
      *to++ = byte;
      *to++ = 0x90;
      *to++ = static_cast<uint8_t>(run);
    } else {
      for (size_t k = 0; k < run; ++k) *to++ = byte;
    }
    at = next;
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return static_cast<size_t>(at - data.data());
}

std::vector<uint8_t> pack(std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  pack_part(data, true, out);
  return out;
}
