// Little-endian fields of the file formats tovel reads (the configuration record, ARC
// headers): low byte first, whatever the machine.
#pragma once

#include <cstdint>

// A 16-bit word.
inline uint16_t get_word(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A 32-bit word: two 16-bit words, the low one first.
inline uint32_t get_long(const uint8_t* bytes) {
  return get_word(bytes) | (static_cast<uint32_t>(get_word(bytes + 2)) << 16);
}

// Stores a 16-bit word.
inline void put_word(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}
