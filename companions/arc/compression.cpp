// Compressing members: every method written is tried and the smallest result kept,
// for one member, or for many side by side on worker threads.
//
// The trials, in the order they are preferred on equal size: stored, packed, squeezed,
// then the LZW codings, crunched (on the packed data) and squashed (on the original),
// each with both check gaps. Packing comes first for the methods built on it; the
// squeezed size follows from the byte counts alone, so its coding is done only when
// it wins. An LZW coding gives up once it is larger than the best result known when
// it started: it could no longer win.
#include "companions/arc/codec.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

enum Trial : int { stored_trial, packed_trial, squeezed_trial, first_lzw_trial, trial_count = first_lzw_trial + 4 };

// An LZW trial: crunched or squashed, with the first or second check gap.
struct LzwTrial {
  uint8_t type;
  int max_bits;
  bool bits_byte;
  bool packs;
  size_t gap;
};
constexpr LzwTrial lzw_trials[] = {
    {arc_crunched, 12, true, true, crunch_gaps[0]},
    {arc_crunched, 12, true, true, crunch_gaps[1]},
    {arc_squashed, 13, false, false, crunch_gaps[0]},
    {arc_squashed, 13, false, false, crunch_gaps[1]},
};

// One member on its way into the archive: what the trials so far have found.
struct Member {
  std::span<const uint8_t> original;
  uint16_t crc = 0;
  std::vector<uint8_t> packed;
  SqueezeCode squeeze;
  std::mutex lock;                  // over the best trial, when trials run side by side
  std::atomic<size_t> best_size;    // the size of the best trial so far
  int best_trial = stored_trial;
  std::vector<uint8_t> best_data;   // an LZW trial's result, when one is best
};

// Keeps a trial's result when it is smaller than the best so far, or as small and
// earlier in the order.
void offer(Member& m, int trial, size_t size, std::vector<uint8_t>* data) {
  std::lock_guard<std::mutex> hold(m.lock);
  size_t best = m.best_size.load();
  if (size > best || (size == best && trial > m.best_trial)) return;
  m.best_size = size;
  m.best_trial = trial;
  if (data) m.best_data = std::move(*data);
  else m.best_data = {};
}

// A member whose best so far is to store it as it is.
void start(Member& m, std::span<const uint8_t> original) {
  m.original = original;
  m.best_size = original.size();
  m.best_trial = stored_trial;
}

// Packing, and the squeezed size that follows from it; the CRC on the way.
void try_packing(Member& m) {
  m.crc = arc_crc(0, m.original);
  m.packed = pack(m.original);
  m.squeeze = squeeze_code(m.packed);
  offer(m, packed_trial, m.packed.size(), nullptr);
  offer(m, squeezed_trial, m.squeeze.size, nullptr);
}

// One LZW trial; packing must have been tried first when it codes the packed data.
void try_lzw(Member& m, int which) {
  const LzwTrial& t = lzw_trials[which];
  size_t limit = m.best_size.load();
  std::vector<uint8_t> out = crunch_dynamic(t.packs ? std::span<const uint8_t>(m.packed) : m.original, t.max_bits,
                                            t.bits_byte, limit, t.gap);
  if (out.size() <= limit) offer(m, first_lzw_trial + which, out.size(), &out);
}

// The best trial's data, garbled when there is a password.
ArcPackedMember finish(Member& m, const std::string& password) {
  ArcPackedMember result;
  result.crc = m.crc;
  switch (m.best_trial) {
    case stored_trial:
      result.type = arc_stored;
      result.data.assign(m.original.begin(), m.original.end());
      break;
    case packed_trial:
      result.type = arc_packed;
      result.data = std::move(m.packed);
      break;
    case squeezed_trial:
      result.type = arc_squeezed;
      result.data = squeeze(m.packed, m.squeeze);
      break;
    default:
      result.type = lzw_trials[m.best_trial - first_lzw_trial].type;
      result.data = std::move(m.best_data);
  }
  arc_garble(result.data, password);
  return result;
}

