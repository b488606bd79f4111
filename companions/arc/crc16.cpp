// CRC-16 of member data, as ARC stores it in each header.
#include "companions/arc/arc.h"

#include <array>
#include <utility>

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
// byte goes through the table of the bytes that follow it. The bytes after the first
// two do not depend on the CRC so far: they are summed first, side by side, and only
// the two lookups of the CRC's bytes wait for the fold before.
template <int n>
inline uint16_t fold(uint16_t crc, const uint8_t* p) {
  static_assert(n >= 2 && n <= slices);
  const Tables& t = crc_table;
  uint16_t rest = 0;
#pragma GCC unroll 16
  for (int k = 2; k < n; ++k) rest ^= t[n - 1 - k][p[k]];
  return static_cast<uint16_t>(rest ^ t[n - 1][(crc ^ p[0]) & 0xFF] ^ t[n - 2][((crc >> 8) ^ p[1]) & 0xFF]);
}

// The fold for each tail of 2 to 15 bytes.
using Fold = uint16_t (*)(uint16_t crc, const uint8_t* p);
template <size_t... n>
constexpr std::array<Fold, slices> make_tail_folds(std::index_sequence<n...>) {
  return {nullptr, nullptr, fold<int(n) + 2>...};
}
constexpr std::array<Fold, slices> tail_folds = make_tail_folds(std::make_index_sequence<slices - 2>());

}  // namespace

// Continues a CRC over more bytes; start with 0. Sixteen bytes at a time, then the
// tail in one fold of its own length, so that a short member's CRC takes few steps
// that wait for one another.
uint16_t arc_crc(uint16_t crc, std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  for (; n >= slices; n -= slices, p += slices) crc = fold<slices>(crc, p);
  if (n >= 2) return tail_folds[n](crc, p);
  if (n == 1) crc = static_cast<uint16_t>((crc >> 8) ^ crc_table[0][(crc ^ *p) & 0xFF]);
  return crc;
}
