// Member headers, the walk through an archive's headers, and the comment block kept
// after the end mark.
//
// A member is the mark 0x1A, a type byte, then (for types 1 to 9) a 13-byte name,
// the 32-bit compressed size, DOS date, DOS time, CRC-16 and, except for type 1, the
// 32-bit original length, all little-endian; its data follows. 0x1A 0x00 ends the
// archive. Readers stop there, so comments live after it:
//   "CMT" 0x1A, then records of a kind byte (1 archive comment, 2 member comment),
//   the member's 13-byte name (zeros for the archive), a 16-bit length and the text;
//   a kind byte 0 ends the block.
#include "companions/arc/arc.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

constexpr uint8_t comment_signature[4] = {'C', 'M', 'T', 0x1A};
constexpr size_t max_comment_block = 1 << 20;  // more after the end mark is not ours

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

// 2 bytes for the end mark, 25 for the short stored header, 29 for the others.
size_t arc_header_bytes(uint8_t type) {
  if (type == arc_end) return 2;
  return type == arc_stored_old ? 25 : 29;
}

// Decodes mark, type and fields from `bytes` (which start at the mark).
size_t arc_read_header(std::span<const uint8_t> bytes, ArcHeader* header) {
  if (bytes.size() < 2) return 0;
  *header = ArcHeader{};
  header->type = bytes[1];
  size_t need = arc_header_bytes(header->type);
  if (bytes.size() < need) return 0;
  if (header->type == arc_end) return need;
  const uint8_t* p = bytes.data() + 2;
  std::memcpy(header->name, p, 13);
  header->name[12] = '\0';  // a name that fills all 13 bytes is cut, never left open
  header->size = get32(p + 13);
  header->date = get16(p + 17);
  header->time = get16(p + 19);
  header->crc = get16(p + 21);
  header->length = header->type == arc_stored_old ? header->size : get32(p + 23);
  return need;
}

// Encodes the header with its mark; the name is written NUL-padded to 13 bytes.
void arc_write_header(const ArcHeader& header, std::vector<uint8_t>& out) {
  out.push_back(arc_mark);
  out.push_back(header.type);
  if (header.type == arc_end) return;
  char name[13] = {};
  std::memcpy(name, header.name, std::min(std::strlen(header.name), size_t{12}));
  out.insert(out.end(), name, name + 13);
  put32(out, header.size);
  put16(out, header.date);
  put16(out, header.time);
  put16(out, header.crc);
  if (header.type != arc_stored_old) put32(out, header.length);
}

// Types a walk knows: 1 to 11 members, 20 to 29 information items, 30 subdirectories.
bool arc_known_type(uint8_t type) {
  return (type >= arc_stored_old && type <= arc_max_type) || (type >= arc_first_info && type <= arc_subdirectory);
}

namespace {

// A DOS date (year, month 1-12, day 1-31) and time (hours below 24, minutes below 60,
// two-second steps below 30), or none (0).
bool plausible_stamp(uint16_t date, uint16_t time) {
  int month = (date >> 5) & 15, day = date & 31;
  int hours = time >> 11, minutes = (time >> 5) & 63, seconds = time & 31;
  bool date_ok = date == 0 || (month >= 1 && month <= 12 && day >= 1);
  return date_ok && hours < 24 && minutes < 60 && seconds < 30;
}

}  // namespace

bool arc_plausible_header(std::span<const uint8_t> bytes, uint64_t room) {
  if (bytes.size() < 2 || bytes[0] != arc_mark || !arc_known_type(bytes[1])) return false;
  ArcHeader h;
  size_t used = arc_read_header(bytes, &h);
  if (used == 0 || used > room) return false;
  size_t n = std::strlen(h.name);
  if (n == 0 || bytes[2 + n] != 0 || !arc_likely_name(h.name)) return false;  // ends inside its 13 bytes
  return plausible_stamp(h.date, h.time) && h.size <= room - used;
}

