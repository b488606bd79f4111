// Compressing members: every method written is tried and the smallest result kept,
// for one member, or for many side by side on worker threads.
//
// The trials, in the order they are preferred on equal size: stored, packed, squeezed,
// then the LZW codings, crunched (on the packed data) and squashed (on the original),
// each with both check gaps. Packing comes first for the methods built on it; the
// squeezed size follows from the byte counts alone, so its coding is done only when
// it wins. The two check gaps of a method share their coding until the string table
// first fills, then run side by side; an LZW coding gives up once it is larger than
// the best result so far: it could no longer win.
#include "companions/arc/codec.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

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

// Keeps an LZW coding's result unless it is larger than the best so far.
void offer_lzw(Member& m, int trial, LzwEncoder& e) {
  if (e.out.size() <= m.best_size.load()) offer(m, trial, e.out.size(), &e.out);
}

// A coding from `at` in the data to its end, unless it grows larger than the best
// result so far: it could no longer win.
constexpr size_t slice = 1 << 14;
void code_rest(Member& m, int trial, LzwEncoder& e, std::span<const uint8_t> data, size_t at) {
  for (; at < data.size(); at += slice) {
    lzw_feed(e, data.subspan(at, std::min(slice, data.size() - at)), false);
    if (e.out.size() > m.best_size.load()) return;
  }
  lzw_finish(e);
  offer_lzw(m, trial, e);
}

// The data an LZW trial codes; packing must have been tried first when it is packed.
std::span<const uint8_t> lzw_input(const Member& m, int trial) {
  return compress_trials[trial].packs ? std::span<const uint8_t>(m.packed) : m.original;
}

struct Batch;
// Gives the rest of a coding to a worker that has nothing to do; false when none is
// idle (or there are no workers).
bool hand_off(Batch* batch, size_t member, int trial, LzwEncoder& e, size_t at);

