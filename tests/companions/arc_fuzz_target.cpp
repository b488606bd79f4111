// Fuzz target for the ARC reader and every decoder, in libFuzzer's form: built with
// clang's -fsanitize=fuzzer it fuzzes on its own; the tests drive it with a small
// deterministic mutator (arc_fuzz_test.cpp).
//
// Input: the first byte picks the target: 0 the directory walk of an archive (with
// the search for its start and past damage), 1 to 11 the decoder of that method, 12
// the search for an archive's start on its own; for a decoder the next 4 bytes give the header's length
// (kept under 1 MB so that a run stays small), the next 2 its CRC, the rest is the
// member data, garbled with a password when the length's top bit is set. Each member
// is decoded whole and through a small sliding window, which must agree.
#include "companions/arc/arc.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t target = data[0] % 13;
  std::span<const uint8_t> rest(data + 1, size - 1);
  if (target == 0) {
    ArcDirectory dir = arc_read_directory(rest);
    for (const ArcMember& m : dir.members)
      if (m.offset + m.header.size > rest.size()) __builtin_trap();  // the walk promised this
    uint64_t passed = dir.start;
    for (const ArcDamage& d : dir.damage) passed += d.skipped;
    if (passed > rest.size()) __builtin_trap();
    return 0;
  }
  if (target == 12) {
    ArcReadAt read_at = [rest](uint64_t offset, void* buffer, size_t n) -> long long {
      if (offset > rest.size()) __builtin_trap();  // reads stay inside the file
      n = std::min<size_t>(n, rest.size() - static_cast<size_t>(offset));
      if (n > 0) std::memcpy(buffer, rest.data() + offset, n);
      return static_cast<long long>(n);
    };
    uint64_t start = 0;
    if (arc_find_start(read_at, rest.size(), &start) &&
        (start >= rest.size() || !arc_plausible_header(rest.subspan(static_cast<size_t>(start)).first(
                                                           std::min<size_t>(29, rest.size() - static_cast<size_t>(start))),
                                                       rest.size() - start)))
      __builtin_trap();  // a start is a header that makes sense
    return 0;
  }
  if (rest.size() < 6) return 0;
  ArcHeader h;
  h.type = target;
  uint32_t length;
  std::memcpy(&length, rest.data(), 4);
  std::string password = (length & 0x80000000u) ? "key" : "";
  h.length = length & 0xFFFFF;
  h.crc = static_cast<uint16_t>(rest[4] | rest[5] << 8);
  std::span<const uint8_t> member = rest.subspan(6);
  h.size = static_cast<uint32_t>(member.size());
  uint64_t total = 0;
  std::vector<uint8_t> whole, windowed;
  int result = arc_expand(h, member, password, [&](const uint8_t* b, size_t n) {
    total += n;
    if (total > h.length) __builtin_trap();  // never more than the header's length
    whole.insert(whole.end(), b, b + n);
    return true;
  });
  // Read through the smallest window, the data decodes to the same bytes and result.
  ArcReadAt read_at = [member](uint64_t offset, void* buffer, size_t n) -> long long {
    if (n > 0) std::memcpy(buffer, member.data() + offset, n);
    return static_cast<long long>(n);
  };
  int windowed_result = arc_expand_from(h, member.size(), read_at, password, [&](const uint8_t* b, size_t n) {
    windowed.insert(windowed.end(), b, b + n);
    return true;
  }, arc_min_window);
  if (windowed_result != result || windowed != whole) __builtin_trap();
  return 0;
}