namespace {

constexpr size_t scan_piece = 1 << 16;
constexpr int max_depth = 8;           // subdirectories inside subdirectories
constexpr int followers_checked = 64;  // headers a chain is followed for before it is believed

// Reads the up to 29 bytes of a header at `offset`; result the bytes at hand, -1 when
// the file cannot be read.
long long header_at(const ArcReadAt& read_at, uint64_t offset, uint64_t file_size, uint8_t bytes[29]) {
  if (offset >= file_size) return 0;
  return read_at(offset, bytes, static_cast<size_t>(std::min<uint64_t>(29, file_size - offset)));
}

// Follows the chain of plausible headers from `offset`: result 2 when it reaches the end
// mark, the end of the file or `followers_checked` headers, 1 when it took at least one
// header before something made no sense, 0 when the first makes none.
int chain_from(const ArcReadAt& read_at, uint64_t offset, uint64_t file_size) {
  for (int taken = 0; taken < followers_checked; ++taken) {
    if (offset == file_size) return taken > 0 ? 2 : 0;
    uint8_t bytes[29];
    long long got = header_at(read_at, offset, file_size, bytes);
    if (got >= 2 && bytes[0] == arc_mark && bytes[1] == arc_end) return taken > 0 ? 2 : 0;
    if (got <= 0 || !arc_plausible_header(std::span<const uint8_t>(bytes, static_cast<size_t>(got)), file_size - offset))
      return taken > 0 ? 1 : 0;
    ArcHeader h;
    size_t used = arc_read_header(std::span<const uint8_t>(bytes, static_cast<size_t>(got)), &h);
    // A subdirectory's members follow its header.
    offset += used + (h.type == arc_subdirectory ? 0 : h.size);
  }
  return 2;
}

// The next offset from `from` on where a header fits (chain_from at least `need`), or,
// when `end_mark` is given, where an end mark closes the file (nothing but comments
// after it). Reads the file once, a piece at a time; only a plausible header costs
// reads of its followers. Result false when there is none.
bool scan_for_header(const ArcReadAt& read_at, uint64_t from, uint64_t file_size, int need, uint64_t* found,
                     bool* end_mark) {
  std::vector<uint8_t> piece(scan_piece);
  for (uint64_t at = from; at < file_size;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(scan_piece, file_size - at));
    long long got = read_at(at, piece.data(), n);
    if (got <= 0) return false;
    size_t have = static_cast<size_t>(got);
    bool last = at + have >= file_size;
    if (!last && have < 29) return false;
    size_t stop = last ? have : have - 28;  // a header starting before it lies whole in the piece
    for (size_t i = 0; i < stop; ++i) {
      const void* mark = std::memchr(piece.data() + i, arc_mark, stop - i);
      if (!mark) break;
      i = static_cast<size_t>(static_cast<const uint8_t*>(mark) - piece.data());
      uint64_t q = at + i;
      std::span<const uint8_t> bytes(piece.data() + i, std::min<size_t>(29, have - i));
      if (bytes.size() >= 2 && bytes[1] == arc_end) {
        bool closes = q + 2 == file_size || (bytes.size() > 2 && bytes[2] == 0xFE) ||
                      (bytes.size() >= 6 && std::memcmp(bytes.data() + 2, comment_signature, 4) == 0);
        if (closes && end_mark) {
          *found = q;
          *end_mark = true;
          return true;
        }
        continue;
      }
      if (arc_plausible_header(bytes, file_size - q) && chain_from(read_at, q, file_size) >= need) {
        *found = q;
        if (end_mark) *end_mark = false;
        return true;
      }
    }
    at += stop;
  }
  return false;
}

// Why the header at hand cannot be taken, or arc_ok with the header read into `h` and
// the bytes it took in `used`.
int header_fault(std::span<const uint8_t> bytes, uint64_t room, ArcHeader* h, size_t* used) {
  if (bytes.empty()) return arc_no_end;
  if (bytes[0] != arc_mark) return arc_bad_mark;
  if (bytes.size() < 2) return arc_short_header;
  if (!arc_known_type(bytes[1]) && bytes[1] != arc_end) return arc_bad_type;
  if (arc_header_bytes(bytes[1]) > bytes.size()) return arc_short_header;
  *used = arc_read_header(bytes, h);
  if (h->type != arc_end && h->size > room - *used) return arc_bad_size;
  return arc_ok;
}

bool read_tail(const ArcReadAt& read_at, uint64_t file_size, ArcDirectory* dir);

}  // namespace

bool arc_find_start(const ArcReadAt& read_at, uint64_t file_size, uint64_t* start) {
  return scan_for_header(read_at, 0, file_size, 2, start, nullptr) ||
         scan_for_header(read_at, 0, file_size, 1, start, nullptr);
}

