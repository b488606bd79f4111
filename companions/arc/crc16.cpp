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

// `n` bytes (2 to 16) at once: the CRC's two bytes fold into the first two, and each
// byte goes through the table of the bytes that follow it. The lookups do not wait for
// one another, so the bytes of a fold are summed side by side.
template <int n>
inline uint16_t fold(uint16_t crc, const uint8_t* p) {
  static_assert(n >= 2 && n <= slices);
  const Tables& t = crc_table;
  uint16_t next = static_cast<uint16_t>(t[n - 1][(crc ^ p[0]) & 0xFF] ^ t[n - 2][((crc >> 8) ^ p[1]) & 0xFF]);
#pragma GCC unroll 16
  for (int k = 2; k < n; ++k) next ^= t[n - 1 - k][p[k]];
  return next;
}

}  // namespace

// Continues a CRC over more bytes; start with 0. Sixteen bytes at a time, then the
// tail in folds of 8, 4 and 2 and a last byte, so that a short member's CRC costs
// little more than a long one's per byte.
uint16_t arc_crc(uint16_t crc, std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  for (; n >= slices; n -= slices, p += slices) crc = fold<slices>(crc, p);
  if (n >= 8) crc = fold<8>(crc, p), p += 8, n -= 8;
  if (n >= 4) crc = fold<4>(crc, p), p += 4, n -= 4;
  if (n >= 2) crc = fold<2>(crc, p), p += 2, n -= 2;
  if (n > 0) crc = static_cast<uint16_t>((crc >> 8) ^ crc_table[0][(crc ^ *p) & 0xFF]);
  return crc;
}
