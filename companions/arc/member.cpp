// One member's data: expanding it by its method with the length and CRC checks, and
// password garbling.
#include "companions/arc/codec.h"

#include <algorithm>
#include <memory>

// Runs the member's decoder into an output stage set up for its method.
int arc_expand(const ArcHeader& header, std::span<const uint8_t> data,
               const std::string& password, const ArcWrite& write) {
  std::vector<uint8_t> plain;
  if (!password.empty()) {
    plain.assign(data.begin(), data.end());
    arc_garble(plain, password);
    data = plain;
  }
  auto out = std::make_unique<Expander>();
  out->write = &write;
  out->limit = header.length;
  uint8_t type = header.type;
  out->unpack = type == arc_packed || type == arc_squeezed || type == arc_crunched_6 ||
                type == arc_crunched_7 || type == arc_crunched;
  switch (type) {
    case arc_stored_old:
    case arc_stored:
    case arc_packed: unstore(data, *out); break;
    case arc_squeezed: unsqueeze(data, *out); break;
    case arc_crunched_5:
    case arc_crunched_6:
    case arc_crunched_7: uncrunch_fixed(data, type, *out); break;
    case arc_crunched: uncrunch_dynamic(data, 12, true, *out); break;
    case arc_squashed: uncrunch_dynamic(data, 13, false, *out); break;
    default: return arc_bad_type;
  }
  expand_flush(*out);
  if (out->error == expand_full) out->error = arc_ok;
  if (out->error != arc_ok) return out->error;
  if (out->count < out->limit) return arc_too_short;
  if (out->crc != header.crc) return arc_bad_crc;
  return arc_ok;
}

// Each byte XOR the next password byte, the password starting over at its end. ARC
// programs take the password in upper case, so letters are folded first.
void arc_garble(std::span<uint8_t> bytes, const std::string& password) { arc_garble_at(bytes, password, 0); }

void arc_garble_at(std::span<uint8_t> bytes, const std::string& password, uint64_t position) {
  if (password.empty()) return;
  std::string key = password;
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  size_t k = static_cast<size_t>(position % key.size());
  for (uint8_t& b : bytes) {
    b ^= static_cast<uint8_t>(key[k]);
    if (++k == key.size()) k = 0;
  }
}

// The names pkarc and pkxarc print for the methods.
const char* arc_method_name(uint8_t type) {
  switch (type) {
    case arc_stored_old:
    case arc_stored: return "stored";
    case arc_packed: return "packed";
    case arc_squeezed: return "squeezed";
    case arc_crunched_5:
    case arc_crunched_6:
    case arc_crunched_7:
    case arc_crunched: return "crunched";
    case arc_squashed: return "squashed";
  }
  return "unknown";
}

// Whole per cent of the original saved, rounded down.
int arc_saving(uint32_t size, uint32_t length) {
  if (length == 0 || size >= length) return 0;
  return static_cast<int>((static_cast<uint64_t>(length - size) * 100) / length);
}
