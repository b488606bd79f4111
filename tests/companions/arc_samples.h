// Sample data for the ARC tests: the kinds of input every method must survive.
#pragma once

#include "companions/arc/arc.h"

#include <cstdio>
#include <string>
#include <vector>

struct ArcSample {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Deterministic bytes: a small linear congruential generator.
inline std::vector<uint8_t> arc_random_bytes(size_t n, uint32_t seed, int alphabet = 256) {
  std::vector<uint8_t> out(n);
  for (uint8_t& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>((seed >> 16) % static_cast<uint32_t>(alphabet));
  }
  return out;
}

// Text with a vocabulary and line structure, as a document would have.
inline std::vector<uint8_t> arc_text_bytes(size_t n) {
  static const char* words[] = {"the", "archive", "member", "header", "is", "read", "by", "shell",
                                "and", "a", "window", "shows", "each", "name", "with", "its", "size",
                                "date", "of", "compression", "method", "DOS", "file", "list"};
  std::vector<uint8_t> out;
  uint32_t seed = 7;
  while (out.size() < n) {
    seed = seed * 1103515245u + 12345u;
    const char* w = words[(seed >> 16) % (sizeof words / sizeof *words)];
    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
    out.push_back(((seed >> 8) % 11) == 0 ? '\n' : ' ');
  }
  out.resize(n);
  return out;
}

// Empty, one byte, all the same, runs of the 0x90 flag, text, random and numbers.
inline std::vector<ArcSample> arc_samples() {
  std::vector<ArcSample> s;
  s.push_back({"empty", {}});
  s.push_back({"one byte", {'x'}});
  s.push_back({"one flag byte", {0x90}});
  s.push_back({"all same", std::vector<uint8_t>(70000, 'z')});
  std::vector<uint8_t> flags(3000, 0x90);
  flags.insert(flags.end(), 500, 'q');
  s.push_back({"flag runs", flags});
  s.push_back({"text", arc_text_bytes(300000)});
  s.push_back({"random", arc_random_bytes(20000, 1)});
  s.push_back({"few values", arc_random_bytes(200000, 2, 3)});
  std::string numbers;
  for (int i = 0; i < 30000; ++i) numbers += std::to_string(i) + "\n";
  s.push_back({"numbers", std::vector<uint8_t>(numbers.begin(), numbers.end())});
  return s;
}

// Random data whose lengths lie around the points where LZW codes grow wider (after
// about 255, 767, 1791, 3839 codes) and where the 12- and 13-bit tables fill.
inline std::vector<ArcSample> arc_width_samples() {
  std::vector<ArcSample> s;
  for (size_t centre : {255u, 767u, 1791u, 3839u, 7935u})
    for (size_t n = centre - 12; n <= centre + 40; n += 4)
      s.push_back({"random " + std::to_string(n), arc_random_bytes(n, static_cast<uint32_t>(n))});
  return s;
}

// Sets a header's name (at most 12 characters).
inline void arc_set_name(ArcHeader& h, const char* name) { std::snprintf(h.name, sizeof h.name, "%s", name); }

// An archive of stored members, each with its CRC (`crc` of 0 takes the right one; give
// another to damage it) and comment, and an archive comment: names and texts exactly as
// given, whatever bytes they hold.
struct ArcStoredMember {
  std::string name;
  std::string bytes;
  std::string comment = "";
  uint16_t crc = 0;
};
inline std::vector<uint8_t> arc_stored_archive(const std::vector<ArcStoredMember>& members,
                                               const std::string& archive_comment = "") {
  std::vector<uint8_t> out;
  std::vector<ArcMember> commented;
  for (const ArcStoredMember& m : members) {
    std::vector<uint8_t> data(m.bytes.begin(), m.bytes.end());
    ArcMember member;
    member.header.type = arc_stored;
    arc_set_name(member.header, m.name.c_str());
    member.header.size = member.header.length = static_cast<uint32_t>(data.size());
    member.header.crc = m.crc != 0 ? m.crc : arc_crc(0, data);
    member.comment = m.comment;
    arc_write_header(member.header, out);
    out.insert(out.end(), data.begin(), data.end());
    commented.push_back(member);
  }
  arc_write_header(ArcHeader{}, out);
  arc_write_comments(archive_comment, commented, out);
  return out;
}
