// pkarc and pkxarc on archives other programs write: PAK's real archives, subdirectory
// entries, the other archivers' comments, archives behind a banner or a self-extracting
// program, and damaged archives (made from our own by cutting, inserting and prefixing
// bytes).
#include "companions/arc/arc.h"
#include "tests/companions/arc_peers.h"
#include "tests/companions/arc_samples.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> fixture(const char* name) { return arc_slurp(fs::path(PAK_FIXTURES) / name); }

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> range(const std::vector<uint8_t>& v, size_t from, size_t to) {
  return std::vector<uint8_t>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to));
}

struct ArcOtherArchives : ::testing::Test {
  ArcScratch scratch;
  int run(const std::string& line) { return arc_run(scratch.in() + line + " < /dev/null > out.txt 2>&1"); }
  int pkarc(const std::string& args) { return run(std::string(PKARC) + " " + args); }
  int pkxarc(const std::string& args) { return run(std::string(PKXARC) + " " + args); }
  std::string output() {
    std::vector<uint8_t> b = arc_slurp(scratch / "out.txt");
    return std::string(b.begin(), b.end());
  }
  bool says(const std::string& text) { return output().find(text) != std::string::npos; }
};

// Test, extract, copy out, list, and a rewrite that adds and deletes another member:
// the PAK member's header and data survive byte for byte.
TEST_F(ArcOtherArchives, RealPakArchives) {
  std::vector<uint8_t> licence = fixture("LICENSE.TXT");
  for (auto [name, method] : {std::pair{"CRUSHED.PAK", "crushed"}, std::pair{"DISTILL.PAK", "distilled"}}) {
    std::vector<uint8_t> original = fixture(name);
    arc_spit(scratch / name, original);
    EXPECT_EQ(pkxarc(std::string("-t ") + name), 0) << output();
    EXPECT_TRUE(says("LICENSE") && says(method) && says("No errors detected.")) << output();
    fs::remove_all(scratch / "out");
    fs::create_directory(scratch / "out");
    EXPECT_EQ(pkxarc(std::string("-e ") + name + " 'OUT\\'"), 0) << output();
    EXPECT_EQ(arc_slurp(scratch / "out/license"), licence) << name;
    EXPECT_EQ(arc_run(scratch.in() + PKXARC + " -c " + name + " LICENSE > copy.txt 2>/dev/null"), 0);
    EXPECT_EQ(arc_slurp(scratch / "copy.txt"), licence) << name;
    EXPECT_EQ(pkarc(std::string("-v ") + name), 0) << output();
    EXPECT_TRUE(says("LICENSE") && says(method) && says("11357")) << output();

    arc_spit(scratch / "a.txt", arc_text_bytes(3000));
    ASSERT_EQ(pkarc(std::string("-a ") + name + " a.txt"), 0) << output();
    ASSERT_EQ(pkarc(std::string("-d ") + name + " A.TXT"), 0) << output();
    std::vector<uint8_t> now = arc_slurp(scratch / name);
    ArcDirectory dir = arc_read_directory(original);
    size_t member_end = static_cast<size_t>(dir.members[0].offset + dir.members[0].header.size);
    ASSERT_GE(now.size(), member_end + 2);
    EXPECT_EQ(range(now, 0, member_end), range(original, 0, member_end)) << name;
    EXPECT_EQ(pkxarc(std::string("-t ") + name), 0) << output();
  }
}

