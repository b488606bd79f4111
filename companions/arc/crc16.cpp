// CRC-16 of member data, as ARC stores it in each header.
#include "companions/arc/arc.h"

#include <array>

namespace {

// The byte table of the reflected polynomial 0xA001.
constexpr std::array<uint16_t, 256> make_table() {
  std::array<uint16_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    uint16_t crc = static_cast<uint16_t>(byte);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    table[byte] = crc;
  }
  return table;
}

constexpr std::array<uint16_t, 256> crc_table = make_table();

}  // namespace

// Continues a CRC over more bytes; start with 0.
uint16_t arc_crc(uint16_t crc, std::span<const uint8_t> bytes) {
  for (uint8_t byte : bytes) crc = static_cast<uint16_t>((crc >> 8) ^ crc_table[(crc ^ byte) & 0xFF]);
  return crc;
}
