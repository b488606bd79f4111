// The other ARC-family formats the engine reads: PAK's crushed and distilled methods on
// real archives, information items, subdirectories, PAK's records and the other
// archivers' comments after the end mark, archives behind other bytes, and damaged
// archives whose intact members are still found.
#include "companions/arc/arc.h"
#include "tests/companions/arc_samples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Reads the whole file at once. A file that can't be opened gives an empty vector instead of an
// error, so a test has to check what it got before relying on it.
std::vector<uint8_t> fixture(const char* name) {
  std::ifstream in(std::string(PAK_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Decodes one member with an empty password, collecting the output chunk by chunk. The offset
// counts from the first byte of `archive`, so pass the same buffer the directory was read from.
// The span is built without a bounds check, and after a failure the returned bytes may be only
// part of the content, so look at `*result` first.
std::vector<uint8_t> expand_member(const std::vector<uint8_t>& archive, const ArcMember& m, int* result) {
  std::vector<uint8_t> out;
  *result = arc_expand(m.header, std::span<const uint8_t>(archive.data() + m.offset, m.header.size), "",
                       [&](const uint8_t* b, size_t n) {
                         out.insert(out.end(), b, b + n);
                         return true;
                       });
  return out;
}

TEST(ArcFormats, RealPakArchivesExpandToTheirContent) {
  std::vector<uint8_t> licence = fixture("LICENSE.TXT");
  // Guards the comparisons below: a missing fixture would load as empty, and an empty expected
  // text would prove nothing about the decoders.
  ASSERT_EQ(licence.size(), 11357u);
  for (const char* name : {"CRUSHED.PAK", "DISTILL.PAK"}) {
    std::vector<uint8_t> archive = fixture(name);
    ArcDirectory dir = arc_read_directory(archive);
    ASSERT_EQ(dir.error, arc_ok) << name;
    ASSERT_EQ(dir.members.size(), 1u) << name;
    EXPECT_STREQ(dir.members[0].header.name, "LICENSE");
    EXPECT_EQ(arc_member_directory(dir, dir.members[0]), "");
    // The same crushed member is expected to be trimmed in MethodTenIsTrimmedInArc7Archives, where
    // an information item precedes it and the PAK records are gone.
    EXPECT_FALSE(dir.members[0].trimmed);
    EXPECT_EQ(dir.start, 0u);
    EXPECT_TRUE(dir.damage.empty());
    int result = -1;
    std::vector<uint8_t> out = expand_member(archive, dir.members[0], &result);
    EXPECT_EQ(result, arc_ok) << name << ": " << arc_error_text(result);
    EXPECT_EQ(out, licence) << name;
    // Through the smallest window as well.
    ArcReadAt read_at = [&](uint64_t offset, void* buffer, size_t n) -> long long {
      // The decoder asks for offsets within the member's data, so the member's own offset is added
      // to reach the right place in the archive. Nothing is clamped here: the callback relies on
      // requests staying inside the size passed to arc_expand_from.
      std::memcpy(buffer, archive.data() + dir.members[0].offset + offset, n);
      return static_cast<long long>(n);
    };
    std::vector<uint8_t> windowed;
    EXPECT_EQ(arc_expand_from(dir.members[0].header, dir.members[0].header.size, read_at, "",
                              [&](const uint8_t* b, size_t n) {
                                windowed.insert(windowed.end(), b, b + n);
                                return true;
                              },
                              arc_min_window),
              arc_ok);
    EXPECT_EQ(windowed, licence) << name;
    // A damaged byte in the data is a failure, never a crash.
    std::vector<uint8_t> spoiled = archive;
    // XOR with 0x55 flips four bits, so the byte is sure to change whatever it held. Position 1000
    // must lie within the packed data, so a replacement fixture needs a member longer than that.
    // Which error results is left open.
    spoiled[dir.members[0].offset + 1000] ^= 0x55;
    expand_member(spoiled, dir.members[0], &result);
    EXPECT_NE(result, arc_ok) << name;
  }
  EXPECT_STREQ(arc_method_name(arc_crushed), "crushed");
  EXPECT_STREQ(arc_method_name(arc_distilled), "distilled");
}

// An archive of our own, as bytes, with members of the given names.
std::vector<uint8_t> make_archive(const std::vector<std::string>& names, uint8_t end_type = arc_end) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < names.size(); ++i) {
    // Each member gets a different length, 300, 400, 500 bytes and so on, so sizes or offsets
    // mixed up between members would not go unnoticed.
    std::vector<uint8_t> data = arc_text_bytes(300 + 100 * i);
    ArcPackedMember p = arc_compress(data, "");
    ArcHeader h;
    h.type = p.type;
    arc_set_name(h, names[i].c_str());
    h.size = static_cast<uint32_t>(p.data.size());
    h.length = static_cast<uint32_t>(data.size());
    h.crc = p.crc;
    // DOS packing: years since 1980 from bit 9 up, the month in bits 5 to 8, the day in the low
    // five bits. The time below has hours from bit 11 and minutes from bit 5, giving 12:30.
    h.date = (45 << 9) | (3 << 5) | 7;
    h.time = (12 << 11) | (30 << 5);
    arc_write_header(h, out);
    out.insert(out.end(), p.data.begin(), p.data.end());
  }
  // The end of an archive is just these two bytes with no header fields after them, which is why
  // without_end cuts exactly two.
  out.push_back(arc_mark);
  out.push_back(end_type);
  return out;
}

// A header of the given type and name whose data is `data`.
std::vector<uint8_t> item(uint8_t type, const char* name, const std::vector<uint8_t>& data) {
  // Only type, name and size are set, which is enough for the directory walk. Length and CRC are
  // not filled in, so such an item is meant to be walked over or into, not expanded.
  ArcHeader h;
  h.type = type;
  arc_set_name(h, name);
  h.size = static_cast<uint32_t>(data.size());
  std::vector<uint8_t> out;
  arc_write_header(h, out);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Opens an archive so that further items can follow its last member. It works on a copy, leaving
// the caller's bytes alone, and needs an input that ends in its two-byte end mark; with fewer than
// two bytes the subtraction would wrap around.
std::vector<uint8_t> without_end(std::vector<uint8_t> archive) {
  archive.resize(archive.size() - 2);
  return archive;
}

// Joins the members' full paths with single spaces in directory order, so one string comparison
// checks names, nesting and order together. An empty directory gives an empty string.
std::string listing(const ArcDirectory& dir) {
  std::string out;
  for (const ArcMember& m : dir.members) out += (out.empty() ? "" : " ") + arc_member_path(dir, m);
  return out;
}

TEST(ArcFormats, InformationItemsAndSubdirectories) {
  std::vector<uint8_t> info = item(20, "ARCHIVE", std::vector<uint8_t>{5, 0, 0, 'h', 'i'});
  std::vector<uint8_t> inner = make_archive({"C.TXT", "D.TXT"});
  std::vector<uint8_t> deeper = make_archive({"E.TXT"});
  // A subdirectory is an item whose data is itself an archive with its own end mark. `inner` loses
  // its end so that OLD can follow D.TXT inside DOCS, and the mark pair added last closes DOCS;
  // `deeper` keeps its own end and closes OLD.
  std::vector<uint8_t> sub = item(arc_subdirectory, "DOCS", cat({without_end(inner), item(arc_subdirectory, "OLD", deeper),
                                                                 {arc_mark, arc_end}}));
  std::vector<uint8_t> archive = cat({info, without_end(make_archive({"A.TXT"})), sub, make_archive({"B.TXT"})});
  ArcDirectory dir = arc_read_directory(archive);
  EXPECT_EQ(dir.error, arc_ok) << arc_error_text(dir.error);
  EXPECT_TRUE(dir.extras);
  // Nested members appear where their subdirectory stands in the file, before B.TXT, and the
  // information item ARCHIVE is not listed.
  EXPECT_EQ(listing(dir), "A.TXT DOCS\\C.TXT DOCS\\D.TXT DOCS\\OLD\\E.TXT B.TXT");
  for (const ArcMember& m : dir.members) {
    int result = -1;
    // The outermost archive is passed even for E.TXT, two levels down, because offsets are
    // absolute and not relative to the enclosing subdirectory.
    expand_member(archive, m, &result);
    EXPECT_EQ(result, arc_ok) << m.header.name;
  }
  // A subdirectory named to climb out is damage, not a directory.
  std::vector<uint8_t> climbing = cat({item(arc_subdirectory, "..", make_archive({"X.TXT"})), make_archive({"B.TXT"})});
  dir = arc_read_directory(climbing);
  EXPECT_EQ(listing(dir), "B.TXT");
  EXPECT_EQ(dir.error, arc_bad_directory);
  ASSERT_EQ(dir.damage.size(), 1u);
  // The whole item is passed over, its header and the nested archive together, and reading resumes
  // at B.TXT. X.TXT has a good header of its own inside those bytes but must not surface as a
  // member.
  EXPECT_EQ(dir.damage[0].skipped, climbing.size() - make_archive({"B.TXT"}).size());
}

TEST(ArcFormats, MethodTenIsTrimmedInArc7Archives) {
  std::vector<uint8_t> crushed = fixture("CRUSHED.PAK");
  // The PAK member behind an ARC 7 information item, without PAK's records.
  std::vector<uint8_t> arc7 = cat({item(20, "ARCHIVE", {5, 0, 0, 'h', 'i'}),
                                   std::vector<uint8_t>(crushed.begin(), crushed.end() - 10)});
  ArcDirectory dir = arc_read_directory(arc7);
  ASSERT_EQ(dir.members.size(), 1u);
  // The type number alone doesn't settle the format: the member's header and data are identical in
  // both halves of this test, and only the ten bytes after the end mark differ.
  EXPECT_TRUE(dir.members[0].trimmed);
  // With PAK's records after the end mark it is PAK's crushed.
  arc7.insert(arc7.end(), crushed.end() - 10, crushed.end());
  dir = arc_read_directory(arc7);
  ASSERT_EQ(dir.members.size(), 1u);
  EXPECT_FALSE(dir.members[0].trimmed);
}

TEST(ArcFormats, PakRecordsGiveRemarksAndDirectories) {
  std::vector<uint8_t> archive = make_archive({"A.TXT", "B.TXT"});
  auto record = [](uint8_t type, uint16_t member, const std::string& text) {
    // Layout: 0xFE, the record type, the member number low byte first, the text length in one byte
    // followed by three zeros, then the text. The single length byte limits texts to 255
    // characters.
    std::vector<uint8_t> r = {0xFE, type, static_cast<uint8_t>(member), static_cast<uint8_t>(member >> 8),
                              static_cast<uint8_t>(text.size()), 0, 0, 0};
    r.insert(r.end(), text.begin(), text.end());
    return r;
  };
  archive = cat({archive, record(1, 0, "the archive"), record(1, 2, "second member"), record(2, 1, "SRC\\LIB"),
                 record(3, 1, "envelope"), {0xFE, 0}});
  ArcDirectory dir = arc_read_directory(archive);
  EXPECT_EQ(dir.error, arc_ok);
  EXPECT_EQ(dir.comment, "the archive");
  // Member numbers in records count from 1, with 0 standing for the archive itself. So the type 2
  // record for member 1 gives A.TXT its directory, and the remark for member 2 belongs to
  // members[1]. The type 3 record changes none of the values checked here.
  EXPECT_EQ(listing(dir), "SRC\\LIB\\A.TXT B.TXT");
  EXPECT_EQ(dir.members[1].comment, "second member");
  EXPECT_TRUE(dir.foreign_comments);
}

// The constructed example of the other layout: an archive comment, member 0 with a
// comment, member 1 without.
TEST(ArcFormats, OtherArchiversCommentsAreRead) {
  // Comments are fixed blocks of 32 bytes filled up with spaces; a longer text would overrun the
  // block. The reader is expected to drop the filling, so "Sample archive" comes back as 14
  // characters and an all-space block as no comment.
  auto padded = [](const std::string& text) {
    std::vector<uint8_t> r(32, ' ');
    std::copy(text.begin(), text.end(), r.begin());
    return r;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> descriptor_start;  // its first 4 bytes
    bool archive_comment, member_comments;
    const char* padding;  // after the trailer
  } cases[] = {
      {"both", {0x01, 0x20, 0x20, 0x00}, true, true, ""},
      {"archive only", {0x20, 0x20, 0x20, 0x00}, true, false, ""},
      {"members only", {0x01, 0x20, 0x20, 0x20}, false, true, ""},
      {"unknown descriptor", {0x07, 0x20, 0x20, 0x00}, false, false, ""},
      {"padding after the trailer", {0x01, 0x20, 0x20, 0x00}, true, true, "\x1A\x1A\x1A\x1A"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> archive = make_archive({"A.TXT", "B.TXT"});
    uint64_t e = archive.size();
    if (c.archive_comment) archive = cat({archive, padded("Sample archive")});
    // Must be taken after the archive comment and before the descriptor is appended, since the
    // trailer points at the descriptor: the archive comment lies just before that position, the
    // member comments just after the descriptor.
    uint64_t d = archive.size();
    std::vector<uint8_t> descriptor(32, ' ');
    std::copy(c.descriptor_start.begin(), c.descriptor_start.end(), descriptor.begin());
    archive = cat({archive, descriptor});
    if (c.member_comments) archive = cat({archive, padded("first file"), padded("")});
    // The trailer stores the descriptor's position low byte first, so 0x0234 becomes 34 02 00 00.
    // The upper two bytes are fixed at zero, which holds only while the archive stays under 64 KB.
    archive = cat({archive, {'P', 'K', 0xAA, 0x55, static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8), 0, 0}});
    archive.insert(archive.end(), c.padding, c.padding + std::strlen(c.padding));
    ArcDirectory dir = arc_read_directory(archive);
    EXPECT_EQ(dir.error, arc_ok) << c.what;
    bool known = c.descriptor_start[0] != 0x07;
    EXPECT_EQ(dir.comment, c.archive_comment && known ? "Sample archive" : "") << c.what;
    EXPECT_EQ(dir.members[0].comment, c.member_comments && known ? "first file" : "") << c.what;
    EXPECT_EQ(dir.members[1].comment, "") << c.what;
    (void)e;
  }
}

// Archives behind other bytes, and damaged ones, made from one of our own by
// prefixing, inserting and cutting bytes: which members are found, how many bytes
// were passed over before the first header, and the damage noted.
TEST(ArcFormats, PrefixedAndDamagedArchives) {
  std::vector<uint8_t> good = make_archive({"A.TXT", "B.TXT", "C.TXT"});
  ArcDirectory plain = arc_read_directory(good);
  ASSERT_EQ(plain.members.size(), 3u);
  // A member's offset points at its data, and the header before it takes 29 bytes, so these are
  // the positions of the headers of B and C. The cases cut and insert exactly there; an offset
  // wrong by one would damage a neighbouring member too.
  uint64_t b_at = plain.members[1].offset - 29, c_at = plain.members[2].offset - 29;
  std::vector<uint8_t> garbage = arc_random_bytes(700, 3);
  std::string banner_text = "Downloaded from THE BOARD at 2400 baud\r\n\x1A";
  std::vector<uint8_t> banner(banner_text.begin(), banner_text.end());
  // A DOS program image: "MZ", bytes holding marks and even a header-like type, then
  // the archive starting a little inside the image's last page.
  std::vector<uint8_t> stub = {'M', 'Z'};
  stub.resize(1500, 0x1A);
  // Every seventh byte takes the low byte of its own index while the rest stay 0x1A. Byte 9, for
  // example, holds 9 right after a 0x1A, which looks like a mark followed by a method number, so
  // the search can't settle for the first such pair.
  for (size_t i = 2; i < stub.size(); i += 7) stub[i] = static_cast<uint8_t>(i);
  // Copies the half-open stretch from `from` up to but not including `to`, so adjacent ranges
  // sharing a border rebuild the original without a gap or a repeated byte.
  auto range = [](const std::vector<uint8_t>& v, uint64_t from, uint64_t to) {
    return std::vector<uint8_t>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to));
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* members;
    uint64_t start;
    // Counts the stretches passed over after the first header found. Bytes before that header go
    // into `start` instead, and a missing end mark alone adds no entry.
    size_t damages;
    // An error doesn't mean members were lost: with garbage between members all three are listed,
    // yet arc_bad_mark is still reported.
    int error;
  } cases[] = {
      {"undamaged", good, "A.TXT B.TXT C.TXT", 0, 0, arc_ok},
      {"banner before it", cat({banner, good}), "A.TXT B.TXT C.TXT", banner.size(), 0, arc_ok},
      {"self-extractor", cat({stub, good}), "A.TXT B.TXT C.TXT", stub.size(), 0, arc_ok},
      {"garbage before it", cat({garbage, good}), "A.TXT B.TXT C.TXT", garbage.size(), 0, arc_ok},
      {"garbage between members", cat({range(good, 0, b_at), garbage, range(good, b_at, good.size())}),
       "A.TXT B.TXT C.TXT", 0, 1, arc_bad_mark},
      {"a header overwritten", cat({range(good, 0, b_at), std::vector<uint8_t>(29, 0), range(good, b_at + 29, good.size())}),
       "A.TXT C.TXT", 0, 1, arc_bad_mark},
      {"cut in the last member", range(good, 0, good.size() - 40), "A.TXT B.TXT", 0, 1, arc_bad_size},
      {"cut in a header", range(good, 0, c_at + 10), "A.TXT B.TXT", 0, 1, arc_short_header},
      {"cut after a member", range(good, 0, good.size() - 2), "A.TXT B.TXT C.TXT", 0, 0, arc_no_end},
      {"garbage twice", cat({range(good, 0, b_at), garbage, range(good, b_at, c_at), garbage, range(good, c_at, good.size())}),
       "A.TXT B.TXT C.TXT", 0, 2, arc_bad_mark},
      // The first chain that runs to the end starts at B: A, cut off from it, goes
      // with the bytes passed over.
      {"banner and damage", cat({banner, range(good, 0, b_at), garbage, range(good, b_at, good.size())}),
       "B.TXT C.TXT", banner.size() + b_at + garbage.size(), 0, arc_ok},
      {"no archive at all", garbage, "", 0, 0, arc_not_archive},
  };
  for (const Case& c : cases) {
    ArcDirectory dir = arc_read_directory(c.bytes);
    EXPECT_EQ(listing(dir), c.members) << c.what;
    EXPECT_EQ(dir.start, c.start) << c.what;
    EXPECT_EQ(dir.damage.size(), c.damages) << c.what;
    EXPECT_EQ(dir.error, c.error) << c.what << ": " << arc_error_text(dir.error);
    for (const ArcMember& m : dir.members) {
      int result = -1;
      // Finding a header is not enough: each listed member must also decode, which shows its
      // offset is right after a prefix or an insertion has shifted the data.
      expand_member(c.bytes, m, &result);
      EXPECT_EQ(result, arc_ok) << c.what << " " << m.header.name;
    }
  }
}

}  // namespace
