// The ARC archive engine shared by pkarc and pkxarc: the member header, the archive
// directory with the comment block kept after the end mark, CRC-16, the compression
// methods (1 to 11 read, 2, 3, 4, 8 and 9 written) and password garbling, for one
// member or for many side by side on worker threads.
// Pure computation on bytes in memory: no file or platform calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Header types. 0 ends the archive; every other value names the method of the member.
enum ArcType : uint8_t {
  arc_end = 0,
  arc_stored_old = 1,  // stored, short header without the original length
  arc_stored = 2,
  arc_packed = 3,      // repeat packing with 0x90
  arc_squeezed = 4,    // packing, then Huffman coding
  arc_crunched_5 = 5,  // 12-bit LZW, table placed by hashing
  arc_crunched_6 = 6,  // packing, then method 5
  arc_crunched_7 = 7,  // packing, then method 5 with a faster hash
  arc_crunched = 8,    // packing, then 9-to-12-bit LZW with table clears
  arc_squashed = 9,    // 9-to-13-bit LZW
  arc_crushed = 10,    // PAK: 1-to-13-bit LZW, then packing (ARC 7 uses 10 for another method)
  arc_distilled = 11,  // PAK: LZ77 with a Huffman code of its own
  arc_first_info = 20, // 20 to 29: information items ARC 6 and later write, not members
  arc_last_info = 29,
  arc_subdirectory = 30,  // its data is the chain of the subdirectory's members
};

constexpr uint8_t arc_mark = 0x1A;
constexpr int arc_max_type = 11;  // the highest member method
// True for the header types a walk knows: members, information items, subdirectories.
bool arc_known_type(uint8_t type);

// One member header as it stands in the archive after the 0x1A mark.
// (The fields are laid out for room in memory, 28 bytes with no padding; the archive's
// own order is arc_read_header's and arc_write_header's.)
struct ArcHeader {
  uint8_t type = arc_end;
  char name[13] = {};    // 8.3 name, NUL-terminated
  uint16_t date = 0;     // DOS date
  uint16_t time = 0;     // DOS time
  uint16_t crc = 0;      // CRC-16 of the original data
  uint32_t size = 0;     // bytes of member data that follow the header
  uint32_t length = 0;   // original length (type 1: equal to size)
};

// Bytes a header takes in the archive, the mark included: 2 for the end mark,
// 25 for type 1, 29 for the others.
size_t arc_header_bytes(uint8_t type);
// Reads a header from the bytes at hand; result the bytes it took, 0 when there are
// too few. The mark must already have been checked.
size_t arc_read_header(std::span<const uint8_t> bytes, ArcHeader* header);
// Appends the header (mark included) in the archive's little-endian layout.
void arc_write_header(const ArcHeader& header, std::vector<uint8_t>& out);

// Results of the engine's operations; arc_error_text gives each one's message.
enum ArcError : int {
  arc_ok = 0,
  arc_not_archive,      // the first byte is not the 0x1A mark
  arc_bad_mark,         // a later header does not start with 0x1A
  arc_bad_type,         // a header type the engine does not know
  arc_short_header,     // the file ends inside a header
  arc_bad_size,         // member data reaching past the end of the file
  arc_no_end,           // the file ends without the end mark
  arc_read_failed,      // the archive could not be read
  arc_bad_data,         // compressed data that cannot be decoded
  arc_bad_code,         // an LZW code past the table
  arc_bad_tree,         // a Huffman tree with a node past its table
  arc_too_short,        // less data than the header's original length
  arc_bad_crc,          // the CRC of the expanded data differs
  arc_write_failed,     // the output could not be written
  arc_too_long,         // a source longer than a member can be (4 GiB)
  arc_changed,          // a source changed between the two passes of its compression
  arc_unread_method,    // a method this program does not read (ARC 7's "trimmed")
  arc_bad_directory,    // a subdirectory entry that is no directory name, or nested too deep
};
const char* arc_error_text(int error);

// CRC-16 as ARC uses it: polynomial 0xA001 (reflected 0x8005), start 0.
uint16_t arc_crc(uint16_t crc, std::span<const uint8_t> bytes);

// A member's comment: one line of text, or none. Most members have none, and a large
// archive's member list is read whole, so the text is held apart: a member without a
// comment takes the room of one pointer for it. Reads as the text ("" for none).
class ArcComment {
 public:
  ArcComment() = default;
  ArcComment(std::string text) : text_(text.empty() ? nullptr : new std::string(std::move(text))) {}
  ArcComment(const char* text) : ArcComment(std::string(text)) {}
  ArcComment(const ArcComment& other) : ArcComment(other.text()) {}
  ArcComment(ArcComment&&) = default;
  ArcComment& operator=(const ArcComment& other) { return *this = ArcComment(other); }
  ArcComment& operator=(ArcComment&&) = default;
  bool empty() const { return text_ == nullptr; }
  const std::string& text() const;
  operator const std::string&() const { return text(); }
  operator std::string_view() const { return text(); }