// Walks from header to header. Every header is checked before it is believed: its
// mark, its type, and that its data fits in what is left of the file. Where one fails,
// the walk looks for the next header that makes sense and goes on from there.
ArcDirectory arc_read_directory(const ArcReadAt& read_at, uint64_t file_size) {
  ArcDirectory dir;
  uint64_t offset = 0;
  uint8_t first[29];
  long long got = header_at(read_at, 0, file_size, first);
  if (got < 0) { dir.error = arc_read_failed; return dir; }
  ArcHeader first_header;
  size_t first_used = 0;
  if (header_fault(std::span<const uint8_t>(first, static_cast<size_t>(got)), file_size, &first_header, &first_used) !=
      arc_ok) {
    if (!arc_find_start(read_at, file_size, &offset)) {
      dir.error = arc_not_archive;
      return dir;
    }
    dir.start = offset;
  }
  struct Level {
    uint64_t end;
    uint16_t directory;
  };
  std::vector<Level> levels;  // the subdirectories the walk is in
  bool arc7 = false;
  // Room for as many members as the file can hold (a header takes at least 25 bytes),
  // up to a bound: growing the list a member at a time copies it again and again, and
  // room never used costs no memory.
  dir.members.reserve(static_cast<size_t>(std::min<uint64_t>(file_size / 25 + 1, 1 << 16)));
  for (;;) {
    while (!levels.empty() && offset >= levels.back().end) levels.pop_back();
    dir.end_offset = offset;
    uint8_t bytes[29];
    got = header_at(read_at, offset, file_size, bytes);
    if (got < 0) { dir.error = arc_read_failed; return dir; }
    std::span<const uint8_t> at_hand(bytes, static_cast<size_t>(got));
    ArcMember member;
    size_t used = 0;
    int fault = header_fault(at_hand, file_size - offset, &member.header, &used);
    if (fault == arc_ok) {
      const ArcHeader& h = member.header;
      if (h.type == arc_end) {
        if (levels.empty()) break;
        offset = levels.back().end;  // the subdirectory's chain ends
        levels.pop_back();
        continue;
      }
      member.offset = offset + used;
      if (h.type >= arc_first_info && h.type <= arc_last_info) {
        dir.extras = arc7 = true;
        offset = member.offset + h.size;
        continue;
      }
      if (h.type == arc_subdirectory) {
        dir.extras = arc7 = true;
        if (levels.size() < max_depth && arc_plain_name(h.name) && dir.directories.size() < UINT16_MAX) {
          dir.directories.push_back(dir.directories[levels.empty() ? 0 : levels.back().directory] + h.name + "\\");
          levels.push_back(Level{member.offset + h.size, static_cast<uint16_t>(dir.directories.size() - 1)});
          offset = member.offset;
          continue;
        }
        fault = arc_bad_directory;
      } else {
        member.directory = levels.empty() ? 0 : levels.back().directory;
        offset = member.offset + h.size;
        dir.members.push_back(std::move(member));
        continue;
      }
    }
    // Damage: note it, then go on at the next header that makes sense.
    if (fault == arc_no_end && levels.empty()) {
      if (dir.error == arc_ok) dir.error = arc_no_end;
      break;
    }
    if (dir.error == arc_ok) dir.error = fault;
    uint64_t next = file_size;
    bool end_mark = false;
    if (fault == arc_bad_directory) next = member.offset + member.header.size;  // its extent is known
    else if (!scan_for_header(read_at, offset + 1, file_size, 1, &next, &end_mark)) next = file_size;
    dir.damage.push_back(ArcDamage{offset, next - offset, fault});
    levels.clear();
    offset = next;
    if (next == file_size) {
      dir.end_offset = file_size;
      return dir;
    }
  }
  // Method 10 is PAK's crushed, unless the archive holds ARC 7's items and no PAK
  // records: then it is ARC 7's trimmed.
  bool pak = read_tail(read_at, file_size, &dir);
  for (ArcMember& m : dir.members) m.trimmed = arc7 && !pak && m.header.type == arc_crushed;
  return dir;
}
namespace {

// A comment text cut at a NUL, without the spaces that pad it.
std::string padded_text(const uint8_t* bytes, size_t size, size_t cap) {
  size_t n = 0;
  while (n < size && bytes[n] != 0) ++n;
  while (n > 0 && bytes[n - 1] == ' ') --n;
  return std::string(reinterpret_cast<const char*>(bytes), std::min(n, cap));
}

// PAK's records after the end mark: 0xFE, a type, then (unless the type is 0, the
// last record) a 16-bit member number and a 32-bit length of data. Type 1 is a remark
// (member 0: the archive's), type 2 a member's directory; others are passed over.
void read_pak_records(std::span<const uint8_t> block, ArcDirectory* dir) {
  size_t at = 0;
  while (block.size() - at >= 2 && block[at] == 0xFE && block[at + 1] != 0) {
    if (block.size() - at < 8) return;
    uint8_t type = block[at + 1];
    uint16_t member = get16(block.data() + at + 2);
    uint32_t length = get32(block.data() + at + 4);
    if (length > block.size() - at - 8) return;
    const uint8_t* data = block.data() + at + 8;
    at += 8 + length;
    ArcMember* m = member >= 1 && member <= dir->members.size() ? &dir->members[member - 1] : nullptr;
    if (type == 1 && member == 0) dir->comment = padded_text(data, length, arc_max_archive_comment);
    else if (type == 1 && m) m->comment = padded_text(data, length, arc_max_member_comment);
    else if (type == 2 && m && length > 0 && dir->directories.size() < UINT16_MAX) {
      std::string path(reinterpret_cast<const char*>(data), length);
      std::replace(path.begin(), path.end(), '/', '\\');
      if (path.back() != '\\') path += '\\';
      dir->directories.push_back(path);
      m->directory = static_cast<uint16_t>(dir->directories.size() - 1);
    } else {
      continue;
    }
    dir->foreign_comments = dir->foreign_comments || type == 1;
  }
}

// The other archivers' comments: 32-byte records after the end mark, then the trailer
// 'P' 'K' 0xAA 0x55 and the offset of a descriptor record. Before the descriptor may
// stand the archive comment, after it one record per member in file order; the
// descriptor's first and fourth bytes say which of them there are. The trailer follows
// a whole number of records; anything that does not fit this is no such block.
void read_pk_comments(std::span<const uint8_t> block, uint64_t after, ArcDirectory* dir) {
  constexpr uint8_t trailer[4] = {'P', 'K', 0xAA, 0x55};
  for (size_t t = 32; t + 8 <= block.size(); t += 32) {
    if (std::memcmp(block.data() + t, trailer, 4) != 0) continue;
    uint64_t d_at = get32(block.data() + t + 4);
    if (d_at < after || d_at - after + 32 > t || (d_at - after) % 32 != 0) continue;
    size_t d = static_cast<size_t>(d_at - after);
    const uint8_t* desc = block.data() + d;
    bool archive_only = desc[0] == 0x20 && desc[1] == 0x20 && desc[2] == 0x20 && desc[3] == 0x00;
    bool files = desc[0] == 0x01 && (desc[3] == 0x20 || desc[3] == 0x00);
    if (!archive_only && !files) return;
    if ((archive_only || desc[3] == 0x00) && d >= 32)
      dir->comment = padded_text(block.data() + d - 32, 32, arc_max_archive_comment);
    if (files)
      for (size_t k = 0, r = d + 32; r + 32 <= t && k < dir->members.size(); ++k, r += 32)
        dir->members[k].comment = padded_text(block.data() + r, 32, arc_max_member_comment);
    dir->foreign_comments = true;
    return;
  }
}

// What follows the end mark: our comment block, PAK's records or the other layout.
// Result true for PAK's records.
bool read_tail(const ArcReadAt& read_at, uint64_t file_size, ArcDirectory* dir) {
  uint64_t after = dir->end_offset + 2;
  size_t tail = static_cast<size_t>(std::min<uint64_t>(file_size - after, max_comment_block));
  if (tail < 2) return false;
  std::vector<uint8_t> block(tail);
  long long got = read_at(after, block.data(), tail);
  if (got < 2) return false;
  block.resize(static_cast<size_t>(got));
  if (block[0] == 0xFE && block[1] <= 4) {
    read_pak_records(block, dir);
    return true;
  }
  if (std::memcmp(block.data(), comment_signature, std::min<size_t>(4, block.size())) == 0)
    arc_read_comments(block, dir);
  else
    read_pk_comments(block, after, dir);
  return false;
}

}  // namespace

