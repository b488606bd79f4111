// Members expanded and compressed side by side on worker threads: each comes back in
// its own place, whole, however the workers' times fall, and a member given up (skipped,
// unwritable, or left when the expansion ends) holds up none of the others.
#include "companions/arc/arc.h"
#include "tests/companions/arc_samples.h"

#include <gtest/gtest.h>

namespace {

struct Made {
  ArcHeader header;
  std::vector<uint8_t> data;
  std::vector<uint8_t> original;
};

// Members of every size from nothing to a few MB (more output than a worker may hold
// for the caller), each sample three times, one of them damaged.
const std::vector<Made>& members() {
  static const std::vector<Made> made = [] {
    std::vector<ArcSample> samples = arc_samples();
    samples.push_back({"long", std::vector<uint8_t>(3 << 20, 'L')});
    std::vector<Made> once;
    for (const ArcSample& s : samples) {
      Made m;
      m.original = s.bytes;
      ArcPackedMember p = arc_compress(s.bytes, "");
      m.header.type = p.type;
      m.header.crc = p.crc;
      m.header.length = static_cast<uint32_t>(s.bytes.size());
      m.data = std::move(p.data);
      once.push_back(std::move(m));
    }
    std::vector<Made> out;
    for (int copy = 0; copy < 3; ++copy) out.insert(out.end(), once.begin(), once.end());
    out[5].header.crc ^= 1;
    return out;
  }();
  return made;
}

TEST(ArcParallel, ExpandedMembersComeBackInOrder) {
  const std::vector<Made>& all = members();
  for (unsigned workers : {1u, 3u}) {
    ArcExpansion* e = arc_expansion_start(workers, "", true);
    for (size_t i = 0; i < all.size(); ++i)
      arc_expansion_add(e, all[i].header, all[i].data, i == 7 ? arc_read_failed : arc_ok);
    for (size_t i = 0; i < all.size(); ++i) {
      if (i % 5 == 4) {
        arc_expansion_skip(e);
        continue;
      }
      std::vector<uint8_t> back;
      int result = arc_expansion_take(e, [&back](const uint8_t* b, size_t n) {
        back.insert(back.end(), b, b + n);
        return true;
      });
      if (i == 7) {
        EXPECT_EQ(result, arc_read_failed);
      } else if (i == 5) {
        EXPECT_EQ(result, arc_bad_crc);
      } else {
        EXPECT_EQ(result, arc_ok) << i;
        EXPECT_TRUE(back == all[i].original) << i;
      }
    }
    arc_expansion_end(e);
  }
}

// A write that fails ends its member with arc_write_failed; the next one is whole. An
// expansion ended with members still waiting returns at once.
TEST(ArcParallel, FailedWritesAndEarlyEnds) {
  const std::vector<Made>& all = members();
  ArcExpansion* e = arc_expansion_start(2, "", true);
  for (const Made& m : all) arc_expansion_add(e, m.header, m.data);
  size_t calls = 0;
  size_t big = all.size() - 1;  // the 3 MB member, last of the samples
  for (size_t i = 0; i < big; ++i) arc_expansion_skip(e);
  EXPECT_EQ(arc_expansion_take(e, [&calls](const uint8_t*, size_t) { return ++calls < 2; }), arc_write_failed);
  arc_expansion_end(e);

  ArcExpansion* tests = arc_expansion_start(2, "", false);
  for (const Made& m : all) arc_expansion_add(tests, m.header, m.data);
  EXPECT_EQ(arc_expansion_take(tests, [](const uint8_t*, size_t) { return true; }), arc_ok);
  arc_expansion_end(tests);
}

// Compressing side by side gives each member exactly what compressing it alone gives:
// long ones split into tasks, short ones many to a task, in every mix.
TEST(ArcParallel, CompressAllMatchesOneByOne) {
  std::vector<ArcSample> samples = arc_samples();
  for (size_t n = 0; n < 300; ++n)
    samples.push_back({"tiny " + std::to_string(n), arc_random_bytes(n * 7 % 500, static_cast<uint32_t>(n), 1 + n % 9)});
  std::vector<std::span<const uint8_t>> originals;
  for (const ArcSample& s : samples) originals.emplace_back(s.bytes);
  for (auto [workers, password] : {std::pair<unsigned, std::string>{1, ""}, {4, "Secret"}}) {
    std::vector<ArcPackedMember> all = arc_compress_all(originals, password, workers);
    ASSERT_EQ(all.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
      ArcPackedMember one = arc_compress(samples[i].bytes, password);
      EXPECT_EQ(all[i].type, one.type) << samples[i].name;
      EXPECT_EQ(all[i].crc, one.crc) << samples[i].name;
      EXPECT_TRUE(all[i].data == one.data) << samples[i].name;
    }
  }
}

}  // namespace
