// Members compressed in two passes over their source, piece by piece, come out byte
// for byte as the whole-data compression makes them, whatever the piece size (runs
// and flag bytes across piece ends included); a source that reads differently the
// second time or fails is told, never written as a member. Members expanded through a
// sliding window of their data give what the whole data gives.
#include "companions/arc/arc.h"
#include "tests/companions/arc_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Reads a byte vector in reads of at most `step` bytes.
ArcRead reader(const std::vector<uint8_t>& bytes, size_t* at, size_t step = 777) {
  *at = 0;
  return [&bytes, at, step](void* buffer, size_t size) -> long long {
    size_t n = std::min({size, step, bytes.size() - *at});
    if (n > 0) std::memcpy(buffer, bytes.data() + *at, n);
    *at += n;
    return static_cast<long long>(n);
  };
}

struct Streamed {
  int chose = arc_ok, coded = arc_ok;
  ArcStreamChoice choice;
  std::vector<uint8_t> data;
};

Streamed stream(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second, const std::string& password,
                size_t piece, unsigned workers) {
  Streamed s;
  size_t at = 0;
  s.chose = arc_stream_choose(reader(first, &at), workers, &s.choice, piece);
  if (s.chose != arc_ok) return s;
  s.coded = arc_stream_code(s.choice, reader(second, &at), password,
                            [&s](const uint8_t* b, size_t n) {
                              s.data.insert(s.data.end(), b, b + n);
                              return true;
                            },
                            piece);
  return s;
}

// Every sample, with pieces smaller than a run, of odd sizes and larger than the data,
// with and without a password, on one thread and two.
TEST(ArcStream, SameMembersAsTheWholeDataCompression) {
  std::vector<ArcSample> samples = arc_samples();
  std::vector<uint8_t> mixed = arc_text_bytes(200000);
  std::vector<uint8_t> noise = arc_random_bytes(150000, 9);
  mixed.insert(mixed.begin() + 5000, 3000, 0x90);
  mixed.insert(mixed.begin() + 90000, noise.begin(), noise.end());
  mixed.insert(mixed.end(), 1000, 'q');
  samples.push_back({"mixed", mixed});
  for (const ArcSample& sample : samples) {
    for (const char* password : {"", "Secret"}) {
      ArcPackedMember whole = arc_compress(sample.bytes, password);
      for (size_t piece : {size_t{300}, size_t{4099}, size_t{1} << 20}) {
        Streamed s = stream(sample.bytes, sample.bytes, password, piece, piece == 4099 ? 1 : 2);
        ASSERT_EQ(s.chose, arc_ok) << sample.name;
        EXPECT_EQ(s.coded, arc_ok) << sample.name << " piece " << piece;
        EXPECT_EQ(s.choice.type, whole.type) << sample.name << " piece " << piece;
        EXPECT_EQ(s.choice.crc, whole.crc) << sample.name;
        EXPECT_EQ(s.choice.length, sample.bytes.size()) << sample.name;
        EXPECT_EQ(s.choice.size, whole.data.size()) << sample.name << " piece " << piece;
        EXPECT_TRUE(s.data == whole.data) << sample.name << " piece " << piece << " password " << password;
      }
    }
  }
}

// With room to keep it, the first pass keeps the winning coding and the second only
// writes it, never reading the source again (a source read differently is then no
// matter); without the room, the second pass codes the source as before. Every number
// of helper threads shares the codings out its own way, with the same result.
TEST(ArcStream, KeptCodingIsWrittenWithoutReadingAgain) {
  std::vector<uint8_t> mixed = arc_text_bytes(300000);
  std::vector<uint8_t> noise = arc_random_bytes(20000, 4);
  mixed.insert(mixed.begin() + 70000, noise.begin(), noise.end());
  std::vector<uint8_t> other(mixed.size(), 'x');
  for (const char* password : {"", "Secret"}) {
    ArcPackedMember whole = arc_compress(mixed, password);
    ASSERT_TRUE(whole.type == arc_crunched || whole.type == arc_squashed);
    for (unsigned workers : {1u, 2u, 3u, 4u, 5u, 8u}) {
      for (size_t bound : {size_t{1} << 24, size_t{1000}}) {
        size_t at = 0;
        ArcStreamChoice choice;
        ASSERT_EQ(arc_stream_choose(reader(mixed, &at), workers, &choice, 4099, bound), arc_ok);
        EXPECT_EQ(choice.kept, bound > 1000) << workers;
        std::vector<uint8_t> data;
        int coded = arc_stream_code(choice, reader(other, &at), password, [&data](const uint8_t* b, size_t n) {
          data.insert(data.end(), b, b + n);
          return true;
        }, 4099);
        if (!choice.kept) {
          EXPECT_EQ(coded, arc_changed) << workers;
          continue;
        }
        EXPECT_EQ(coded, arc_ok) << workers;
        EXPECT_EQ(choice.type, whole.type) << workers;
        EXPECT_TRUE(data == whole.data) << workers << " password " << password;
      }
    }
  }
}

