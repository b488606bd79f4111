// CRC-16 of member data, as ARC stores it in each header.
#include "companions/arc/arc.h"

#include <array>

namespace {

using Table = std::array<std::array<uint16_t, 256>, 8>;

// table[0] is the byte table of the reflected polynomial 0xA001. table[k] gives what
// a byte contributes when k more bytes follow it, so that eight bytes can be taken
// at once ("slicing by 8"), each through its own table.
constexpr Table make_tables() {
  Table table{};
  for (int byte = 0; byte < 256; ++byte) {
    uint16_t crc = static_cast<uint16_t>(byte);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    table[0][byte] = crc;
  }
  for (int k = 1; k < 8; ++k)
    for (int byte = 0; byte < 256; ++byte) {
      uint16_t crc = table[k - 1][byte];
      table[k][byte] = static_cast<uint16_t>((crc >> 8) ^ table[0][crc & 0xFF]);
    }
  return table;
}

constexpr Table crc_table = make_tables();

}  // namespace

// Continues a CRC over more bytes; start with 0.
uint16_t arc_crc(uint16_t crc, std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  const Table& t = crc_table;
  for (; n >= 8; n -= 8, p += 8) {
    unsigned low = (crc ^ p[0]) & 0xFF, high = ((crc >> 8) ^ p[1]) & 0xFF;
    crc = static_cast<uint16_t>(t[7][low] ^ t[6][high] ^ t[5][p[2]] ^ t[4][p[3]] ^
                                t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
  }
  for (; n > 0; --n, ++p) crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ *p) & 0xFF]);
  return crc;
}