 private:
  std::unique_ptr<std::string> text_;  // null for none
};
inline bool operator==(const ArcComment& comment, std::string_view text) {
  return std::string_view(comment.text()) == text;
}

// A member found in an archive: its header and where its data starts. Kept small (48
// bytes): an archive of many tiny members holds a list of them in memory.
struct ArcMember {
  ArcHeader header;
  uint16_t directory = 0; // the subdirectory it is in: an index into its ArcDirectory's
                          // `directories`, 0 for none (members take no room for it)
  bool trimmed = false;   // method 10 of an ARC 7 archive, which this engine does not read
  uint64_t offset = 0;
  ArcComment comment;     // from the comment block
};
static_assert(sizeof(ArcMember) <= 48);

// A stretch of an archive passed over because no header there made sense.
struct ArcDamage {
  uint64_t offset = 0;   // where the header that made no sense stands
  uint64_t skipped = 0;  // bytes passed over up to the next plausible header (or the end)
  int error = arc_ok;    // what was wrong with it
};

// An archive's directory: the members in archive order, where the end mark stands,
// and the archive comment (lines separated by CR LF, or LF in archives of older
// versions of ours).
struct ArcDirectory {
  std::vector<ArcMember> members;
  uint64_t end_offset = 0;  // offset of the end mark, or of the damage
  std::string comment;
  int error = arc_ok;       // arc_ok, or the first thing wrong (then see `damage`)
  uint64_t start = 0;       // bytes before the first header (a banner, a self-extractor)
  std::vector<ArcDamage> damage;  // the stretches passed over, in file order
  bool extras = false;      // holds information items or subdirectories
  bool foreign_comments = false;  // comments in another archiver's layout
  // The members' subdirectories, DOS style ("DOCS\\OLD\\"); the first is "" (none).
  std::vector<std::string> directories = {""};
};
// The subdirectory of a member, "" or ending in '\\'; and its name with it.
inline const std::string& arc_member_directory(const ArcDirectory& dir, const ArcMember& m) {
  return dir.directories[m.directory];
}
inline std::string arc_member_path(const ArcDirectory& dir, const ArcMember& m) {
  return arc_member_directory(dir, m) + m.header.name;
}

// Reads up to `size` bytes at `offset` into `buffer`; result the bytes read, or -1.
using ArcReadAt = std::function<long long(uint64_t offset, void* buffer, size_t size)>;
// Walks the headers of an archive of `file_size` bytes, skipping member data, then
// reads the comments after the end mark (ours, PAK's records or the other layout).
// An archive that does not start with a header is looked for behind other bytes;
// where a later header makes no sense the walk looks ahead for the next plausible one
// and goes on from there, noting the damage. An undamaged archive read from its start
// costs one read per header, nothing more.
ArcDirectory arc_read_directory(const ArcReadAt& read_at, uint64_t file_size);
// Where an archive behind other bytes starts: the first offset from which a chain of
// plausible headers runs to the end mark or the end of the file, else the first
// plausible header with a plausible follower. Reads the file once, a piece at a time.
// Result false when there is none.
bool arc_find_start(const ArcReadAt& read_at, uint64_t file_size, uint64_t* start);
// True when the bytes (29 at most at hand, `room` bytes of file from their start on)
// hold a header that makes sense: the mark, a known type, a name that is a name, a
// valid date and time or none, data that fits the file.
bool arc_plausible_header(std::span<const uint8_t> bytes, uint64_t room);
// The same on an archive held in memory.
ArcDirectory arc_read_directory(std::span<const uint8_t> archive);

// Comment block appended after the end mark: the archive comment and one comment per
// member that has one. Nothing is appended when there is no comment at all.
void arc_write_comments(const std::string& archive_comment,
                        const std::vector<ArcMember>& members, std::vector<uint8_t>& out);
// Parses a comment block (the bytes after the end mark) into the archive comment and
// the members' comments, matched by name. Anything malformed counts as no comments.
void arc_read_comments(std::span<const uint8_t> block, ArcDirectory* directory);
// Longest archive comment and member comment kept, in bytes.
constexpr size_t arc_max_archive_comment = 4000;
constexpr size_t arc_max_member_comment = 80;

