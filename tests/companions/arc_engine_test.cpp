// The ARC engine on its own: every method written round-trips, the directory walk
// and comment block, names, list files and garbling.
#include "companions/arc/arc.h"
#include "companions/arc/codec.h"
#include "tests/companions/arc_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Expands a member made by arc_compress_method / arc_compress and returns the bytes.
int expand(uint8_t type, const std::vector<uint8_t>& data, const std::vector<uint8_t>& original,
           std::vector<uint8_t>* out, const std::string& password = "") {
  ArcHeader h;
  h.type = type;
  h.size = static_cast<uint32_t>(data.size());
  h.length = static_cast<uint32_t>(original.size());
  h.crc = arc_crc(0, original);
  out->clear();
  return arc_expand(h, data, password, [out](const uint8_t* b, size_t n) {
    out->insert(out->end(), b, b + n);
    return true;
  });
}

TEST(ArcEngine, CrcOfKnownText) {
  const char* text = "123456789";
  EXPECT_EQ(arc_crc(0, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text), 9)), 0xBB3D);
}

// Every written method on every kind of sample: the bytes come back exactly.
TEST(ArcEngine, EveryMethodRoundTrips) {
  for (const ArcSample& sample : arc_samples()) {
    for (uint8_t type : {arc_stored, arc_packed, arc_squeezed, arc_crunched, arc_squashed}) {
      std::vector<uint8_t> data = arc_compress_method(type, sample.bytes);
      std::vector<uint8_t> back;
      ASSERT_EQ(expand(type, data, sample.bytes, &back), arc_ok) << sample.name << " method " << int(type);
      ASSERT_EQ(back, sample.bytes) << sample.name << " method " << int(type);
    }
  }
}

// The CRC taken sixteen bytes and a tail at a time equals the plain bit-by-bit one, at
// every length and when continued across pieces.
TEST(ArcEngine, CrcMatchesBitByBit) {
  auto bitwise = [](uint16_t crc, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      crc ^= p[i];
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
  };
  std::vector<uint8_t> data = arc_random_bytes(300, 5);
  for (size_t n = 0; n <= 40; ++n)
    for (size_t at : {0, 1, 3, 7})
      EXPECT_EQ(arc_crc(0x1234, std::span<const uint8_t>(data).subspan(at, n)), bitwise(0x1234, data.data() + at, n)) << n;
  uint16_t pieces = arc_crc(arc_crc(0, std::span<const uint8_t>(data).first(13)), std::span<const uint8_t>(data).subspan(13));
  EXPECT_EQ(pieces, bitwise(0, data.data(), data.size()));
}

// The packer against a plain one that looks at each byte in turn, on data full of
// runs and flag bytes.
TEST(ArcEngine, PackingMatchesPlainPacker) {
  auto plain = [](const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < data.size();) {
      size_t run = 1;
      while (i + run < data.size() && data[i + run] == data[i] && run < 255) ++run;
      if (data[i] == 0x90) {
        for (size_t k = 0; k < run; ++k) out.insert(out.end(), {0x90, 0x00});
      } else if (run > 3) {
        out.insert(out.end(), {data[i], 0x90, static_cast<uint8_t>(run)});
      } else {
        out.insert(out.end(), run, data[i]);
      }
      i += run;
    }
    return out;
  };
  uint32_t seed = 11;
  for (int n = 0; n < 400; ++n) {
    std::vector<uint8_t> data;
    size_t length = n % 40;
    while (data.size() < length + static_cast<size_t>(n / 40) * 50) {
      seed = seed * 1103515245u + 12345u;
      const uint8_t bytes[] = {'a', 'b', 0x90, 'c'};
      uint8_t byte = bytes[(seed >> 16) % 4];
      data.insert(data.end(), 1 + (seed >> 8) % (n % 3 == 0 ? 300 : 6), byte);
    }
    EXPECT_EQ(arc_compress_method(arc_packed, data), plain(data)) << n;
  }
}

// Long members, coded with each check gap: the decoder copies strings from the text it
// keeps, and rebuilds those whose last place has slid out of it.
TEST(ArcEngine, LongLzwMembersRoundTrip) {
  std::vector<uint8_t> text = arc_text_bytes(1200000);
  for (size_t gap : crunch_gaps) {
    for (uint8_t type : {arc_crunched, arc_squashed}) {
      bool crunched = type == arc_crunched;
      std::vector<uint8_t> data = crunch_dynamic(crunched ? pack(text) : text, crunched ? 12 : 13, crunched, SIZE_MAX, gap);
      std::vector<uint8_t> back;
      ASSERT_EQ(expand(type, data, text, &back), arc_ok) << int(type) << " gap " << gap;
      EXPECT_TRUE(back == text) << int(type) << " gap " << gap;
    }
  }
}

