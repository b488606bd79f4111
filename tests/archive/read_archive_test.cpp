// The directory reader's results on hand-made archives, the mask and the table limit.
#include "archive/archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/shell_state.h"
#include "tests/shell/dos_fixture.h"
#include "text/text.h"

namespace {

// A member header and its data: long header for every type but 1.
std::string member(int type, const std::string& name, uint32_t size, uint32_t length = 0,
                   uint16_t date = 0x4A21, uint16_t time = 0x6410, uint16_t crc = 0xBEEF) {
  // The marker byte 0x1A and the type start the header. With the 13-byte name, size, date, time,
  // CRC and length it comes to 29 bytes, or 25 for type 1.
  std::string out = {'\x1a', static_cast<char>(type)};
  std::string name_field = name;
  // Pads a short name with zeros and cuts a long one, so the size field starts at offset 15
  // whatever the name. The wrapped-size case below patches that offset.
  name_field.resize(13, '\0');
  out += name_field;
  // Writes the lowest byte first, so put(300, 4) appends 2C 01 00 00.
  auto put = [&out](uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
  };
  put(size, 4);
  put(date, 2);
  put(time, 2);
  put(crc, 2);
  // A type 1 header ends after the CRC. Its length argument is ignored, and the data starts four
  // bytes earlier than for other types.
  if (type != 1) put(length, 4);
  out += std::string(size, 'd');
  return out;
}
// The explicit count keeps the zero byte, which a plain C string would drop.
const std::string end_mark("\x1a\x00", 2);

class ArchiveReader : public DosDirectory {
 protected:
  void SetUp() override {
    DosDirectory::SetUp();
    // The vector owns the entries and shell.entry_table only points into it, so the pointer must
    // be set again after each assign.
    table.assign(size_t(shell.files_per_archive) + 2, ArcEntry{});
    shell.entry_table = table.data();
  }
  // Writes the bytes as TEST.ARC and reads them with the given table limit. The mask in
  // shell.entry_mask is left alone, so a test that sets one must clear it before an unmasked read.
  int16_t read(const std::string& bytes, int16_t files_per_archive = 500) {
    shell.files_per_archive = files_per_archive;
    // The table only grows. When it is already large enough its entries are kept, tags included,
    // and the tag tests at the end depend on that.
    if (table.size() < size_t(files_per_archive) + 2) {
      table.assign(size_t(files_per_archive) + 2, ArcEntry{});
      shell.entry_table = table.data();
    }
    write_file("TEST.ARC", bytes);
    return read_archive("TEST.ARC");
  }
  std::vector<ArcEntry> table;
};

TEST_F(ArchiveReader, ResultsOfBrokenAndEmptyFiles) {
  // In these cases a marker with an unreadable type gives read_not_archive, even after a good
  // member, while a cut header, cut data or a missing next marker gives read_corrupt. The wrapped
  // size is 0xFFFFFFE3, which is -29 as a signed number: exactly the header's length, so a signed
  // skip would land on the same header for ever.
  struct Case {
    const char* what;
    std::string bytes;
    int16_t result;
    // Index of the last member listed before the reader stopped; -1 means none.
    int16_t last_entry;
  } cases[] = {
      {"empty file", "", read_not_archive, -1},
      {"no marker", "PK\x03\x04", read_not_archive, -1},
      {"marker only", "\x1a", read_not_archive, -1},
      {"end mark only", end_mark, read_ok, -1},
      {"type 12, which no extractor reads", member(12, "A.TXT", 0) + end_mark, read_not_archive, -1},
      {"type 12 after a member", member(2, "A.TXT", 5) + member(12, "B.TXT", 0) + end_mark, read_not_archive, 0},
      {"header cut short", member(8, "A.TXT", 0).substr(0, 20), read_corrupt, -1},
      // Damage after members: they are listed, the archive is called corrupt.
      {"no end mark", member(2, "A.TXT", 5), read_corrupt, 0},
      {"member data cut", member(2, "A.TXT", 5) + member(2, "B.TXT", 100).substr(0, 40), read_corrupt, 0},
      {"garbage after a member", member(2, "A.TXT", 5) + "xx", read_corrupt, 0},
      // A size of 2 GiB or more: skipping it would move back onto the header again.
      {"size that wraps back", member(2, "A.TXT", 0).replace(15, 4, "\xe3\xff\xff\xff") + end_mark,
       read_corrupt, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, read(c.bytes)) << c.what;
    EXPECT_EQ(c.last_entry, shell.last_entry) << c.what;
  }
  // Calls the reader directly, because read() would create the file first.
  EXPECT_EQ(read_no_access, read_archive("NOSUCH.ARC"));
  EXPECT_STREQ("File is not an Archive.", reader_messages[read_not_archive]);
  EXPECT_STREQ("Archive file is corrupt.", reader_messages[read_corrupt]);
  EXPECT_STREQ("Access denined.", reader_messages[read_no_access]);
}

// PAK's methods are members, information items are passed over, the members of a
// subdirectory entry are listed, and an archive behind other bytes is found.
TEST_F(ArchiveReader, OtherArchiversHeaders) {
  std::string inner = member(2, "C.TXT", 3) + end_mark;
  // Keeps only the 29-byte header and puts a complete inner archive where the filler data was. The
  // size field must equal the inner length, here 34: a 29-byte header, 3 data bytes and the 2-byte
  // end mark.
  std::string subdirectory = member(30, "DOCS", static_cast<uint32_t>(inner.size())).substr(0, 29) + inner;
  struct Case {
    const char* what;
    std::string bytes;
    const char* names;
  } cases[] = {
      {"crushed and distilled", member(10, "A.TXT", 4) + member(11, "B.TXT", 6) + end_mark, "A.TXT B.TXT"},
      {"information items", member(20, "ARCHIVE", 9) + member(2, "A.TXT", 4) + member(21, "A.TXT", 3) + end_mark,
       "A.TXT"},
      {"subdirectory", member(2, "A.TXT", 4) + subdirectory + member(2, "B.TXT", 1) + end_mark, "A.TXT C.TXT B.TXT"},
      {"behind a banner", "Downloaded at 2400 baud\r\n\x1a" + member(2, "A.TXT", 4) + end_mark, "A.TXT"},
      {"behind a program", "MZ" + std::string(300, '\x1a') + member(9, "A.TXT", 4) + end_mark, "A.TXT"},
  };
  // Joining the names checks order as well as presence: C.TXT must stand between the outer
  // members. In the program case each of the 300 marker bytes is followed by another 0x1A until
  // the last meets the real header, so the search must not give up at a false marker.
  for (const Case& c : cases) {
    EXPECT_EQ(read_ok, read(c.bytes)) << c.what;
    std::string names;
    for (int16_t k = 0; k <= shell.last_entry; ++k) names += (k ? " " : "") + std::string(table[k].name);
    EXPECT_EQ(c.names, names) << c.what;
  }
  EXPECT_STREQ("CRUSHED", method_names[10]);
  EXPECT_STREQ("DISTILLD", method_names[11]);
}

TEST_F(ArchiveReader, HeaderFieldsAndTypeOneLength) {
  // The type 1 member comes first on purpose: if its header were taken as 29 bytes long, the
  // reader would miss the start of NEW.DOC.
  ASSERT_EQ(read_ok, read(member(1, "OLD.COM", 7, 0, 0x1234, 0x5678, 0x9ABC) +
                          member(9, "NEW.DOC", 3, 4000, 0x4A21, 0x6410, 0x0102) + end_mark));
  ASSERT_EQ(1, shell.last_entry);
  const ArcEntry& old_one = shell.entry_table[0];
  EXPECT_EQ(1, old_one.method);
  EXPECT_STREQ("OLD.COM", old_one.name);
  EXPECT_EQ(7u, old_one.size);
  EXPECT_EQ(7u, old_one.length);  // type 1 has no length of its own
  EXPECT_EQ(0x1234, old_one.date);
  EXPECT_EQ(0x5678, old_one.time);
  EXPECT_EQ(0x9ABC, old_one.crc);
  const ArcEntry& new_one = shell.entry_table[1];
  EXPECT_EQ(9, new_one.method);
  EXPECT_STREQ("NEW.DOC", new_one.name);
  EXPECT_EQ(3u, new_one.size);
  EXPECT_EQ(4000u, new_one.length);
  EXPECT_STREQ("SQUASHED", method_names[new_one.method]);
  EXPECT_STREQ("NONE", method_names[old_one.method]);
}

TEST(ArchiveNames, NormaliseName) {
  struct Case {
    const char *name, *expected;
  } cases[] = {
      {"README.DOC", "README  .DOC"}, {"A.DOC", "A       .DOC"}, {"readme.txt", "README  .TXT"},
      {"*.DOC", "????????.DOC"},      {"R*.*", "R???????.???"},   {"*", "????????.   "},
      {"*.*", "????????.???"},        {"NOEXT", "NOEXT   .   "},  {"LONGNAMES.TEXT", "LONGNAME.TEX"},
  };
  for (const Case& c : cases) {
    // Eight name characters, the dot, three extension characters and the terminating zero.
    char out[13];
    normalise_name(c.name, out);
    EXPECT_STREQ(c.expected, out) << c.name;
  }
}

TEST_F(ArchiveReader, MaskKeepsMatchingMembersOnly) {
  std::string archive = member(2, "README.DOC", 1) + member(2, "A.DOC", 1) +
                        member(2, "README.TXT", 1) + member(2, "NOEXT", 1) + end_mark;
  // Members are compared in the padded form, so "*" has a blank extension and keeps NOEXT alone,
  // while "*.*" keeps everything. A mask that matches nothing still gives read_ok, with an empty
  // list.
  struct Case {
    const char* mask;
    std::vector<std::string> kept;
  } cases[] = {
      {"*.DOC", {"README.DOC", "A.DOC"}},
      {"R*.*", {"README.DOC", "README.TXT"}},
      {"*", {"NOEXT"}},
      {"*.*", {"README.DOC", "A.DOC", "README.TXT", "NOEXT"}},
      {"*.ZIP", {}},
      {"", {"README.DOC", "A.DOC", "README.TXT", "NOEXT"}},
  };
  for (const Case& c : cases) {
    // An empty mask switches filtering off, so it is stored as it is instead of being padded into
    // a pattern.
    if (c.mask[0] == '\0')
      shell.entry_mask[0] = '\0';
    else
      normalise_name(c.mask, shell.entry_mask);
    ASSERT_EQ(read_ok, read(archive)) << c.mask;
    std::vector<std::string> kept;
    for (int16_t i = 0; i <= shell.last_entry; ++i) kept.push_back(shell.entry_table[i].name);
    EXPECT_EQ(c.kept, kept) << c.mask;
  }
}

TEST_F(ArchiveReader, TableLimit) {
  std::string archive;
  for (int k = 0; k < 600; ++k) archive += member(2, "F" + std::to_string(k) + ".TXT", 2);
  archive += end_mark;
  EXPECT_EQ(read_ok, read(archive, 500));
  // The last index is the limit less two: 500 gives 498 here, and 50 gives 48 below.
  EXPECT_EQ(498, shell.last_entry);  // 499 members shown
  EXPECT_STREQ("F498.TXT", shell.entry_table[498].name);
  EXPECT_EQ(600, shell.member_count);  // the rest counted from their headers
  // The count follows the mask: F1.TXT, F10 to F19, F100 to F199.
  normalise_name("F1*.*", shell.entry_mask);
  // Of the 111 matching members 49 are listed; the others are only counted.
  EXPECT_EQ(read_ok, read(archive, 50));
  EXPECT_EQ(48, shell.last_entry);
  EXPECT_EQ(111, shell.member_count);
  shell.entry_mask[0] = '\0';
  // Damage past the table's end leaves the listing as it is; the count stops there.
  std::string cut = archive.substr(0, archive.size() - 2) + "\x1a\x63";
  // The bad type 0x63 is met only after the table is full. The result therefore stays read_ok,
  // where the same kind of damage within the table's reach gives read_not_archive.
  EXPECT_EQ(read_ok, read(cut, 500));
  EXPECT_EQ(498, shell.last_entry);
  EXPECT_EQ(600, shell.member_count);
  // An archive the table holds: the count is what is listed.
  EXPECT_EQ(read_ok, read(member(2, "A.TXT", 1) + member(2, "B.TXT", 1) + end_mark, 500));
  EXPECT_EQ(2, shell.member_count);
  // Below two the table still keeps the first member.
  for (int16_t n : {1, 0}) {
    // With a limit of 1 or 0 the subtraction would leave no slot, yet one member must still be
    // listed.
    EXPECT_EQ(read_ok, read(archive, n));
    EXPECT_EQ(0, shell.last_entry) << n;
  }
}

TEST_F(ArchiveReader, NewArchiveStartsUntaggedEvenInATableOfOne) {
  for (int16_t n : {500, 1, 0}) {
    ASSERT_EQ(read_ok, read(member(2, "A.TXT", 1) + end_mark, n));
    shell.entry_table[0].tag = 1;
    // This call is what removes the tag, since reading alone leaves tags in place, as the next
    // test shows. It must clear slot 0 even when the limit is 1 or 0.
    clear_entry_table();
    ASSERT_EQ(read_ok, read(member(2, "B.TXT", 1) + end_mark, n));
    EXPECT_STREQ("B.TXT", shell.entry_table[0].name) << n;
    EXPECT_EQ(0, shell.entry_table[0].tag) << n;
  }
}

TEST_F(ArchiveReader, TagsStayOnTheirSlotsAcrossARead) {
  ASSERT_EQ(read_ok, read(member(2, "A.TXT", 1) + member(2, "B.TXT", 1) + member(2, "C.TXT", 1) +
                          end_mark));
  // A tag belongs to the slot and not to the member. Code that reads a different archive must
  // clear the table first, or the new members inherit the old tags.
  shell.entry_table[1].tag = 0xFFFF;
  // B deleted: C moves into slot 1, which keeps its tag.
  ASSERT_EQ(read_ok, read(member(2, "A.TXT", 1) + member(2, "C.TXT", 1) + end_mark));
  EXPECT_EQ(1, shell.last_entry);
  EXPECT_STREQ("C.TXT", shell.entry_table[1].name);
  EXPECT_EQ(0xFFFF, shell.entry_table[1].tag);
  EXPECT_EQ(0, shell.entry_table[0].tag);
}

}  // namespace
