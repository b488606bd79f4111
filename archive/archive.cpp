// The ARC directory reader. An archive is a chain of members, each a header followed by
// its data; the chain ends with the two bytes 0x1A 0x00. Only the headers are read, the
// member data is skipped.
#include "archive/archive.h"

#include <cstdint>
#include <cstring>

#include "companions/arc/arc.h"
#include "platform/dos.h"
#include "shell/byte_order.h"
#include "shell/shell_state.h"

namespace {

constexpr uint8_t header_marker = 0x1A;
constexpr uint8_t end_of_archive = 0;
constexpr uint8_t last_known_type = 11;  // 10 and 11: PAK's crushed and distilled
// Information items (ARC 6 on) are passed over; a subdirectory entry's members follow
// its header, up to an end mark of their own.
constexpr int first_info_type = 20;
constexpr int last_info_type = 29;
constexpr int subdirectory_type = 30;
constexpr int max_depth = 8;
// next_header's result where no header stands after the first: damage, which the walk
// tells apart from a file that is no archive.
constexpr int16_t header_missing = -1;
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

// Finds where an archive behind other bytes (a banner, a self-extracting program)
// starts and moves the file there; false when the file holds none. Only a file that
// does not start with a header pays for the search.
bool find_archive_start(uint16_t handle) {
  uint32_t size = 0;
  if (dos_seek(handle, 0, DOS_SEEK_END, &size) != 0) return false;
  ArcReadAt read_at = [handle](uint64_t offset, void* buffer, size_t count) -> long long {
    if (dos_seek(handle, static_cast<int32_t>(offset), DOS_SEEK_START, nullptr) != 0) return -1;
    size_t got = 0;
    while (got < count) {
      uint16_t done = 0;
      uint16_t piece = static_cast<uint16_t>(count - got < 0x8000 ? count - got : 0x8000);
      if (dos_read(handle, static_cast<uint8_t*>(buffer) + got, piece, &done) != 0) return -1;
      if (done == 0) break;
      got += done;
    }
    return static_cast<long long>(got);
  };
  uint64_t start = 0;
  if (size > uint32_t(INT32_MAX) || !arc_find_start(read_at, size, &start)) return false;
  return dos_seek(handle, static_cast<int32_t>(start), DOS_SEEK_START, nullptr) == 0;
}

// Where the walk stands: whether a header has been taken, how many subdirectory
// entries it is inside, and where the last header's data ends.
struct Walk {
  bool started = false;
  int depth = 0;
  uint32_t data_end = 0;
};

// Reads the header at the file position into entry and moves past the member's data;
// the file is open. Steps as the reader's loop: marker, type, rest of the header, skip
// the data. *at_end is set at the end mark (entry's type byte then 0), *member when the
// header is a member's (information items, subdirectory entries and a subdirectory's
// own end mark are passed over). A file that does not start with a header is searched
// for an archive behind other bytes.
int16_t next_header(uint16_t handle, ArcEntry& entry, Walk& walk, bool* at_end, bool* member) {
  *at_end = false;
  *member = false;
  int marker = read_byte(handle);
  int type = marker == header_marker ? read_byte(handle) : -1;
  bool known = type == end_of_archive || (type >= 1 && type <= last_known_type) ||
               (type >= first_info_type && type <= subdirectory_type);
  if (!walk.started) {
    walk.started = true;
    if (!known) return find_archive_start(handle) ? read_ok : read_not_archive;
  }
  if (type < 0) return header_missing;
  entry.method = static_cast<uint8_t>(type);
  if (type == end_of_archive && walk.depth > 0) {
    --walk.depth;  // the end of a subdirectory's members
    return read_ok;
  }
  if (type == end_of_archive) {
    *at_end = true;
    return read_ok;
  }
  if (!known) return read_not_archive;

  bool long_header = type != 1;
  uint8_t rest[long_header_rest];
  uint16_t wanted = long_header ? long_header_rest : short_header_rest;
  uint16_t got = 0;
  if (dos_read(handle, rest, wanted, &got) != 0 || got != wanted) return read_corrupt;
  take_header(entry, rest, long_header);
  entry.name[sizeof entry.name - 1] = '\0';  // a damaged name still ends in its field
  if (type == subdirectory_type && walk.depth < max_depth) {
    ++walk.depth;  // its members follow; its data is not skipped
    return read_ok;
  }

  // Skipping past the end of the file succeeds; a cut member shows at the next marker.
  // A size the forward move cannot take (2 GiB or more) would move backwards and could
  // read the same header for ever.
  if (entry.size > uint32_t(INT32_MAX)) return read_corrupt;
  if (dos_seek(handle, static_cast<int32_t>(entry.size), DOS_SEEK_CURRENT, &walk.data_end) != 0)
    return read_corrupt;
  *member = type <= last_known_type;
  return read_ok;
}

// The walk has met damage after reading headers: the members before it are kept, but
// one whose data the file cuts short (the last one kept, when `last_kept`) is not listed.
// A file with no member left is no archive, as a file of no headers at all.
int16_t damaged(uint16_t handle, const Walk& walk, bool last_kept) {
  uint32_t size = 0;
  if (last_kept && dos_seek(handle, 0, DOS_SEEK_END, &size) == 0 && walk.data_end > size) {
    --shell.last_entry;
    --shell.member_count;
  }
  return shell.last_entry >= 0 ? read_corrupt : read_not_archive;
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
void count_rest(uint16_t handle, Walk& walk) {
  ArcEntry scratch{};
  bool at_end = false, member = false;
  while (next_header(handle, scratch, walk, &at_end, &member) == read_ok && !at_end)
    if (member && passes_mask(scratch)) ++shell.member_count;
}

// Walks the header chain into the table; the file is open. A member the mask drops
// leaves its slot to the next one.
// Damage after the first header keeps what was read.
int16_t walk_headers(uint16_t handle) {
  int16_t i = 0;
  Walk walk;
  bool last_kept = false;  // the last header read is a member in the table
  for (;;) {
    ArcEntry& entry = shell.entry_table[i];
    bool at_end = false, member = false;
    int16_t result = next_header(handle, entry, walk, &at_end, &member);
    if (result == header_missing) return damaged(handle, walk, last_kept);
    if (result != read_ok || at_end) return result;
    last_kept = false;
    if (!member || !passes_mask(entry)) continue;  // slot i is reused
    shell.last_entry = i;
    last_kept = true;
    ++i;
    shell.member_count = i;
    // The table keeps at most files_per_archive - 1 members, and always the first.
    if (i > shell.files_per_archive - 2) {
      count_rest(handle, walk);
      return read_ok;
    }
  }
}

}  // namespace

const char* const method_names[method_name_count] = {
    " ",        "NONE",     "NONE",     "PACKED",   "SQUEEZED", "CRUNCHED",
    "CRUNCHED", "CRUNCHED", "CRUNCHED", "SQUASHED", "CRUSHED",  "DISTILLD"};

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
