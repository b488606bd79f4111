// One member's data: expanding it by its method with the length and CRC checks, and
// password garbling.
#include "companions/arc/codec.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Runs the member's decoder on the input into an output stage set up for its method.
int expand_input(const ArcHeader& header, ExpandInput& in, const ArcWrite& write) {
  // One output stage per thread: a member of a few bytes must not pay for clearing it.
  static thread_local std::unique_ptr<Expander> stage(new Expander);
  Expander* out = stage.get();
  out->write = &write;
  out->limit = header.length;
  out->count = 0;
  out->crc = 0;
  out->repeat = false;
  out->last = 0;
  out->error = arc_ok;
  out->staged = 0;
  out->used = 0;
  uint8_t type = header.type;
  out->unpack = type == arc_packed || type == arc_squeezed || type == arc_crunched_6 ||
                type == arc_crunched_7 || type == arc_crunched || type == arc_crushed;
  out->flag_repeats = type == arc_crushed;
  switch (type) {
    case arc_stored_old:
    case arc_stored:
    case arc_packed: unstore(in, *out); break;
    case arc_squeezed: unsqueeze(in, *out); break;
    case arc_crunched_5:
    case arc_crunched_6:
    case arc_crunched_7: uncrunch_fixed(in, type, *out); break;
    case arc_crunched: uncrunch_dynamic(in, 12, true, *out); break;
    case arc_squashed: uncrunch_dynamic(in, 13, false, *out); break;
    case arc_crushed: uncrush(in, *out); break;
    case arc_distilled: undistill(in, *out); break;
    default: return arc_bad_type;
  }
  expand_flush(*out);
  if (out->error == expand_full) out->error = arc_ok;
  if (out->error != arc_ok) return out->error;
  if (out->count < out->limit) return arc_too_short;
  if (out->crc != header.crc) return arc_bad_crc;
  return arc_ok;
}

// A window onto member data read piece by piece.
struct Window {
  const ArcReadAt* read_at = nullptr;
  const std::string* password = nullptr;
  std::vector<uint8_t> bytes;
  uint64_t next = 0;     // offset of the first byte not yet read
  bool failed = false;
};

// Keeps the bytes from `from` on, then fills the window from the data.
void slide_window(ExpandInput& in, size_t from, size_t want) {
  Window& w = *static_cast<Window*>(in.source);
  size_t keep = in.size - from;
  if (w.bytes.size() < keep + want) w.bytes.resize(keep + want);
  if (keep > 0) std::memmove(w.bytes.data(), w.bytes.data() + from, keep);
  size_t n = static_cast<size_t>(std::min<uint64_t>(w.bytes.size() - keep, in.left));
  long long got = (*w.read_at)(w.next, w.bytes.data() + keep, n);
  if (got != static_cast<long long>(n)) {
    w.failed = true;
    n = 0;
    in.left = 0;
  }
  if (!w.password->empty()) arc_garble_at(std::span<uint8_t>(w.bytes.data() + keep, n), *w.password, w.next);
  w.next += n;
  in.left -= std::min<uint64_t>(in.left, n);
  in.data = w.bytes.data();
  in.size = keep + n;
}

}  // namespace

int arc_expand(const ArcHeader& header, std::span<const uint8_t> data,
               const std::string& password, const ArcWrite& write) {
  std::vector<uint8_t> plain;
  if (!password.empty()) {
    plain.assign(data.begin(), data.end());
    arc_garble(plain, password);
    data = plain;
  }
  ExpandInput in;
  in.data = data.data();
  in.size = data.size();
  return expand_input(header, in, write);
}

int arc_expand_from(const ArcHeader& header, uint64_t size, const ArcReadAt& read_at, const std::string& password,
                    const ArcWrite& write, size_t window) {
  // The window's room is kept for the thread's next member: a member of a few bytes
  // must not pay for making and clearing it.
  static thread_local std::vector<uint8_t> room;
  Window w;
  w.read_at = &read_at;
  w.password = &password;
  w.bytes.swap(room);
  w.bytes.resize(std::max<size_t>(window, arc_min_window));
  ExpandInput in;
  in.left = size;
  in.slide = slide_window;
  in.source = &w;
  in.data = w.bytes.data();
  if (size > 0) slide_window(in, 0, 1);
  int result = expand_input(header, in, write);
  w.bytes.swap(room);
  return w.failed ? arc_read_failed : result;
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
    case arc_crushed: return "crushed";
    case arc_distilled: return "distilled";
  }
  return "unknown";
}

// Whole per cent of the original saved, rounded down.
int arc_saving(uint32_t size, uint32_t length) {
  if (length == 0 || size >= length) return 0;
  return static_cast<int>((static_cast<uint64_t>(length - size) * 100) / length);
}