TEST(ArcStream, SourcesThatChangeOrFail) {
  std::vector<uint8_t> text = arc_text_bytes(50000);
  std::vector<uint8_t> changed = text;
  changed[30000] ^= 1;
  std::vector<uint8_t> shorter(text.begin(), text.end() - 10);
  EXPECT_EQ(stream(text, changed, "", 4096, 2).coded, arc_changed);
  EXPECT_EQ(stream(text, shorter, "", 4096, 2).coded, arc_changed);

  ArcStreamChoice choice;
  ArcRead failing = [](void*, size_t) -> long long { return -1; };
  EXPECT_EQ(arc_stream_choose(failing, 2, &choice, 4096), arc_read_failed);

  size_t at = 0;
  ASSERT_EQ(arc_stream_choose(reader(text, &at), 1, &choice, 4096), arc_ok);
  EXPECT_EQ(arc_stream_code(choice, reader(text, &at), "", [](const uint8_t*, size_t) { return false; }, 4096),
            arc_write_failed);
}

// Every method, old ones included, through windows smaller than a member and of odd
// sizes, with and without a password; a read that fails mid-way is told.
TEST(ArcStream, WindowedExpansionGivesTheWholeData) {
  std::vector<ArcSample> samples = arc_samples();
  for (const ArcSample& sample : samples) {
    for (const char* password : {"", "Key"}) {
      for (uint8_t type : {arc_stored, arc_packed, arc_squeezed, arc_crunched, arc_squashed}) {
        std::vector<uint8_t> data = arc_compress_method(type, sample.bytes);
        arc_garble(data, password);
        ArcHeader h;
        h.type = type;
        h.length = static_cast<uint32_t>(sample.bytes.size());
        h.crc = arc_crc(0, sample.bytes);
        for (size_t window : {arc_min_window, size_t{5000}, size_t{1} << 20}) {
          std::vector<uint8_t> back;
          ArcReadAt read_at = [&data](uint64_t offset, void* buffer, size_t n) -> long long {
            if (n > 0) std::memcpy(buffer, data.data() + offset, n);
            return static_cast<long long>(n);
          };
          int result = arc_expand_from(h, data.size(), read_at, password, [&back](const uint8_t* b, size_t n) {
            back.insert(back.end(), b, b + n);
            return true;
          }, window);
          EXPECT_EQ(result, arc_ok) << sample.name << " type " << int(type) << " window " << window;
          EXPECT_TRUE(back == sample.bytes) << sample.name << " type " << int(type) << " window " << window;
        }
      }
    }
  }
  std::vector<uint8_t> text = arc_text_bytes(100000);
  std::vector<uint8_t> data = arc_compress_method(arc_squashed, text);
  ArcHeader h;
  h.type = arc_squashed;
  h.length = static_cast<uint32_t>(text.size());
  h.crc = arc_crc(0, text);
  ArcReadAt failing = [&data](uint64_t offset, void* buffer, size_t n) -> long long {
    if (offset > 10000) return -1;
    std::memcpy(buffer, data.data() + offset, n);
    return static_cast<long long>(n);
  };
  EXPECT_EQ(arc_expand_from(h, data.size(), failing, "", [](const uint8_t*, size_t) { return true; }, 4096),
            arc_read_failed);
}

}  // namespace