// The table-driven Huffman decoder against a walk of the tree bit by bit, on random
// trees (loops, nodes pointing back at the root, chains deeper than the table looks)
// and random bits. Leaves never hold the flag byte, so unpacking changes nothing.
TEST(ArcEngine, SqueezedDecoderMatchesTreeWalk) {
  uint32_t seed = 3;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  auto leaf = [&next](bool may_end) {
    int value = static_cast<int>(next() % (may_end ? 257 : 256));
    return static_cast<int16_t>(-1 - (value == 0x90 ? 'x' : value));
  };
  for (int round = 0; round < 400; ++round) {
    int nodes = 1 + static_cast<int>(next() % (round % 2 ? 256 : 24));
    bool chain = round % 3 == 0;  // node n leads to node n + 1 or a leaf: codes up to `nodes` bits
    std::vector<int16_t> child(2 * static_cast<size_t>(nodes));
    for (size_t i = 0; i < child.size(); ++i) {
      if (chain) child[i] = i % 2 && static_cast<int>(i / 2) + 1 < nodes ? static_cast<int16_t>(i / 2 + 1) : leaf(round % 4 == 0);
      else child[i] = next() % 3 ? static_cast<int16_t>(next() % static_cast<uint32_t>(nodes)) : leaf(round % 5 == 0);
    }
    std::vector<uint8_t> data = {static_cast<uint8_t>(nodes), static_cast<uint8_t>(nodes >> 8)};
    for (int16_t v : child) data.insert(data.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8)});
    size_t codes_at = data.size();
    for (uint32_t n = next() % 600; n > 0; --n) data.push_back(static_cast<uint8_t>(chain ? next() | 0xF0 : next()));

    std::vector<uint8_t> walked;
    int node = 0;
    bool ended = false;
    for (size_t at = codes_at; at < data.size() && !ended; ++at) {
      for (int bit = 0; bit < 8 && !ended; ++bit) {
        int v = child[2 * static_cast<size_t>(node) + ((data[at] >> bit) & 1)];
        if (v >= 0) {
          node = v;
        } else if (v == -257) {
          ended = true;
        } else {
          walked.push_back(static_cast<uint8_t>(-(v + 1)));
          node = 0;
        }
      }
    }
    ArcHeader h;
    h.type = arc_squeezed;
    h.length = 1 << 20;
    std::vector<uint8_t> back;
    arc_expand(h, data, "", [&back](const uint8_t* b, size_t n) {
      back.insert(back.end(), b, b + n);
      return true;
    });
    EXPECT_EQ(back, walked) << "round " << round;
  }
}

// The packer never lets a count follow a literal 0x90, and repeats restart after 255.
// Sizes around the LZW width changes and table fills, for both LZW methods.
TEST(ArcEngine, LzwAroundWidthChanges) {
  for (const ArcSample& sample : arc_width_samples()) {
    for (uint8_t type : {arc_crunched, arc_squashed}) {
      std::vector<uint8_t> data = arc_compress_method(type, sample.bytes);
      std::vector<uint8_t> back;
      ASSERT_EQ(expand(type, data, sample.bytes, &back), arc_ok) << sample.name << " method " << int(type);
      ASSERT_EQ(back, sample.bytes) << sample.name << " method " << int(type);
    }
  }
}

TEST(ArcEngine, PackingOfRunsAndFlagBytes) {
  struct Case { std::vector<uint8_t> in, out; };
  std::vector<uint8_t> long_run(600, 'a');
  Case cases[] = {
      {{'a', 'a', 'a'}, {'a', 'a', 'a'}},
      {{'a', 'a', 'a', 'a'}, {'a', 0x90, 4}},
      {{0x90, 0x90, 0x90, 0x90, 0x90}, {0x90, 0, 0x90, 0, 0x90, 0, 0x90, 0, 0x90, 0}},
      {long_run, {'a', 0x90, 255, 'a', 0x90, 255, 'a', 0x90, 90}},
  };
  for (const Case& c : cases) EXPECT_EQ(arc_compress_method(arc_packed, c.in), c.out);
}

// A count after a literal 0x90 repeats the byte before the 0x90, as ARC reads it.
TEST(ArcEngine, UnpackingAfterLiteralFlag) {
  std::vector<uint8_t> data = {'A', 0x90, 0x00, 0x90, 0x05, 'B'};
  std::vector<uint8_t> want = {'A', 0x90, 'A', 'A', 'A', 'A', 'B'};
  std::vector<uint8_t> back;
  EXPECT_EQ(expand(arc_packed, data, want, &back), arc_ok);
  EXPECT_EQ(back, want);
}

