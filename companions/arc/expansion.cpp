// Expanding members side by side on worker threads, handed back in archive order.
//
// Each member is a job. Workers take jobs in the order they were handed in, so the
// oldest job not yet taken is always running or done: the caller never waits on a job
// that no worker will reach. A worker gathers its output into blocks of `block_size`
// and waits once its job holds `max_blocks` that the caller has not taken yet.
#include "companions/arc/arc.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr size_t block_size = 1 << 18;
constexpr size_t max_blocks = 4;

struct Job {
  ArcHeader header;
  std::vector<uint8_t> data;
  int read_error = arc_ok;
  std::atomic<bool> dropped{false};      // the caller wants no more of it
  std::vector<uint8_t> gathering;        // the worker's block being filled
  // Under the expansion's lock; `changed` tells of every change to them.
  std::deque<std::vector<uint8_t>> blocks;  // output not yet taken
  bool done = false;
  int result = arc_ok;
  std::condition_variable changed;
};

}  // namespace

struct ArcExpansion {
  std::string password;
  bool keep_output = true;
  std::mutex lock;
  std::condition_variable work_waits;        // a job was handed in, or the end came
  std::deque<std::shared_ptr<Job>> waiting;  // handed in, not started
  std::deque<std::shared_ptr<Job>> jobs;     // handed in, not taken
  bool stopping = false;
  std::vector<std::thread> workers;
};

namespace {

// Queues the gathered block, waiting while the job holds enough. False once the caller
// has dropped the job.
bool queue_block(ArcExpansion& e, Job& job) {
  std::unique_lock<std::mutex> hold(e.lock);
  job.changed.wait(hold, [&] { return job.blocks.size() < max_blocks || job.dropped; });
  if (job.dropped) return false;
  job.blocks.push_back(std::move(job.gathering));
  job.gathering = {};
  job.changed.notify_all();
  return true;
}

// Where a worker's expanded bytes go. False once the caller has dropped the job, which
// stops the expansion.
bool gather_output(ArcExpansion& e, Job& job, const uint8_t* bytes, size_t size) {
  if (job.dropped) return false;
  if (!e.keep_output) return true;
  if (job.gathering.empty()) job.gathering.reserve(block_size);
  job.gathering.insert(job.gathering.end(), bytes, bytes + size);
  return job.gathering.size() < block_size || queue_block(e, job);
}

// A worker: takes the next job that waits, expands it, marks it done.
void work(ArcExpansion& e) {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> hold(e.lock);
      e.work_waits.wait(hold, [&] { return e.stopping || !e.waiting.empty(); });
      if (e.waiting.empty()) return;
      job = e.waiting.front();
      e.waiting.pop_front();
    }
    int result = job->read_error;
    if (job->dropped) result = arc_write_failed;
    if (result == arc_ok)
      result = arc_expand(job->header, job->data, e.password,
                          [&](const uint8_t* bytes, size_t size) { return gather_output(e, *job, bytes, size); });
    if (!job->gathering.empty() && !queue_block(e, *job) && result == arc_ok) result = arc_write_failed;
    std::lock_guard<std::mutex> hold(e.lock);
    job->data = {};
    job->result = result;
    job->done = true;
    job->changed.notify_all();
  }
}

// Marks the job dropped; its blocks are freed and its worker stops.
void drop(Job& job) {
  job.dropped = true;
  job.blocks.clear();
  job.changed.notify_all();
}

}  // namespace

ArcExpansion* arc_expansion_start(unsigned workers, const std::string& password, bool keep_output) {
  auto* e = new ArcExpansion;
  e->password = password;
  e->keep_output = keep_output;
  for (unsigned i = 0; i < std::max(1u, workers); ++i) e->workers.emplace_back(work, std::ref(*e));
  return e;
}

void arc_expansion_add(ArcExpansion* e, const ArcHeader& header, std::vector<uint8_t> data, int read_error) {
  auto job = std::make_shared<Job>();
  job->header = header;
  job->data = std::move(data);
  job->read_error = read_error;
  std::lock_guard<std::mutex> hold(e->lock);
  e->jobs.push_back(job);
  e->waiting.push_back(job);
  e->work_waits.notify_one();
}

// Writes the job's blocks as they come until it is done. When a write fails the job
// is dropped, and the result is the failed write.
int arc_expansion_take(ArcExpansion* e, const ArcWrite& write) {
  std::unique_lock<std::mutex> hold(e->lock);
  std::shared_ptr<Job> job = e->jobs.front();
  e->jobs.pop_front();
  for (;;) {
    job->changed.wait(hold, [&] { return !job->blocks.empty() || job->done; });
    if (job->blocks.empty()) return job->result;
    std::vector<uint8_t> block = std::move(job->blocks.front());
    job->blocks.pop_front();
    job->changed.notify_all();
    hold.unlock();
    bool written = write(block.data(), block.size());
    hold.lock();
    if (!written) {
      drop(*job);
      return arc_write_failed;
    }
  }
}

void arc_expansion_skip(ArcExpansion* e) {
  std::lock_guard<std::mutex> hold(e->lock);
  drop(*e->jobs.front());
  e->jobs.pop_front();
}

void arc_expansion_end(ArcExpansion* e) {
  {
    std::lock_guard<std::mutex> hold(e->lock);
    for (auto& job : e->jobs) drop(*job);
    e->jobs.clear();
    e->stopping = true;
    e->work_waits.notify_all();
  }
  for (std::thread& t : e->workers) t.join();
  delete e;
}