// Method 10 in an archive with ARC 7's information items and no PAK records is ARC 7's
// trimmed: told as a method not read, never decoded as PAK's crushed.
TEST_F(ArcOtherArchives, Arc7TrimmedIsToldAsNotRead) {
  std::vector<uint8_t> pak = fixture("CRUSHED.PAK");
  ArcHeader info;
  info.type = 20;
  arc_set_name(info, "ARCHIVE");
  info.size = 3;
  std::vector<uint8_t> archive;
  arc_write_header(info, archive);
  archive.insert(archive.end(), {3, 0, 0});
  archive.insert(archive.end(), pak.begin(), pak.end() - 10);  // without PAK's records
  arc_spit(scratch / "ARC7.ARC", archive);
  EXPECT_EQ(pkxarc("-t ARC7.ARC"), 1) << output();
  EXPECT_TRUE(says("LICENSE") && says("trimmed") && says("does not read")) << output();
  EXPECT_EQ(pkxarc("-e ARC7.ARC"), 1) << output();
  EXPECT_FALSE(fs::exists(scratch / "license"));
}

// A subdirectory entry's members go into that subdirectory of the destination; a PAK
// directory that climbs out is refused.
TEST_F(ArcOtherArchives, SubdirectoriesStayInsideTheDestination) {
  arc_spit(scratch / "c.txt", arc_text_bytes(2000));
  arc_spit(scratch / "b.txt", arc_text_bytes(900));
  ASSERT_EQ(pkarc("-a INNER.ARC c.txt"), 0) << output();
  ASSERT_EQ(pkarc("-a OUTER.ARC b.txt"), 0) << output();
  std::vector<uint8_t> inner = arc_slurp(scratch / "INNER.ARC"), outer = arc_slurp(scratch / "OUTER.ARC");
  ArcHeader sub;
  sub.type = arc_subdirectory;
  arc_set_name(sub, "DOCS");
  sub.size = static_cast<uint32_t>(inner.size());
  std::vector<uint8_t> header;
  arc_write_header(sub, header);
  arc_spit(scratch / "SUB.ARC", cat({header, inner, outer}));
  fs::create_directory(scratch / "out");
  EXPECT_EQ(pkxarc("-e SUB.ARC 'OUT\\'"), 0) << output();
  EXPECT_EQ(arc_slurp(scratch / "out/docs/c.txt"), arc_slurp(scratch / "c.txt"));
  EXPECT_EQ(arc_slurp(scratch / "out/b.txt"), arc_slurp(scratch / "b.txt"));
  EXPECT_EQ(pkarc("-v SUB.ARC"), 0) << output();
  EXPECT_TRUE(says("DOCS\\C.TXT")) << output();
  EXPECT_NE(pkarc("-d SUB.ARC B.TXT"), 0);
  EXPECT_TRUE(says("holds subdirectories")) << output();

  // PAK's path record for member 1 saying "..\": nothing is written outside.
  std::vector<uint8_t> climbing = cat({range(outer, 0, outer.size()), {0xFE, 2, 1, 0, 3, 0, 0, 0, '.', '.', '\\', 0xFE, 0}});
  arc_spit(scratch / "CLIMB.ARC", climbing);
  fs::create_directory(scratch / "deep");
  EXPECT_NE(pkxarc("-e CLIMB.ARC 'DEEP\\'"), 0);
  EXPECT_TRUE(says("refusing member")) << output();
  EXPECT_TRUE(fs::is_empty(scratch / "deep"));
}

// The other archivers' comment layout is read by -vc.
TEST_F(ArcOtherArchives, OtherArchiversCommentsInTheListing) {
  arc_spit(scratch / "a.txt", arc_text_bytes(500));
  arc_spit(scratch / "b.txt", arc_text_bytes(700));
  ASSERT_EQ(pkarc("-a PK.ARC a.txt b.txt"), 0) << output();
  std::vector<uint8_t> archive = arc_slurp(scratch / "PK.ARC");
  auto record = [](const std::string& text) {
    std::vector<uint8_t> r(32, ' ');
    std::copy(text.begin(), text.end(), r.begin());
    return r;
  };
  uint32_t d = static_cast<uint32_t>(archive.size() + 32);
  std::vector<uint8_t> descriptor = record("");
  descriptor[0] = 0x01;
  descriptor[3] = 0x00;
  archive = cat({archive, record("Sample archive"), descriptor, record("first file"), record(""),
                 {'P', 'K', 0xAA, 0x55, static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8), 0, 0}});
  arc_spit(scratch / "PK.ARC", archive);
  EXPECT_EQ(pkarc("-vc PK.ARC"), 0) << output();
  EXPECT_TRUE(says("Sample archive") && says("first file")) << output();
}