// Where expanded bytes go; result false when they cannot be written.
using ArcWrite = std::function<bool(const uint8_t* bytes, size_t size)>;

// Expands one member's data (garbled with `password` when it is not empty) through
// its method, checking the original length and the CRC; the bytes go to `write` as
// they are decoded. Result arc_ok or the first error.
int arc_expand(const ArcHeader& header, std::span<const uint8_t> data,
               const std::string& password, const ArcWrite& write);

// The same for a member of any size whose `size` bytes of data are read through
// `read_at` (offsets from the start of the data) a window of `window` bytes at a time.
// A read that fails ends it with arc_read_failed. The window holds at least a whole
// squeeze tree.
constexpr size_t arc_min_window = 2 + 4 * 256;
int arc_expand_from(const ArcHeader& header, uint64_t size, const ArcReadAt& read_at, const std::string& password,
                    const ArcWrite& write, size_t window = 1 << 20);

// Members expanded side by side: the caller hands members in with their data, in
// archive order, and takes them back in the same order, while worker threads expand
// them. A member's output waits for the caller in a bounded queue, so memory stays
// bounded however long the members are; without `keep_output` (a test) only the
// results are kept.
struct ArcExpansion;
ArcExpansion* arc_expansion_start(unsigned workers, const std::string& password, bool keep_output);
// Hands in the next member. `read_error` (when not arc_ok) is its result without
// expanding: its data could not be read.
void arc_expansion_add(ArcExpansion* expansion, const ArcHeader& header, std::vector<uint8_t> data,
                       int read_error = arc_ok);
// Takes the oldest member handed in: its bytes go to `write` as they come, on the
// calling thread. Result as arc_expand's.
int arc_expansion_take(ArcExpansion* expansion, const ArcWrite& write);
// Takes the oldest member without its output; its expansion stops.
void arc_expansion_skip(ArcExpansion* expansion);
// Stops the workers and frees everything; members not taken are dropped.
void arc_expansion_end(ArcExpansion* expansion);

// A member made ready for the archive: the method chosen and its data.
struct ArcPackedMember {
  uint8_t type = arc_stored;
  uint16_t crc = 0;
  std::vector<uint8_t> data;
};
// Compresses with every method written (stored, packed, squeezed, crunched,
// squashed), keeps the smallest, then garbles it when a password is given.
ArcPackedMember arc_compress(std::span<const uint8_t> original, const std::string& password);
// The same for many members side by side on `workers` threads, each method's trial a
// task of its own, the longest members first; the results in the members' order.
std::vector<ArcPackedMember> arc_compress_all(const std::vector<std::span<const uint8_t>>& originals,
                                              const std::string& password, unsigned workers);

// Sequential reads from a member's source: bytes read into `buffer` (at most `size`),
// 0 at its end, -1 when it cannot be read.
using ArcRead = std::function<long long(void* buffer, size_t size)>;
// How often each byte value occurs in a stretch of data, and its length.
struct ArcByteCounts {
  uint64_t count[256] = {};
  uint64_t total = 0;
};
// A member of any length compressed in bounded memory, in two passes over its source:
// arc_stream_choose reads it through once, trying every method as arc_compress does
// but keeping only the sizes; arc_stream_code reads it again (from its start) and
// writes the member's data with the method chosen, garbled when a password is given.
// The data is arc_compress's, byte for byte. Pieces of `piece_size` bytes are read at
// a time; memory stays a few times that. Results arc_ok, arc_read_failed,
// arc_too_long; arc_stream_code also arc_write_failed, and arc_changed when the source
// read differently the second time (what was written is then not a member).
struct ArcStreamChoice {
  uint8_t type = arc_stored;
  uint16_t crc = 0;
  uint64_t length = 0;  // of the source
  uint64_t size = 0;    // of the member's data
  int trial = 0;
  ArcByteCounts counts; // of the packed data, for the squeezed coding
  bool kept = false;    // the first pass kept the member's data: `data`, in blocks
  std::vector<std::vector<uint8_t>> data;
};
constexpr size_t arc_stream_piece = 1 << 20;
// With `keep_bound`, the first pass keeps up to that many bytes of the leading codings'
// output, and arc_stream_code writes the winner's without reading the source again
// when it was kept.
int arc_stream_choose(const ArcRead& read, unsigned workers, ArcStreamChoice* choice,
                      size_t piece_size = arc_stream_piece, size_t keep_bound = 0);
int arc_stream_code(const ArcStreamChoice& choice, const ArcRead& read, const std::string& password,
                    const ArcWrite& write, size_t piece_size = arc_stream_piece);
