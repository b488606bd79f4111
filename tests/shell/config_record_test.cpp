// The configuration record's bytes: offsets, byte order, defaults, short files.
#include "shell/config_record.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ShellConfigRecord, DefaultsEncodeAtTheirOffsets) {
  uint8_t bytes[config_record_size];
  // A non-zero pattern, so that a byte the encoder skips fails the zero checks at the end instead
  // of passing by luck.
  std::memset(bytes, 0xEE, sizeof bytes);
  encode_config(config_defaults(), bytes);
  // Nine 16-bit words with the low byte first, which is why every second byte is 0.
  const uint8_t colours[18] = {0x1F, 0, 0x5E, 0, 0x0B, 0, 0x28, 0, 0x5E,
                               0,    0x0E, 0, 0x1F, 0, 0x28, 0, 0x0C, 0};
  EXPECT_EQ(0, std::memcmp(bytes, colours, 18));
  EXPECT_STREQ("PKARC.EXE", reinterpret_cast<char*>(bytes + 18));
  EXPECT_STREQ("PKXARC.EXE", reinterpret_cast<char*>(bytes + 31));
  EXPECT_STREQ("X", reinterpret_cast<char*>(bytes + 44));
  // 500 is 0x01F4, so byte 47 holds 0xF4 and byte 48 holds 0x01.
  EXPECT_EQ(500 & 0xFF, bytes[47]);
  EXPECT_EQ(500 >> 8, bytes[48]);
  EXPECT_EQ(500 & 0xFF, bytes[49]);
  EXPECT_STREQ("Y", reinterpret_cast<char*>(bytes + 51));
  EXPECT_STREQ("*.ARC", reinterpret_cast<char*>(bytes + 54));
  EXPECT_STREQ("", reinterpret_cast<char*>(bytes + 135));
  EXPECT_EQ(25, bytes[144]);
  EXPECT_EQ(0, bytes[145]);
  for (size_t i = 146; i < config_record_size; ++i) EXPECT_EQ(0, bytes[i]) << i;
}

TEST(ShellConfigRecord, RoundTripKeepsEveryByte) {
  uint8_t bytes[config_record_size];
  // Neighbouring bytes differ by 7, so a swapped or shifted byte is noticed. Byte 73 is 73 * 7 + 1
  // = 512, stored as 0; it lies inside the text at 54 to 134, so the bytes after an early
  // terminator must survive too.
  for (size_t i = 0; i < config_record_size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  // Terminate every text field on its last byte so the round trip is exact.
  for (size_t end : {30, 43, 46, 53, 134, 143}) bytes[end] = 0;
  ConfigRecord record{};
  decode_config(bytes, record);
  EXPECT_EQ(0x0801, record.colour_words[0]);  // little-endian: bytes 1, 8
  uint8_t again[config_record_size];
  encode_config(record, again);
  EXPECT_EQ(0, std::memcmp(bytes, again, config_record_size));
}

TEST(ShellConfigRecord, NegativeWordsAndUnterminatedTexts) {
  uint8_t bytes[config_record_size] = {};
  // 0xFFFF has to be read as a signed 16-bit word, giving -1 and not 65535.
  bytes[47] = 0xFF;  // files per archive -1
  bytes[48] = 0xFF;
  // Fills bytes 18 to 30, the whole field. Decoding keeps 12 letters and gives up the thirteenth
  // byte for the terminator, so the text cannot run on into the next field.
  std::memset(bytes + 18, 'A', 13);  // archiver name with no terminator
  ConfigRecord record{};
  decode_config(bytes, record);
  EXPECT_EQ(-1, record.files_per_archive);
  EXPECT_STREQ("AAAAAAAAAAAA", record.archiver_name);
}

TEST(ShellConfigRecord, OverlayOfAShortFileKeepsTheRest) {
  ConfigRecord record{};
  copy_text(record.archiver_name, "PKARC.EXE");
  copy_text(record.extractor_name, "PKXARC.EXE");
  // Bytes 0 to 17 are the nine colour words, which leaves two bytes for the archiver name. The
  // overlay must stop there without adding a terminator, or the old ending "ARC.EXE" would be
  // lost.
  const uint8_t file[20] = {0x70, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,
                            0,    0,    0, 0, 0, 0, 0, 0, 'Z', 'A'};
  overlay_config(record, file, sizeof file);
  EXPECT_EQ(0x0170, record.colour_words[0]);
  EXPECT_STREQ("ZAARC.EXE", record.archiver_name);  // only the first two bytes changed
  EXPECT_STREQ("PKXARC.EXE", record.extractor_name);
}

}  // namespace
