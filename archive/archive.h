// The ARC directory reader: walks the chain of member headers of an archive and keeps
// one ArcEntry per member in the shell's entry table, with an optional name mask.
#pragma once

#include <cstdint>

// One archive member in memory: the member header from its type byte on, then the tag
// word. 30 bytes with no padding, as the table's size is counted in these records.
struct [[gnu::packed]] ArcEntry {
  uint8_t method;      // header type 1-11, the compression method
  char name[13];       // 8.3 name, NUL-terminated
  uint32_t size;       // compressed size (the member data that follows the header)
  uint16_t date;       // DOS date
  uint16_t time;       // DOS time
  uint16_t crc;        // CRC-16 of the uncompressed data, not checked here
  uint32_t length;     // uncompressed length; for type 1 a copy of size
  uint16_t tag;        // non-zero when the user tagged the member; the reader keeps it
};
static_assert(sizeof(ArcEntry) == 30);

// Results of read_archive.
enum ReadResult : int16_t {
  read_ok = 0,
  read_not_archive = 1,
  read_corrupt = 2,
  read_no_access = 3,
};

// Texts of the COMPRESSION column, indexed by header type 0-11 (10 and 11 are PAK's).
constexpr int method_name_count = 12;
extern const char* const method_names[method_name_count];
// Failure texts indexed by the reader's result 1-3 (index 0 is empty).
extern const char* const reader_messages[4];

// The size of a normalised name: 8 name characters, the dot, 3 extension characters.
constexpr int normalised_name_length = 12;

// Reads the member headers of the archive into shell.entry_table, keeping only the
// members that pass shell.entry_mask, and sets shell.last_entry. Stops filling the
// table when it holds files_per_archive - 1 members; the headers after them are still
// walked (their data is not read) to count them: shell.member_count is the number of
// members that pass the mask, those left out included. Tag words are never written.
// Returns a ReadResult, which only the members in the table decide. Information items
// are passed over and the members of subdirectory entries listed; an archive behind
// other bytes is found. Damage after the first header gives read_corrupt with the
// members before it listed (not one cut short); a header type no extractor reads gives
// read_not_archive.
int16_t read_archive(const char* archive_name);

// Zero-fills every slot of the entry table, tag words included, for a newly selected
// archive (a re-read of the same archive keeps the tags on their slots).
void clear_entry_table();

// The 8.3 form of a name or mask as a file-control block holds it: name and extension
// padded with blanks to 8 and 3 characters, the rest of a part after '*' filled with
// '?', joined by a dot. Letters are upper-cased. out holds 13 bytes.
void normalise_name(const char* name, char out[normalised_name_length + 1]);

// 0 when the normalised name matches the mask ('?' matches any character, anything else
// itself), 1 when not. Only the mask's length is compared.
int16_t match_mask(const char* name, const char* mask);
