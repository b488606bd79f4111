// The ARC directory reader. An archive is a chain of members, each a header followed by
// its data; the chain ends with the two bytes 0x1A 0x00. Only the headers are read, the
// member data is skipped.
#include "archive/archive.h"

#include <cstdint>
#include <cstring>

#include "platform/dos.h"
#include "shell/byte_order.h"
#include "shell/shell_state.h"

namespace {

constexpr uint8_t header_marker = 0x1A;
constexpr uint8_t end_of_archive = 0;
constexpr uint8_t last_known_type = 9;
// Header bytes after the type byte: type 1 (the old stored member) lacks the 4-byte
// uncompressed length that the later types carry.
constexpr int short_header_rest = 23;
constexpr int long_header_rest = 27;

// Fills an entry from the header bytes that follow the type byte: name, compressed
// size, date, time, CRC and, in the long header, the uncompressed length. The tag word
// is left alone.
void take_header(ArcEntry& entry, const uint8_t* rest, bool long_header) {
  std::memcpy(entry.name, rest, sizeof entry.name);
  entry.size = get_long(rest + 13);
  entry.date = get_word(rest + 17);
  entry.time = get_word(rest + 19);
  entry.crc = get_word(rest + 21);
  entry.length = long_header ? get_long(rest + 23) : entry.size;
}

// One byte from the file, or -1 at its end (or on a read error).
int read_byte(uint16_t handle) {
  uint8_t byte = 0;
  uint16_t got = 0;
  if (dos_read(handle, &byte, 1, &got) != 0 || got != 1) return -1;
  return byte;
}

// Reads the header at the file position into entry and moves past the member's data;
// the file is open. Steps as the reader's loop: marker, type, rest of the header, skip
// the data. *at_end is set at the end mark (entry's type byte then 0).
int16_t next_header(uint16_t handle, ArcEntry& entry, bool* at_end) {
  *at_end = false;
  if (read_byte(handle) != header_marker) return read_not_archive;
  int type = read_byte(handle);
  if (type < 0) return read_not_archive;
  entry.method = static_cast<uint8_t>(type);
  if (type == end_of_archive) {
    *at_end = true;
    return read_ok;
  }
  if (type > last_known_type) return read_not_archive;

  bool long_header = type != 1;
  uint8_t rest[long_header_rest];
  uint16_t wanted = long_header ? long_header_rest : short_header_rest;
  uint16_t got = 0;
  if (dos_read(handle, rest, wanted, &got) != 0 || got != wanted) return read_corrupt;
  take_header(entry, rest, long_header);
  entry.name[sizeof entry.name - 1] = '\0';  // a damaged name still ends in its field

  // Skipping past the end of the file succeeds; a cut member shows at the next marker.
  // A size the forward move cannot take (2 GiB or more) would move backwards and could
  // read the same header for ever.
  if (entry.size > uint32_t(INT32_MAX)) return read_corrupt;
  uint32_t position = 0;
  if (dos_seek(handle, static_cast<int32_t>(entry.size), DOS_SEEK_CURRENT, &position) != 0)
    return read_corrupt;
  return read_ok;
}

// True when the member passes the mask (or there is none).
bool passes_mask(const ArcEntry& entry) {
  if (shell.entry_mask[0] == '\0') return true;
  char normalised[normalised_name_length + 1];
  normalise_name(entry.name, normalised);
  return match_mask(normalised, shell.entry_mask) == 0;
}

// The members past a full table are counted from their headers alone, so the window
// can say how many it leaves out. Damage there leaves the listing as it is: the count
// stops at it.
void count_rest(uint16_t handle) {
  ArcEntry scratch{};
  bool at_end = false;
  while (next_header(handle, scratch, &at_end) == read_ok && !at_end)
    if (passes_mask(scratch)) ++shell.member_count;
}

// Walks the header chain into the table; the file is open. A member the mask drops
// leaves its slot to the next one.
int16_t walk_headers(uint16_t handle) {
  int16_t i = 0;
  for (;;) {
    ArcEntry& entry = shell.entry_table[i];
    bool at_end = false;
    int16_t result = next_header(handle, entry, &at_end);
    if (result != read_ok || at_end) return result;
    if (!passes_mask(entry)) continue;  // slot i is reused
    shell.last_entry = i;
    ++i;
    shell.member_count = i;
    // The table keeps at most files_per_archive - 1 members, and always the first.
    if (i > shell.files_per_archive - 2) {
      count_rest(handle);
      return read_ok;
    }
  }
}

}  // namespace

const char* const method_names[10] = {" ",        "NONE",     "NONE",     "PACKED",
                                      "SQUEEZED", "CRUNCHED", "CRUNCHED", "CRUNCHED",
                                      "CRUNCHED", "SQUASHED"};

const char* const reader_messages[4] = {"", "File is not an Archive.", "Archive file is corrupt.",
                                        "Access denined."};

// All files_per_archive + 2 slots: the reader may fill slot 0 even when the capacity is
// below 1, and a tag left there would carry over to the new archive.
void clear_entry_table() {
  if (shell.files_per_archive < 0) return;  // no table of that size was ever made
  std::memset(shell.entry_table, 0, sizeof(ArcEntry) * (size_t(shell.files_per_archive) + 2));
}

// Opens the archive, walks its headers into the entry table, closes it.
int16_t read_archive(const char* archive_name) {
  shell.last_entry = -1;
  shell.member_count = 0;
  uint16_t handle = 0;
  if (dos_open_read_ahead(archive_name, &handle) != 0) return read_no_access;
  int16_t result = walk_headers(handle);
  dos_close(handle);
  return result;
}

// The file-control-block form through the DOS name parser, written out as NAME.EXT
// with each part padded to its width.
void normalise_name(const char* name, char out[normalised_name_length + 1]) {
  DosFcbName block;
  dos_parse_name(name, 0, &block, nullptr);
  std::memcpy(out, block.name, 8);
  out[8] = '.';
  std::memcpy(out + 9, block.name + 8, 3);
  out[normalised_name_length] = '\0';
}

// Position by position over the mask; '?' matches anything.
int16_t match_mask(const char* name, const char* mask) {
  for (int k = 0; mask[k] != '\0'; ++k) {
    if (mask[k] != '?' && mask[k] != name[k]) return 1;
    if (name[k] == '\0') return 1;
  }
  return 0;
}