// The compressor keeps the smallest method; a password garbles what it keeps.
TEST(ArcEngine, CompressChoosesSmallestAndGarbles) {
  for (const ArcSample& sample : arc_samples()) {
    ArcPackedMember best = arc_compress(sample.bytes, "");
    for (uint8_t type : {arc_stored, arc_packed, arc_squeezed, arc_crunched, arc_squashed})
      EXPECT_LE(best.data.size(), arc_compress_method(type, sample.bytes).size()) << sample.name;
    ArcPackedMember garbled = arc_compress(sample.bytes, "Secret");
    std::vector<uint8_t> back;
    EXPECT_EQ(expand(garbled.type, garbled.data, sample.bytes, &back, "SECRET"), arc_ok) << sample.name;
    EXPECT_EQ(back, sample.bytes);
    if (!sample.bytes.empty() && best.data.size() > 8) {
      EXPECT_NE(garbled.data, best.data);
      EXPECT_NE(expand(garbled.type, garbled.data, sample.bytes, &back, "wrong"), arc_ok) << sample.name;
    }
  }
}

// Builds an archive in memory from (name, text, comment) members.
std::vector<uint8_t> archive_of(const std::vector<std::tuple<const char*, std::string, std::string>>& members,
                                const std::string& comment) {
  std::vector<uint8_t> out;
  std::vector<ArcMember> list;
  for (auto& [name, text, member_comment] : members) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    ArcPackedMember p = arc_compress(bytes, "");
    ArcMember m;
    m.header.type = p.type;
    arc_set_name(m.header, name);
    m.header.size = static_cast<uint32_t>(p.data.size());
    m.header.length = static_cast<uint32_t>(bytes.size());
    m.header.crc = p.crc;
    m.comment = member_comment;
    arc_write_header(m.header, out);
    out.insert(out.end(), p.data.begin(), p.data.end());
    list.push_back(m);
  }
  arc_write_header(ArcHeader{}, out);
  arc_write_comments(comment, list, out);
  return out;
}

TEST(ArcEngine, DirectoryWithComments) {
  std::vector<uint8_t> a = archive_of({{"A.TXT", "hello hello hello", "first"}, {"B.TXT", "x", ""}}, "line 1\nline 2");
  ArcDirectory dir = arc_read_directory(a);
  ASSERT_EQ(dir.error, arc_ok);
  ASSERT_EQ(dir.members.size(), 2u);
  EXPECT_STREQ(dir.members[0].header.name, "A.TXT");
  EXPECT_EQ(dir.members[0].comment, "first");
  EXPECT_EQ(dir.members[1].comment, "");
  EXPECT_EQ(dir.comment, "line 1\nline 2");
  // Without comments the archive ends exactly at its end mark.
  std::vector<uint8_t> plain = archive_of({{"A.TXT", "abc", ""}}, "");
  EXPECT_EQ(plain[plain.size() - 2], 0x1A);
  EXPECT_EQ(plain.back(), 0x00);
}

// Damaged archives: each stops with its own error, members before the damage kept.
TEST(ArcEngine, DirectoryDamage) {
  std::vector<uint8_t> good = archive_of({{"A.TXT", "some text some text", ""}, {"B.TXT", "more", ""}}, "");
  ArcDirectory first = arc_read_directory(good);
  size_t second = static_cast<size_t>(first.members[1].offset) - 29;
  struct Case { std::vector<uint8_t> bytes; int error; size_t members; };
  std::vector<uint8_t> bad_mark = good, bad_type = good, huge = good, cut(good.begin(), good.end() - 2),
                       short_header(good.begin(), good.begin() + static_cast<long>(second) + 10);
  bad_mark[second] = 0x1B;
  bad_type[second + 1] = 12;  // 10 and 11 are PAK's methods
  huge[second + 15] = 0xFF;
  huge[second + 18] = 0x7F;
  Case cases[] = {
      {{}, arc_not_archive, 0},
      {{'P', 'K'}, arc_not_archive, 0},
      {{0x1A, 0x00}, arc_ok, 0},
      {{0x1A, 12}, arc_not_archive, 0},
      {bad_mark, arc_bad_mark, 1},
      {bad_type, arc_bad_type, 1},
      {huge, arc_bad_size, 1},
      {cut, arc_no_end, 2},
      {short_header, arc_short_header, 1},
  };
  for (const Case& c : cases) {
    ArcDirectory dir = arc_read_directory(c.bytes);
    EXPECT_EQ(dir.error, c.error) << c.bytes.size();
    EXPECT_EQ(dir.members.size(), c.members) << c.bytes.size();
  }
}