// The smaller of the LZW codings with each check gap.
std::vector<uint8_t> best_lzw(std::span<const uint8_t> data, int max_bits, bool bits_byte) {
  std::vector<uint8_t> best;
  for (size_t gap : crunch_gaps) {
    std::vector<uint8_t> out = crunch_dynamic(data, max_bits, bits_byte, best.empty() ? SIZE_MAX : best.size(), gap);
    if (best.empty() || out.size() < best.size()) best = std::move(out);
  }
  return best;
}

}  // namespace

// One method alone; the packing step is part of the methods that pack.
std::vector<uint8_t> arc_compress_method(uint8_t type, std::span<const uint8_t> original) {
  switch (type) {
    case arc_packed: return pack(original);
    case arc_squeezed: {
      std::vector<uint8_t> packed = pack(original);
      return squeeze(packed, squeeze_code(packed));
    }
    case arc_crunched: return best_lzw(pack(original), 12, true);
    case arc_squashed: return best_lzw(original, 13, false);
    default: return std::vector<uint8_t>(original.begin(), original.end());
  }
}

// Every trial in turn.
ArcPackedMember arc_compress(std::span<const uint8_t> original, const std::string& password) {
  Member m;
  start(m, original);
  try_packing(m);
  for (int which = 0; which < trial_count - first_lzw_trial; ++which) try_lzw(m, which);
  return finish(m, password);
}

namespace {

// The work of many members as tasks: per member the packing, then the four LZW trials,
// the squashing ones free to start at once, the crunching ones once packing is done.
struct Task {
  size_t member;
  int which;  // -1 packing, else the LZW trial
};

struct Batch {
  std::vector<std::unique_ptr<Member>> members;
  std::vector<bool> packed;   // packing done, per member
  std::vector<Task> tasks;    // not yet started, in the order to take them
  std::mutex lock;
  std::condition_variable changed;
};

// A task whose member is ready for it.
bool ready(const Batch& b, const Task& t) { return t.which < 0 || !lzw_trials[t.which].packs || b.packed[t.member]; }

// Takes the first ready task until none is left.
void work(Batch& b) {
  std::unique_lock<std::mutex> hold(b.lock);
  for (;;) {
    if (b.tasks.empty()) return;
    auto it = std::find_if(b.tasks.begin(), b.tasks.end(), [&](const Task& t) { return ready(b, t); });
    if (it == b.tasks.end()) {
      b.changed.wait(hold);
      continue;
    }
    Task task = *it;
    b.tasks.erase(it);
    hold.unlock();
    Member& m = *b.members[task.member];
    if (task.which < 0) try_packing(m);
    else try_lzw(m, task.which);
    hold.lock();
    if (task.which < 0) {
      b.packed[task.member] = true;
      b.changed.notify_all();
    }
  }
}

}  // namespace

// The longest members first, and for each its packing before its LZW trials, so that
// the last tasks are the short ones and every worker stays busy to the end.
std::vector<ArcPackedMember> arc_compress_all(const std::vector<std::span<const uint8_t>>& originals,
                                              const std::string& password, unsigned workers) {
  Batch b;
  b.packed.assign(originals.size(), false);
  std::vector<size_t> order(originals.size());
  for (size_t i = 0; i < originals.size(); ++i) {
    b.members.push_back(std::make_unique<Member>());
    start(*b.members[i], originals[i]);
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return originals[x].size() > originals[y].size(); });
  for (size_t i : order) {
    b.tasks.push_back({i, -1});
    for (int which : {2, 3, 0, 1}) b.tasks.push_back({i, which});  // squashing needs no packing
  }
  std::vector<std::thread> threads;
  size_t useful = std::min<size_t>(workers, b.tasks.size());
  for (size_t t = 1; t < useful; ++t) threads.emplace_back(work, std::ref(b));
  work(b);
  for (std::thread& t : threads) t.join();
  std::vector<ArcPackedMember> results;
  for (auto& m : b.members) results.push_back(finish(*m, password));
  return results;
}