// The two LZW trials of one method (`first`, a trial of compress_trials, is the one
// with the first check gap). Both gaps code alike until the string table first fills,
// so one coding goes that far and is then copied; from there the two run side by side,
// until a worker is idle: then the copy goes to it. A coding stops once its output is
// larger than the best result so far: it could no longer win. Result the number of
// strings the table ended with when it never filled.
int try_lzw_pair(Member& m, int first, Batch* batch = nullptr, size_t member = 0) {
  const CompressTrial& t = compress_trials[first];
  std::span<const uint8_t> data = lzw_input(m, first);
  LzwEncoder a;
  lzw_start(a, t.max_bits, t.bits_byte, t.gap, data.size());
  size_t at = lzw_feed(a, data, true);
  if (!a.filled) {
    lzw_finish(a);
    offer_lzw(m, first, a);  // the other gap codes the same, and loses the tie
    return a.next_free;
  }
  LzwEncoder b = a;
  lzw_set_gap(b, compress_trials[first + 1].gap);
  bool a_alive = true, b_alive = true;
  while (at < data.size() && a_alive && b_alive) {
    if (hand_off(batch, member, first + 1, b, at)) {
      code_rest(m, first, a, data, at);
      return 1 << t.max_bits;
    }
    std::span<const uint8_t> part = data.subspan(at, std::min(slice, data.size() - at));
    lzw_feed_pair(a, b, part);
    at += part.size();
    size_t limit = m.best_size.load();
    if (a.out.size() > limit) a_alive = false;
    if (b.out.size() > limit) b_alive = false;
  }
  if (a_alive) code_rest(m, first, a, data, at);
  if (b_alive) code_rest(m, first + 1, b, data, at);
  return 1 << t.max_bits;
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
      result.type = compress_trials[m.best_trial].type;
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

// Every trial of a member, one after the other. Crunching codes as squashing does,
// with a width byte in front, as long as its input is the same and its table holds
// fewer than 4096 strings: when packing changed nothing and squashing never got that
// far, crunching would come out a byte longer, and is not tried.
void try_all(Member& m) {
  try_packing(m);
  int strings = try_lzw_pair(m, squashed_trial);
  if (strings < 4096 && std::ranges::equal(m.packed, m.original)) return;
  try_lzw_pair(m, crunched_trial);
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
  try_all(m);
  return finish(m, password);
}

namespace {

// The work of many members as tasks: short members go whole, up to `group_size` of
// them (or `group_bytes`) a task, so that a hand-off serves many; a longer one has
// its packing, its squashing (free to start at once) and its crunching (once packing
// is done) as tasks of their own.
constexpr size_t split_size = 1 << 15;
constexpr size_t group_size = 64;
constexpr size_t group_bytes = 1 << 16;
enum Work : int { whole_members, packing, squashing, crunching, continuing };
struct Task {
  size_t member = 0;
  Work work = whole_members;
  std::vector<size_t> group = {};  // whole_members: which
  int trial = 0;                   // continuing: the trial, its coding so far and
  std::shared_ptr<LzwEncoder> coding = nullptr;  // where in the data it stands
  size_t at = 0;
};

struct Batch {
  std::vector<std::unique_ptr<Member>> members;
  std::vector<size_t> gathering;  // short members not yet queued
  size_t gathered_bytes = 0;
  std::deque<Task> ready;   // tasks free to start, in the order to take them
  size_t unfinished = 0;    // tasks not yet done, ready or not
  bool loading = false;     // more members may come
  std::atomic<size_t> idle{0};  // workers waiting for a task
  std::mutex lock;
  std::condition_variable changed;
};

bool hand_off(Batch* b, size_t member, int trial, LzwEncoder& e, size_t at) {
  if (b == nullptr || b->idle.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard<std::mutex> hold(b->lock);
  if (b->idle == 0 || !b->ready.empty()) return false;
  Task task;
  task.member = member;
  task.work = continuing;
  task.trial = trial;
  task.coding = std::make_shared<LzwEncoder>(std::move(e));
  task.at = at;
  b->ready.push_front(std::move(task));
  ++b->unfinished;
  b->changed.notify_one();
  return true;
}

// Queues the short members gathered so far as one task (under the batch's lock).
void queue_group(Batch& b) {
  if (b.gathering.empty()) return;
  Task task;
  task.group = std::move(b.gathering);
  b.ready.push_back(std::move(task));
  ++b.unfinished;
  b.gathering.clear();
  b.gathered_bytes = 0;
}

// Queues a member's tasks (under the batch's lock); a short one joins the group being
// gathered, which goes once it is full.
void queue_member(Batch& b, size_t i) {
  size_t size = b.members[i]->original.size();
  if (size < split_size) {
    b.gathering.push_back(i);
    b.gathered_bytes += size;
    if (b.gathering.size() == group_size || b.gathered_bytes >= group_bytes) queue_group(b);
    return;
  }
  b.ready.push_back({i, packing});
  b.ready.push_back({i, squashing});
  b.unfinished += 3;
}

// Takes the first ready task until every task is done; a finished packing makes its
// member's crunching ready, first in line.
void work(Batch& b) {
  std::unique_lock<std::mutex> hold(b.lock);
  for (;;) {
    if (b.unfinished == 0 && !b.loading) return;
    if (b.ready.empty()) {
      ++b.idle;
      b.changed.wait(hold);
      --b.idle;
      continue;
    }
    Task task = std::move(b.ready.front());
    b.ready.pop_front();
    hold.unlock();
    Member& m = *b.members[task.work == whole_members ? 0 : task.member];
    switch (task.work) {
      case whole_members:
        for (size_t i : task.group) try_all(*b.members[i]);
        break;
      case packing: try_packing(m); break;
      case squashing: try_lzw_pair(m, squashed_trial, &b, task.member); break;
      case crunching: try_lzw_pair(m, crunched_trial, &b, task.member); break;
      case continuing: code_rest(m, task.trial, *task.coding, lzw_input(m, task.trial), task.at); break;
    }
    task.coding.reset();
    hold.lock();
    --b.unfinished;
    if (task.work == packing) b.ready.push_front({task.member, crunching});  // this worker's next
    if (b.unfinished == 0 && !b.loading) b.changed.notify_all();  // every worker is done
  }
}

}  // namespace

// The longest members first, and for each its packing before its LZW trials, so that
// the last tasks are the short ones and every worker stays busy to the end.
std::vector<ArcPackedMember> arc_compress_all(const std::vector<std::span<const uint8_t>>& originals,
                                              const std::string& password, unsigned workers) {
  std::vector<uint64_t> sizes;
  for (const auto& o : originals) sizes.push_back(o.size());
  std::vector<ArcPackedMember> results;
  arc_compress_loaded(sizes, [&](size_t i, std::span<const uint8_t>* data) {
    *data = originals[i];
    return true;
  }, password, workers, &results);
  return results;
}

// The workers start at once and take each member's tasks as soon as it is loaded.
bool arc_compress_loaded(const std::vector<uint64_t>& sizes, const ArcLoad& load, const std::string& password,
                         unsigned workers, std::vector<ArcPackedMember>* results) {
  Batch b;
  std::vector<size_t> order(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    b.members.push_back(std::make_unique<Member>());
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return sizes[x] > sizes[y]; });
  b.loading = true;
  std::vector<std::thread> threads;
  size_t tasks = 0;
  for (uint64_t size : sizes) tasks += size < split_size ? 1 : 3;  // at most
  size_t useful = std::min<size_t>(workers, tasks);
  for (size_t t = 1; t < useful; ++t) threads.emplace_back(work, std::ref(b));
  bool loaded = true;
  for (size_t i : order) {
    std::span<const uint8_t> data;
    if (!load(i, &data)) {
      loaded = false;
      break;
    }
    start(*b.members[i], data);
    std::lock_guard<std::mutex> hold(b.lock);
    size_t before = b.ready.size();
    queue_member(b, i);
    for (size_t n = before; n < b.ready.size(); ++n) b.changed.notify_one();  // a worker a task
  }
  {
    std::lock_guard<std::mutex> hold(b.lock);
    queue_group(b);
    b.loading = false;
    b.changed.notify_all();
  }
  work(b);
  for (std::thread& t : threads) t.join();
  results->clear();
  if (!loaded) return false;
  for (auto& m : b.members) results->push_back(finish(*m, password));
  return true;
}
