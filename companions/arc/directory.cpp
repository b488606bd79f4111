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

// Walks from header to header. Every header is checked before it is believed: its
// mark, its type, and that its data fits in what is left of the file.
ArcDirectory arc_read_directory(const ArcReadAt& read_at, uint64_t file_size) {
  ArcDirectory dir;
  uint64_t offset = 0;
  for (;;) {
    dir.end_offset = offset;
    uint8_t bytes[29];
    long long got = offset < file_size ? read_at(offset, bytes, std::min<uint64_t>(29, file_size - offset)) : 0;
    if (got < 0) { dir.error = arc_read_failed; return dir; }
    if (got == 0) { dir.error = offset == 0 ? arc_not_archive : arc_no_end; return dir; }
    if (bytes[0] != arc_mark) { dir.error = offset == 0 ? arc_not_archive : arc_bad_mark; return dir; }
    if (got < 2) { dir.error = arc_short_header; return dir; }
    if (bytes[1] > arc_max_type) { dir.error = offset == 0 ? arc_not_archive : arc_bad_type; return dir; }
    ArcMember member;
    size_t used = arc_read_header(std::span<const uint8_t>(bytes, static_cast<size_t>(got)), &member.header);
    if (used == 0) { dir.error = arc_short_header; return dir; }
    if (member.header.type == arc_end) break;
    member.offset = offset + used;
    if (member.header.size > file_size - member.offset) { dir.error = arc_bad_size; return dir; }
    offset = member.offset + member.header.size;
    dir.members.push_back(member);
  }
  uint64_t after = dir.end_offset + 2;
  size_t tail = static_cast<size_t>(std::min<uint64_t>(file_size - after, max_comment_block));
  if (tail > sizeof comment_signature) {
    std::vector<uint8_t> block(tail);
    long long got = read_at(after, block.data(), tail);
    if (got > 0) {
      block.resize(static_cast<size_t>(got));
      arc_read_comments(block, &dir);
    }
  }
  return dir;
}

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
  }
  return "unknown error";
}