// The same walk on an archive in memory.
ArcDirectory arc_read_directory(std::span<const uint8_t> archive) {
  ArcReadAt read_at = [archive](uint64_t offset, void* buffer, size_t size) -> long long {
    if (offset >= archive.size()) return 0;
    size_t n = std::min<size_t>(size, archive.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, archive.data() + offset, n);
    return static_cast<long long>(n);
  };
  return arc_read_directory(read_at, archive.size());
}

const std::string& ArcComment::text() const {
  static const std::string none;
  return text_ ? *text_ : none;
}

// Writes the block only when some comment exists, so an archive without comments ends
// exactly at its end mark as every ARC program writes it.
void arc_write_comments(const std::string& archive_comment,
                        const std::vector<ArcMember>& members, std::vector<uint8_t>& out) {
  auto record = [&out](uint8_t kind, const char* name, const std::string& text, size_t cap) {
    out.push_back(kind);
    char padded[13] = {};
    std::memcpy(padded, name, std::min(std::strlen(name), size_t{12}));
    out.insert(out.end(), padded, padded + 13);
    size_t n = std::min(text.size(), cap);
    put16(out, static_cast<uint16_t>(n));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  };
  bool any = !archive_comment.empty() ||
             std::any_of(members.begin(), members.end(), [](const ArcMember& m) { return !m.comment.empty(); });
  if (!any) return;
  out.insert(out.end(), comment_signature, comment_signature + 4);
  if (!archive_comment.empty()) record(1, "", archive_comment, arc_max_archive_comment);
  for (const ArcMember& m : members)
    if (!m.comment.empty()) record(2, m.header.name, m.comment, arc_max_member_comment);
  out.push_back(0);
}