// Archives made from our own by prefixing, inserting and cutting bytes: what pkxarc -t
// says and its status, which files -e writes, and pkarc's refusal to rewrite.
TEST_F(ArcOtherArchives, PrefixedAndDamagedArchives) {
  arc_spit(scratch / "a.txt", arc_text_bytes(4000));
  arc_spit(scratch / "b.txt", arc_random_bytes(3000, 5));
  arc_spit(scratch / "c.txt", arc_text_bytes(6000));
  ASSERT_EQ(pkarc("-a GOOD.ARC a.txt b.txt c.txt"), 0) << output();
  std::vector<uint8_t> good = arc_slurp(scratch / "GOOD.ARC");
  ArcDirectory dir = arc_read_directory(good);
  ASSERT_EQ(dir.members.size(), 3u);
  size_t b_at = static_cast<size_t>(dir.members[1].offset) - 29;
  std::string banner_text = "Downloaded from THE BOARD\r\n\x1A";
  std::vector<uint8_t> banner(banner_text.begin(), banner_text.end()), garbage = arc_random_bytes(999, 8);
  std::vector<uint8_t> program = {'M', 'Z'};
  program.resize(2000, 0x1A);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int status;              // of pkxarc -t and -e
    const char* says;        // in pkxarc's and pkarc -v's output
    const char* extracted;   // the files -e writes
    bool rewritten;          // pkarc -d C.TXT works
  } cases[] = {
      {"undamaged", good, 0, "No errors detected.", "a.txt b.txt c.txt", true},
      {"banner", cat({banner, good}), 0, "starts after 28 bytes of other data", "a.txt b.txt c.txt", false},
      {"self-extractor", cat({program, good}), 0, "starts after 2000 bytes", "a.txt b.txt c.txt", false},
      {"garbage between", cat({range(good, 0, b_at), garbage, range(good, b_at, good.size())}), 1,
       "999 bytes passed over", "a.txt b.txt c.txt", false},
      {"last member cut", range(good, 0, good.size() - 100), 1, "member data reaches past the end", "a.txt b.txt", false},
  };
  for (const Case& c : cases) {
    arc_spit(scratch / "T.ARC", c.bytes);
    EXPECT_EQ(pkxarc("-t T.ARC"), c.status) << c.what << "\n" << output();
    EXPECT_TRUE(says(c.says)) << c.what << "\n" << output();
    fs::remove_all(scratch / "out");
    fs::create_directory(scratch / "out");
    EXPECT_EQ(pkxarc("-e T.ARC 'OUT\\'"), c.status) << c.what << "\n" << output();
    std::string written;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      if (!fs::exists(scratch / "out" / name)) continue;
      EXPECT_EQ(arc_slurp(scratch / "out" / name), arc_slurp(scratch / name)) << c.what << " " << name;
      written += (written.empty() ? "" : " ") + std::string(name);
    }
    EXPECT_EQ(written, c.extracted) << c.what;
    EXPECT_EQ(pkarc("-v T.ARC"), c.status) << c.what << "\n" << output();
    EXPECT_TRUE(says(c.says) || c.status == 0) << c.what << "\n" << output();
    EXPECT_EQ(pkarc("-d T.ARC C.TXT") == 0, c.rewritten) << c.what << "\n" << output();
    if (!c.rewritten) {
      EXPECT_TRUE(says("left as it is")) << c.what << "\n" << output();
      EXPECT_EQ(arc_slurp(scratch / "T.ARC"), c.bytes) << c.what;
    }
  }
}

}  // namespace
