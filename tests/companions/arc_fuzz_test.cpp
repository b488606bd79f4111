// Drives the fuzz target for a few seconds with mutations of valid members and
// archives: flipped bits, changed, inserted and removed bytes, cuts and splices. Run
// under the sanitizers, any crash, overrun or endless loop fails the test.
#include "companions/arc/arc.h"
#include "tests/companions/arc_samples.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Valid inputs for each target: members of every method and small archives.
std::vector<std::vector<uint8_t>> seeds() {
  std::vector<std::vector<uint8_t>> out;
  std::vector<ArcSample> samples = {{"text", arc_text_bytes(3000)}, {"few", arc_random_bytes(2000, 3, 4)},
                                    {"same", std::vector<uint8_t>(900, 'q')}, {"random", arc_random_bytes(700, 4)}};
  for (const ArcSample& s : samples) {
    for (uint8_t type : {arc_stored, arc_packed, arc_squeezed, arc_crunched, arc_squashed}) {
      std::vector<uint8_t> data = arc_compress_method(type, s.bytes);
      std::vector<uint8_t> in = {type};
      uint32_t length = static_cast<uint32_t>(s.bytes.size());
      uint16_t crc = arc_crc(0, s.bytes);
      in.insert(in.end(), {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length >> 16), 0,
                           static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8)});
      in.insert(in.end(), data.begin(), data.end());
      out.push_back(in);
      if (type == arc_crunched) {  // the same data serves the fixed-width methods' decoders
        for (uint8_t old : {arc_crunched_5, arc_crunched_6, arc_crunched_7}) {
          in[0] = old;
          out.push_back(in);
        }
      }
    }
    std::vector<uint8_t> archive = {0};
    ArcPackedMember p = arc_compress(s.bytes, "");
    ArcHeader h;
    h.type = p.type;
    arc_set_name(h, "A.TXT");
    h.size = static_cast<uint32_t>(p.data.size());
    h.length = static_cast<uint32_t>(s.bytes.size());
    arc_write_header(h, archive);
    archive.insert(archive.end(), p.data.begin(), p.data.end());
    arc_write_header(ArcHeader{}, archive);
    ArcMember m;
    m.header = h;
    m.comment = "comment";
    arc_write_comments("archive comment", {m}, archive);
    out.push_back(archive);
    // The same archive behind a banner, for the search for its start.
    std::vector<uint8_t> behind = {12, 'h', 'e', 'l', 'l', 'o', 0x1A, 0x1A};
    behind.insert(behind.end(), archive.begin() + 1, archive.end());
    out.push_back(behind);
  }
  // PAK's methods: the members of the real archives.
  for (const char* name : {"CRUSHED.PAK", "DISTILL.PAK"}) {
    std::ifstream file(std::string(PAK_FIXTURES) + "/" + name, std::ios::binary);
    std::vector<uint8_t> pak((std::istreambuf_iterator<char>(file)), {});
    ArcDirectory dir = arc_read_directory(pak);
    const ArcHeader& h = dir.members.at(0).header;
    std::vector<uint8_t> in = {h.type, static_cast<uint8_t>(h.length), static_cast<uint8_t>(h.length >> 8),
                               static_cast<uint8_t>(h.length >> 16), 0, static_cast<uint8_t>(h.crc),
                               static_cast<uint8_t>(h.crc >> 8)};
    in.insert(in.end(), pak.begin() + static_cast<long>(dir.members[0].offset), pak.begin() + static_cast<long>(dir.members[0].offset + h.size));
    out.push_back(in);
    in = {0};
    in.insert(in.end(), pak.begin(), pak.end());
    out.push_back(in);
  }
  return out;
}

struct Mutator {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state);
  }
  // One to four random edits of a copy of the seed (the target byte is kept).
  std::vector<uint8_t> mutate(std::vector<uint8_t> in, const std::vector<uint8_t>& other) {
    int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits && in.size() > 1; ++e) {
      size_t at = 1 + next() % (in.size() - 1);
      switch (next() % 7) {
        case 0: in[at] ^= static_cast<uint8_t>(1u << (next() % 8)); break;
        case 1: in[at] = static_cast<uint8_t>(next()); break;
        case 2: in.insert(in.begin() + static_cast<long>(at), static_cast<uint8_t>(next())); break;
        case 3: in.erase(in.begin() + static_cast<long>(at)); break;
        case 4: in.resize(at); break;
        case 5: {  // splice in a stretch of another seed
          size_t from = next() % other.size(), n = std::min<size_t>(next() % 64, other.size() - from);
          in.insert(in.begin() + static_cast<long>(at), other.begin() + static_cast<long>(from),
                    other.begin() + static_cast<long>(from + n));
          break;
        }
        case 6: {  // a 16-bit field set to an extreme
          uint16_t v = (next() & 1) ? 0xFFFF : static_cast<uint16_t>(0x8000 | next());
          if (at + 1 < in.size()) in[at] = static_cast<uint8_t>(v), in[at + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
      }
    }
    return in;
  }
};

TEST(ArcFuzz, ReaderAndDecodersSurviveMutations) {
  std::vector<std::vector<uint8_t>> corpus = seeds();
  for (const auto& s : corpus) LLVMFuzzerTestOneInput(s.data(), s.size());
  Mutator m;
  auto start = std::chrono::steady_clock::now();
  long runs = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(4) && runs < 200000) {
    const auto& seed = corpus[m.next() % corpus.size()];
    const auto& other = corpus[m.next() % corpus.size()];
    std::vector<uint8_t> input = m.mutate(seed, other);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
  }
  EXPECT_GT(runs, 100);
}

// Hand-made hostile members: a tree that loops, codes past the table, a huge length.
TEST(ArcFuzz, HostileMembersEndWithAnError) {
  struct Case { uint8_t type; std::vector<uint8_t> data; int error; };
  Case cases[] = {
      // node 0 points at itself for both bits: every bit walks back to the root
      {arc_squeezed, {1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}, arc_too_short},
      {arc_squeezed, {2, 0, 5, 0, 1, 0, 0xFE, 0xFF, 0xFE, 0xFF}, arc_bad_tree},   // node 5 of 2
      {arc_squeezed, {0x01, 0x02}, arc_bad_tree},                                  // 513 nodes
      {arc_squeezed, {3, 0, 1, 0}, arc_bad_data},                                  // table cut short
      {arc_crunched, {12, 0x41, 0xFE, 0x03}, arc_bad_code},                        // 'A', then code 511
      {arc_crunched, {13, 0x41, 0}, arc_bad_data},                                 // 13-bit method 8
      {arc_squashed, {0x00, 0x03}, arc_bad_code},                                  // first code 256
      {arc_crunched_5, {0xFF, 0xFF, 0xFF}, arc_bad_code},
  };
  for (const Case& c : cases) {
    ArcHeader h;
    h.type = c.type;
    h.length = 1000000;
    h.size = static_cast<uint32_t>(c.data.size());
    EXPECT_EQ(arc_expand(h, c.data, "", [](const uint8_t*, size_t) { return true; }), c.error) << int(c.type);
  }
}

}  // namespace
