// Methods 5, 6 and 7 (fixed 12-bit crunching) are only read. An encoder kept here
// makes such members; our decoder must give the data back, and so must arc and
// nomarch, which shows the encoder (and so the decoder) speaks the real format.
#include "companions/arc/arc.h"
#include "tests/companions/arc_peers.h"
#include "tests/companions/arc_samples.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>

namespace {

// The string table of the old crunching: entries placed by hashing (predecessor, byte).
struct OldTable {
  bool used[4096] = {};
  uint16_t next[4096] = {};
  std::map<uint32_t, int> code_of;  // predecessor << 8 | byte -> code
  int count = 0;
  bool fast = false;

  int slot(uint16_t predecessor, uint8_t byte) const {
    uint16_t sum = static_cast<uint16_t>(predecessor + byte);
    if (fast) return static_cast<int>((sum * 15073u) & 0xFFF);
    uint32_t local = static_cast<uint16_t>(sum | 0x0800);
    return static_cast<int>(((local * local) >> 6) & 0xFFF);
  }
  void add(uint16_t predecessor, uint8_t byte) {
    int s = slot(predecessor, byte);
    if (used[s]) {
      while (next[s]) s = next[s];
      int free_slot = (s + 101) & 0xFFF;
      while (used[free_slot]) free_slot = (free_slot + 1) & 0xFFF;
      next[s] = static_cast<uint16_t>(free_slot);
      s = free_slot;
    }
    used[s] = true;
    code_of[static_cast<uint32_t>(predecessor) << 8 | byte] = s;
    ++count;
  }
};

// Greedy LZW with the hashed table; codes written 12 bits each, high bits first.
std::vector<uint8_t> old_crunch(const std::vector<uint8_t>& data, bool fast) {
  OldTable t;
  t.fast = fast;
  for (int b = 0; b < 256; ++b) t.add(0xFFFF, static_cast<uint8_t>(b));
  std::vector<int> codes;
  if (data.empty()) return {};
  int ent = t.code_of[0xFFFF00u | data[0]];
  for (size_t i = 1; i < data.size(); ++i) {
    auto it = t.code_of.find(static_cast<uint32_t>(ent) << 8 | data[i]);
    if (it != t.code_of.end()) {
      ent = it->second;
      continue;
    }
    codes.push_back(ent);
    if (t.count < 4096) t.add(static_cast<uint16_t>(ent), data[i]);
    ent = t.code_of[0xFFFF00u | data[i]];
  }
  codes.push_back(ent);
  std::vector<uint8_t> out;
  for (size_t i = 0; i < codes.size(); i += 2) {
    int a = codes[i];
    if (i + 1 < codes.size()) {
      int b = codes[i + 1];
      out.insert(out.end(), {static_cast<uint8_t>(a >> 4), static_cast<uint8_t>((a & 0xF) << 4 | b >> 8),
                             static_cast<uint8_t>(b)});
    } else {
      out.insert(out.end(), {static_cast<uint8_t>(a >> 4), static_cast<uint8_t>((a & 0xF) << 4)});
    }
  }
  return out;
}

// The member data for method 5, 6 or 7.
std::vector<uint8_t> old_member(uint8_t type, const std::vector<uint8_t>& original) {
  if (type == arc_crunched_5) return old_crunch(original, false);
  return old_crunch(arc_compress_method(arc_packed, original), type == arc_crunched_7);
}

// Samples worth crunching, and short enough for a quick test.
std::vector<ArcSample> old_samples() {
  std::vector<ArcSample> s;
  for (ArcSample& sample : arc_samples())
    if (sample.bytes.size() <= 300000) s.push_back(sample);
  return s;
}

TEST(ArcOldMethods, OurDecoderReadsThem) {
  for (const ArcSample& sample : old_samples()) {
    for (uint8_t type : {arc_crunched_5, arc_crunched_6, arc_crunched_7}) {
      std::vector<uint8_t> data = old_member(type, sample.bytes);
      ArcHeader h;
      h.type = type;
      h.size = static_cast<uint32_t>(data.size());
      h.length = static_cast<uint32_t>(sample.bytes.size());
      h.crc = arc_crc(0, sample.bytes);
      std::vector<uint8_t> back;
      ASSERT_EQ(arc_expand(h, data, "", [&](const uint8_t* b, size_t n) { back.insert(back.end(), b, b + n); return true; }),
                arc_ok) << sample.name << " method " << int(type);
      EXPECT_EQ(back, sample.bytes) << sample.name << " method " << int(type);
    }
  }
}

// Member names as arc and nomarch write and match them on Linux.
std::string lower(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// One archive holding every sample in the three old methods.
std::vector<uint8_t> old_archive(std::vector<std::pair<std::string, const ArcSample*>>* names) {
  std::vector<uint8_t> out;
  std::vector<ArcSample> samples = old_samples();
  static std::vector<ArcSample> kept;
  kept = samples;
  int n = 0;
  for (const ArcSample& sample : kept) {
    if (sample.bytes.empty()) continue;  // ARC never crunched an empty file; arc misreads one
    for (uint8_t type : {arc_crunched_5, arc_crunched_6, arc_crunched_7}) {
      ArcHeader h;
      h.type = type;
      std::string name = "S" + std::to_string(n++) + ".M" + std::to_string(type);
      arc_set_name(h, name.c_str());
      std::vector<uint8_t> data = old_member(type, sample.bytes);
      h.size = static_cast<uint32_t>(data.size());
      h.length = static_cast<uint32_t>(sample.bytes.size());
      h.crc = arc_crc(0, sample.bytes);
      h.date = 0x1021;
      arc_write_header(h, out);
      out.insert(out.end(), data.begin(), data.end());
      names->push_back({name, &sample});
    }
  }
  arc_write_header(ArcHeader{}, out);
  return out;
}

TEST(ArcOldMethods, ArcReadsThem) {
  if (!arc_have("arc")) GTEST_SKIP() << "arc is not installed";
  ArcScratch scratch;
  std::vector<std::pair<std::string, const ArcSample*>> names;
  arc_spit(scratch / "OLD.ARC", old_archive(&names));
  EXPECT_EQ(arc_run(scratch.in() + "arc t OLD.ARC > test.txt 2>&1"), 0)
      << std::string(reinterpret_cast<const char*>(arc_slurp(scratch / "test.txt").data()), arc_slurp(scratch / "test.txt").size());
  ASSERT_EQ(arc_run(scratch.in() + "mkdir x && cd x && arc x ../OLD.ARC > /dev/null 2>&1"), 0);
  for (auto& [name, sample] : names) EXPECT_EQ(arc_slurp(scratch / "x" / name), sample->bytes) << name;
}

TEST(ArcOldMethods, NomarchReadsThem) {
  if (!arc_have("nomarch")) GTEST_SKIP() << "nomarch is not installed";
  ArcScratch scratch;
  std::vector<std::pair<std::string, const ArcSample*>> names;
  arc_spit(scratch / "OLD.ARC", old_archive(&names));
  for (auto& [name, sample] : names) {
    if (name.back() == '7') continue;  // nomarch does not know method 7
    // nomarch matches the lower-case form of the names
    ASSERT_EQ(arc_run(scratch.in() + "nomarch -p OLD.ARC " + lower(name) + " > out.bin 2>err.txt"), 0) << name;
    EXPECT_EQ(arc_slurp(scratch / "out.bin"), sample->bytes) << name;
    EXPECT_TRUE(arc_slurp(scratch / "err.txt").empty()) << name;
  }
}

}  // namespace
