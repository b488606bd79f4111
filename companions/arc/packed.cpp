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

namespace {

// Counts, sums and buffers one byte that is final output. Once the header's length
// is reached decoding stops: what follows is padding or damage, and the CRC tells.
inline void emit(Expander& out, uint8_t byte) {
  if (out.count >= out.limit) {
    out.error = expand_full;
    return;
  }
  out.buffer[out.used++] = byte;
  ++out.count;
  if (out.used == sizeof out.buffer) expand_flush(out);
}

}  // namespace

// The unpacker as a state machine between the decoder and the output.
void expand_byte(Expander& out, uint8_t byte) {
  if (out.error) return;
  if (!out.unpack) {
    emit(out, byte);
  } else if (out.repeat) {
    out.repeat = false;
    if (byte == 0) {
      emit(out, 0x90);
    } else {
      for (int i = 1; i < byte && !out.error; ++i) emit(out, out.last);
    }
  } else if (byte == 0x90) {
    out.repeat = true;
  } else {
    out.last = byte;
    emit(out, byte);
  }
}

// Sums the buffered bytes into the CRC and writes them.
void expand_flush(Expander& out) {
  if (out.used == 0 || out.error == arc_write_failed) return;
  out.crc = arc_crc(out.crc, std::span<const uint8_t>(out.buffer, out.used));
  if (!(*out.write)(out.buffer, out.used)) out.error = arc_write_failed;
  out.used = 0;
}

// Stored data is the original as it stands.
void unstore(std::span<const uint8_t> data, Expander& out) {
  for (uint8_t byte : data) {
    expand_byte(out, byte);
    if (out.error) return;
  }
}

// Packs runs of four or more (up to 255 a count) as byte, 0x90, count.
std::vector<uint8_t> pack(std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  out.reserve(data.size() + data.size() / 16 + 16);
  size_t i = 0;
  while (i < data.size()) {
    uint8_t byte = data[i];
    size_t run = 1;
    while (i + run < data.size() && data[i + run] == byte && run < 255) ++run;
    if (byte == 0x90) {
      for (size_t k = 0; k < run; ++k) {
        out.push_back(0x90);
        out.push_back(0x00);
      }
    } else if (run > 3) {
      out.push_back(byte);
      out.push_back(0x90);
      out.push_back(static_cast<uint8_t>(run));
    } else {
      out.insert(out.end(), run, byte);
    }
    i += run;
  }
  return out;
}