// Reads the records into the directory; a block that breaks any rule is ignored whole.
void arc_read_comments(std::span<const uint8_t> block, ArcDirectory* directory) {
  if (block.size() < 5 || std::memcmp(block.data(), comment_signature, 4) != 0) return;
  std::string archive_comment;
  std::vector<std::pair<std::string, std::string>> member_comments;
  size_t at = 4;
  for (;;) {
    if (at >= block.size()) return;  // no closing record
    uint8_t kind = block[at];
    if (kind == 0) break;
    if (kind > 2 || block.size() - at < 16) return;
    char name[13];
    std::memcpy(name, block.data() + at + 1, 13);
    name[12] = '\0';
    size_t length = get16(block.data() + at + 14);
    at += 16;
    if (block.size() - at < length) return;
    std::string text(reinterpret_cast<const char*>(block.data() + at), length);
    at += length;
    if (kind == 1) archive_comment = text.substr(0, arc_max_archive_comment);
    else member_comments.emplace_back(name, text.substr(0, arc_max_member_comment));
  }
  directory->comment = archive_comment;
  // Every member of the name gets its comment; a later record of a name wins.
  std::unordered_map<std::string, std::vector<ArcMember*>> by_name;
  for (ArcMember& m : directory->members) by_name[m.header.name].push_back(&m);
  for (auto& [name, text] : member_comments) {
    auto found = by_name.find(name);
    if (found != by_name.end())
      for (ArcMember* m : found->second) m->comment = text;
  }
}

// The message for each result of the engine.
const char* arc_error_text(int error) {
  switch (error) {
    case arc_ok: return "ok";
    case arc_not_archive: return "not an ARC archive";
    case arc_bad_mark: return "archive is damaged: a header does not start with the 0x1A mark";
    case arc_bad_type: return "archive is damaged or of a newer kind: unknown header type";
    case arc_short_header: return "archive is cut short inside a header";
    case arc_bad_size: return "archive is damaged: member data reaches past the end of the file";
    case arc_no_end: return "archive ends without its end mark";
    case arc_read_failed: return "archive cannot be read";
    case arc_bad_data: return "compressed data is damaged";
    case arc_bad_code: return "compressed data is damaged: a code past the string table";
    case arc_bad_tree: return "compressed data is damaged: bad Huffman tree";
    case arc_too_short: return "data is shorter than its header says";
    case arc_bad_crc: return "CRC error";
    case arc_write_failed: return "output cannot be written";
    case arc_too_long: return "longer than an archive member can be (4 GiB)";
    case arc_changed: return "it changed while it was read";
    case arc_unread_method: return "compressed with a method this program does not read (ARC 7's trimmed)";
    case arc_bad_directory: return "archive is damaged: a subdirectory entry without a directory name, or nested too deep";
  }
  return "unknown error";
}
