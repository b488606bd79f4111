// CRC-16 of member data, as ARC stores it in each header.
#include "companions/arc/arc.h"

#include <array>

namespace {

// Bytes taken at once: each through a table of its own ("slicing").
constexpr int slices = 16;
using Tables = std::array<std::array<uint16_t, 256>, slices>;

// table[0] is the byte table of the reflected polynomial 0xA001. table[k] gives what
// a byte contributes when k more bytes follow it.
constexpr Tables make_tables() {
  Tables table{};
  for (int byte = 0; byte < 256; ++byte) {
    uint16_t crc = static_cast<uint16_t>(byte);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    table[0][byte] = crc;
  }
  for (int k = 1; k < slices; ++k)
    for (int byte = 0; byte < 256; ++byte) {
      uint16_t crc = table[k - 1][byte];
      table[k][byte] = static_cast<uint16_t>((crc >> 8) ^ table[0][crc & 0xFF]);
    }
  return table;
}

constexpr Tables crc_table = make_tables();

}  // namespace

// Continues a CRC over more bytes; start with 0. The CRC's two bytes fold into the
// first two of each slice; the tail goes a byte at a time.
uint16_t arc_crc(uint16_t crc, std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  const Tables& t = crc_table;
  for (; n >= slices; n -= slices, p += slices) {
    uint16_t next = static_cast<uint16_t>(t[slices - 1][(crc ^ p[0]) & 0xFF] ^ t[slices - 2][((crc >> 8) ^ p[1]) & 0xFF]);
    for (int k = 2; k < slices; ++k) next ^= t[slices - 1 - k][p[k]];
    crc = next;
  }
  for (; n > 0; --n, ++p) crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ *p) & 0xFF]);
  return crc;
}