// A type-1 header is the short one; its length is its size.
TEST(ArcEngine, OldStoredHeader) {
  std::vector<uint8_t> a;
  ArcHeader h;
  h.type = arc_stored_old;
  arc_set_name(h, "OLD.TXT");
  h.size = 3;
  h.crc = arc_crc(0, std::vector<uint8_t>{'a', 'b', 'c'});
  arc_write_header(h, a);
  EXPECT_EQ(a.size(), 25u);
  a.insert(a.end(), {'a', 'b', 'c', 0x1A, 0x00});
  ArcDirectory dir = arc_read_directory(a);
  ASSERT_EQ(dir.members.size(), 1u);
  EXPECT_EQ(dir.members[0].header.length, 3u);
  std::vector<uint8_t> out;
  EXPECT_EQ(arc_expand(dir.members[0].header, std::span<const uint8_t>(a).subspan(25, 3), "",
                       [&](const uint8_t* b, size_t n) { out.insert(out.end(), b, b + n); return true; }),
            arc_ok);
}

TEST(ArcEngine, NamesAndPatterns) {
  struct Case { const char* name; const char* pattern; bool match; };
  Case cases[] = {
      {"README.DOC", "*.*", true},     {"README.DOC", "*.DOC", true},   {"README.TXT", "*.DOC", false},
      {"README.DOC", "r*.*", true},    {"README", "*", true},           {"README.DOC", "*", false},
      {"A.C", "?.C", true},            {"AB.C", "?.C", false},          {"readme.doc", "README.DOC", true},
      // A name longer than 8.3 is only itself, never the name DOS would cut it to.
      {"README.TXT1", "README.TXT", false}, {"README.TXT", "README.TXT1", false},
      {"README.TXT1", "readme.txt1", true}, {"ABCDEFGHIJ1", "ABCDEFGHIJ2", false},
      {"ABCDEFGHIJ1", "ABCDEFGH", false},   {"README.TXT1", "*.*", true},
      {"M\x81LLER.TXT", "m\x81ller.*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(arc_match(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
  for (const char* bad : {"", ".", "..", "..\\X", "C:X", "A\\B", "A/B", "A..B"})
    EXPECT_FALSE(arc_plain_name(bad)) << bad;
  for (const char* good : {"README.DOC", "M\x81LLER.TXT", "README.TXT1"}) EXPECT_TRUE(arc_plain_name(good)) << good;
  char member[13];
  arc_member_name("C:\\SRC\\longname.text", member);
  EXPECT_STREQ(member, "LONGNAME.TEX");
}

// A header name's 8.3 form made a word at a time is the form arc_fcb_form makes, for
// every kind of name a header can hold (a table, then many made of the characters
// that matter), and patterns match those words as arc_match matches names.
TEST(ArcEngine, HeaderNameFormsAsWords) {
  auto check = [](const char* text) {
    char name[13] = {};
    std::memcpy(name, text, std::min<size_t>(std::strlen(text), 12));
    char form[12];
    uint64_t want[2], got[2];
    arc_fcb_form(name, form);
    arc_form_words(form, want);
    arc_name_form_words(name, got);
    EXPECT_TRUE(want[0] == got[0] && want[1] == got[1]) << name;
  };
  for (const char* name : {"", "A", "README.DOC", "readme.doc", "ABCDEFGHIJKL", "ABCDEFGH.IJK", "A.B.C", ".X", "X.",
                           "AB*.C", "A.B*", "*", "M\x81LLER.TXT", "a{z}`.@zq", "ABCDEFGHIJ.K", "AB.CDEFGHIJ"})
    check(name);
  uint32_t seed = 7;
  const char alphabet[] = "aZz.*?{`@ \x81\xE1";
  for (int n = 0; n < 20000; ++n) {
    char name[13] = {};
    for (int i = 0; i < 12; ++i) {
      seed = seed * 1103515245 + 12345;
      name[i] = alphabet[(seed >> 16) % (sizeof alphabet - 1)];
    }
    name[(seed >> 8) % 13] = '\0';
    check(name);
  }
  for (const char* pattern : {"*.*", "?.TXT", "R*.D?C", "README.DOC", "readme.doc", "README.TXT1", "ABCDEFGHIJ1"})
    for (const char* text : {"README.DOC", "A.TXT", "AB.TXT", "README.TXT1", "ABCDEFGHIJ1", "ABCDEFGH"}) {
      char name[13] = {};
      std::strcpy(name, text);
      uint64_t form[2];
      arc_name_form_words(name, form);
      EXPECT_EQ(arc_match_form(name, form, arc_pattern(pattern)), arc_match(name, pattern)) << name << " " << pattern;
    }
}

TEST(ArcEngine, ListFiles) {
  ArcListFile list = arc_parse_list("@C:\\SRC\r\nA.C\r\n\r\n  B.C  \nC.C");
  EXPECT_EQ(list.directory, "C:\\SRC");
  EXPECT_EQ(list.names, (std::vector<std::string>{"A.C", "B.C", "C.C"}));
  EXPECT_EQ(arc_parse_list("A.C\n@B.C\n").names, (std::vector<std::string>{"A.C", "@B.C"}));
}

}  // namespace