// The same with the members' data read by the caller while the workers already
// compress: `load(i, &data)` gives member i's data (valid until the call returns), or
// false when it cannot be read. Members are loaded on the calling thread, longest
// first by `sizes` (what the caller expects them to hold). Result false, with no
// members, once a load fails.
using ArcLoad = std::function<bool(size_t member, std::span<const uint8_t>* data)>;
bool arc_compress_loaded(const std::vector<uint64_t>& sizes, const ArcLoad& load, const std::string& password,
                         unsigned workers, std::vector<ArcPackedMember>* results);

// Compresses with one method (2, 3, 4, 8 or 9); no garbling. Used by the tests.
std::vector<uint8_t> arc_compress_method(uint8_t type, std::span<const uint8_t> original);

// XORs the bytes with the password (letters in upper case) repeated, as ARC programs
// garble member data; applying it twice gives the bytes back.
void arc_garble(std::span<uint8_t> bytes, const std::string& password);
// The same for bytes that stand `position` bytes into the member's data.
void arc_garble_at(std::span<uint8_t> bytes, const std::string& password, uint64_t position);

// Display name of a method ("stored", "packed", "squeezed", "crunched", "squashed",
// "crushed", "distilled").
const char* arc_method_name(uint8_t type);
// Per cent saved by a member, 0 to 100 (negative growth shows as 0).
int arc_saving(uint32_t size, uint32_t length);

// Member names and patterns.
// The 11-character blank-padded 8.3 form of a name or DOS pattern (a '*' fills the
// rest of its part with '?'), upper-cased, as DOS compares names.
void arc_fcb_form(const char* name, char out[12]);
// True when the member name matches the DOS pattern (wildcards '?' and '*'). Where
// the name or a pattern without wildcards is longer than its 8.3 form (README.TXT1,
// ABCDEFGHIJ1), they match only when they are the same (case aside), so no member is
// taken for another whose name DOS would cut to the same.
bool arc_match(const char* name, const char* pattern);
// An 8.3 form (11 characters and a NUL) as two words, as they lie in memory: the
// first 8 characters, then the other 3 and the NUL; comparing forms so takes a few
// steps.
inline void arc_form_words(const char form[12], uint64_t words[2]) {
  uint32_t last;
  std::memcpy(&words[0], form, 8);
  std::memcpy(&last, form + 8, 4);
  words[1] = last;
}
// The 8.3 form of a header's name (13 bytes, NUL-terminated) as those words.
void arc_name_form_words(const char (&name)[13], uint64_t words[2]);
// A pattern made ready for matching many names: its 8.3 form made once, as words, and
// a mask of the places it fixes (no '?').
struct ArcPattern {
  std::string text;
  uint64_t form[2] = {};
  uint64_t mask[2] = {};
  bool literal = false;  // without wildcards
  bool whole = false;    // its 8.3 form holds all of it
};
ArcPattern arc_pattern(const char* pattern);
// arc_match for a pattern without wildcards.
bool arc_match_literal(const char* name, const uint64_t form[2], const ArcPattern& pattern);
// arc_match for a name whose 8.3 form is at hand as words. A '?' in the pattern's form
// matches any character, blanks included: the name's form must hold the pattern's
// characters where the mask is set.
inline bool arc_match_form(const char* name, const uint64_t form[2], const ArcPattern& pattern) {
  if (pattern.literal) return arc_match_literal(name, form, pattern);
  return (((form[0] ^ pattern.form[0]) & pattern.mask[0]) | ((form[1] ^ pattern.form[1]) & pattern.mask[1])) == 0;
}
// True when the name cannot point outside the directory it is written in: not empty,
// no drive, no directory separator, not "." or "..", no "..".
bool arc_plain_name(const char* name);
// True when the name looks like one an archiver wrote into a header: 8.3, no control
// byte, blank, separator or wildcard (bytes from 0x80 up are code page 437's). Used to
// tell a header from damaged bytes.
bool arc_likely_name(const char* name);
// True when a member's directory ("" or components ending in '\\', "DOCS\\OLD\\") is
// plain names only, so that it stays inside the directory it is made in.
bool arc_plain_directory(const std::string& directory);
// The 8.3 member name for a file name: upper-cased, at most 8 + 3 characters.
void arc_member_name(const char* file_name, char out[13]);

// A list file: an optional first line "@" + directory, then one name per line
// (CR LF or LF line ends; blank lines are skipped).
struct ArcListFile {
  std::string directory;
  std::vector<std::string> names;
};
ArcListFile arc_parse_list(std::string_view text);
