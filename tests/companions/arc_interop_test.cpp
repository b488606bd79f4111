// pkarc and pkxarc against Debian's ARC programs: what arc writes, pkxarc extracts
// byte for byte; what pkarc writes, arc and nomarch test clean and arc, nomarch and
// unar extract byte for byte. A missing peer skips its test.
#include "companions/arc/arc.h"
#include "tests/companions/arc_peers.h"
#include "tests/companions/arc_samples.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

namespace fs = std::filesystem;

// The files both sides archive: names as DOS gives them, each sample's bytes.
struct Corpus {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  explicit Corpus(bool small) {
    std::vector<ArcSample> samples = arc_samples();
    int n = 0;
    for (const ArcSample& s : samples) {
      // arc garbles long LZW members wrongly (it cannot read them back itself), so the
      // password runs keep to short files.
      if (small && s.bytes.size() > 20000) continue;
      files.push_back({"F" + std::to_string(n++) + ".DAT", s.bytes});
    }
  }
  void write(const fs::path& dir) const {
    for (auto& [name, bytes] : files) arc_spit(dir / name, bytes);
  }
  std::string names() const {
    std::string all;
    for (auto& f : files) all += " " + f.first;
    return all;
  }
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Each way arc makes members: its choice (stored, packed, squeezed, crunched), with
// squashing instead of crunching, and stored only; with and without a password. (arc's
// squeezer writes a bad end leaf for the long run of one byte, so that arc fails its
// own archive; pkxarc stops at the header's length and the CRC shows the data whole.)
TEST(ArcInterop, ArcArchivesExtractWithPkxarc) {
  if (!arc_have("arc")) GTEST_SKIP() << "arc is not installed";
  for (std::string password : {"", "Secret"}) {
    Corpus corpus(!password.empty());
    for (std::string flags : {"a", "aq", "as"}) {
      ArcScratch scratch;
      corpus.write(scratch.dir);
      std::string g = password.empty() ? "" : "g" + password;
      arc_run(scratch.in() + "arc " + flags + g + " T.ARC" + corpus.names() + " > /dev/null 2>&1");
      if (flags == "as" && !g.empty() && !fs::exists(scratch / "T.ARC")) continue;  // arc 5.21 crashes on "asg"
      ASSERT_TRUE(fs::exists(scratch / "T.ARC")) << flags << g;
      fs::create_directory(scratch / "out");
      ASSERT_EQ(arc_run(scratch.in() + PKXARC + " -e" + g + " T.ARC 'OUT\\' > log.txt 2>&1"), 0) << flags << g;
      for (auto& [name, bytes] : corpus.files)
        EXPECT_EQ(arc_slurp(scratch / "out" / lower(name)), bytes) << flags << g << " " << name;
    }
  }
}

// pkarc's archives (every method it picks, a password, comments after the end mark)
// test clean with arc and nomarch and extract identically with arc, nomarch and unar.
TEST(ArcInterop, PkarcArchivesReadByPeers) {
  bool arc = arc_have("arc"), nomarch = arc_have("nomarch"), unar = arc_have("unar");
  if (!arc && !nomarch && !unar) GTEST_SKIP() << "none of arc, nomarch, unar is installed";
  Corpus corpus(false);
  ArcScratch scratch;
  corpus.write(scratch.dir);
  ASSERT_EQ(arc_run(scratch.in() + PKARC + " -a T.ARC" + corpus.names() + " > log.txt 2>&1"), 0);
  ASSERT_EQ(arc_run(scratch.in() + "printf 'An archive comment\\n\\n' | " + PKARC + " -x T.ARC > /dev/null 2>&1"), 0);
  ArcDirectory dir = arc_read_directory(arc_slurp(scratch / "T.ARC"));
  std::vector<bool> methods(10, false);
  for (const ArcMember& m : dir.members) methods[m.header.type] = true;
  EXPECT_TRUE(methods[arc_stored] && methods[arc_crunched] && methods[arc_squashed]);
  if (arc) {
    EXPECT_EQ(arc_run(scratch.in() + "arc t T.ARC > t.txt 2>&1"), 0);
    ASSERT_EQ(arc_run(scratch.in() + "mkdir a && cd a && arc x ../T.ARC > /dev/null 2>&1"), 0);
    for (auto& [name, bytes] : corpus.files) EXPECT_EQ(arc_slurp(scratch / "a" / name), bytes) << "arc " << name;
  }
  if (nomarch) {
    EXPECT_EQ(arc_run(scratch.in() + "nomarch -t T.ARC > t.txt 2>&1 && ! grep -v '	ok$' t.txt > /dev/null"), 0);
    ASSERT_EQ(arc_run(scratch.in() + "mkdir n && cd n && nomarch ../T.ARC > /dev/null 2>&1"), 0);
    for (auto& [name, bytes] : corpus.files) EXPECT_EQ(arc_slurp(scratch / "n" / lower(name)), bytes) << "nomarch " << name;
  }
  if (unar) {
    // unar 1.10 crashes after the last member of some archives, arc's own included;
    // one member a run avoids that.
    fs::create_directory(scratch / "u");
    for (size_t i = 0; i < dir.members.size(); ++i)
      EXPECT_EQ(arc_run(scratch.in() + "cd u && unar -q -f -D -i ../T.ARC " + std::to_string(i) + " > /dev/null 2>&1"), 0) << i;
    for (auto& [name, bytes] : corpus.files) EXPECT_EQ(arc_slurp(scratch / "u" / name), bytes) << "unar " << name;
  }
}

TEST(ArcInterop, PkarcPasswordArchivesReadByArc) {
  if (!arc_have("arc")) GTEST_SKIP() << "arc is not installed";
  Corpus corpus(false);
  ArcScratch scratch;
  corpus.write(scratch.dir);
  ASSERT_EQ(arc_run(scratch.in() + PKARC + " -agSecret T.ARC" + corpus.names() + " > log.txt 2>&1"), 0);
  EXPECT_EQ(arc_run(scratch.in() + "arc tgsecret T.ARC > t.txt 2>&1"), 0);
  ASSERT_EQ(arc_run(scratch.in() + "mkdir a && cd a && arc xgsecret ../T.ARC > /dev/null 2>&1"), 0);
  for (auto& [name, bytes] : corpus.files) EXPECT_EQ(arc_slurp(scratch / "a" / name), bytes) << name;
}

}  // namespace
