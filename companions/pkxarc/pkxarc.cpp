// pkxarc, the extractor: extracts, tests, prints and shows members of an ARC archive.
// Works on DOS paths through the emulated DOS, so it takes the command lines the shell
// composes and runs from a Linux shell.
//
//   pkxarc -e|-r[g<password>] <archive>[.ARC] [<destination>\ | <drive>:] [<names> | @<list file>]
//   pkxarc -t|-p|-c[g<password>] <archive>[.ARC] [<names> | @<list file>]
//
// A member is written into the destination under its own name only: a name holding a
// drive, a directory or "..", or one DOS cannot hold as it stands (README.TXT1 would
// be cut to README.TXT), is refused. A member of a subdirectory entry goes into that
// subdirectory of the destination, made when missing. A damaged archive has its intact
// members done all the same, each damage told; an archive behind other bytes (a banner,
// a self-extracting program) is found and read. Names and comments reach the host in
// the locale's characters, control bytes made visible. Each file is written as a new
// file beside its destination and takes its name only once its CRC has been checked;
// one that replaces an old file is on disk before its rename over it (a new name is
// left for the host to write out, as the archive still holds it); a read-only file is
// never replaced.
#include "companions/arc/arc_dos.h"
#include "version/version.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const char usage_text[] =
    "Usage: pkxarc -<command>[g<password>] <archive>[.ARC] [<destination>] [<names> | @<list file>]\n"
    "Commands: e  extract (existing files are kept)   r  extract, replacing existing files\n"
    "          t  test every member's CRC             p  print members\n"
    "          c  copy members to standard output\n"
    "The destination is a directory ending in \"\\\" or a drive (\"D:\"); without one, files go\n"
    "to the current directory. Names may hold the wildcards * and ?; the default is *.*.\n";

// Members are read ahead on this thread while worker threads expand them; this thread
// takes them back in archive order, so files and messages come out as if one member
// were done after the other. At most `ahead_members` members, and `ahead_bytes` of
// their data, wait beyond the one being taken. Members of less than `small_member`
// bytes of data are expanded on this thread at their turn (handing them over would
// cost more than it saves), and so are those of more than `large_member`, read
// through a window of their data, so memory stays bounded whatever the sizes.
constexpr size_t ahead_bytes = 32u << 20;
constexpr uint32_t small_member = 32u << 10;
constexpr uint32_t large_member = 8u << 20;

// A trimmed member is never expanded, so it is never handed to the workers either.
bool done_here(const ArcMember& m) {
  return m.trimmed || m.header.size < small_member || m.header.size > large_member;
}

// Small members extracted under new names are expanded on this thread and their files
// made on writer threads (dos_new_file_write), since making a file costs more than
// expanding a small member; this thread reports them in archive order. At most
// `files_waiting` wait, and a member whose name is under way waits for it, so a later
// member of the same name finds the file there.
constexpr uint32_t small_file = 64u << 10;
constexpr size_t files_waiting = 256;
constexpr unsigned file_writers = 4;
constexpr size_t file_batch = 16;  // a waiting writer is woken for this many files

// One file handed to the writers.
struct FileJob {
  DosNewFile file;
  std::vector<uint8_t> bytes;
  const ArcMember* member = nullptr;
  std::string target;
  int result = 0;
  std::atomic<bool> done{false};
};

// The writer threads, living for the run, and the files they take in turn. A thread
// is woken only when it waits for work, and this thread only when it waits for a file.
struct FileWriters {
  std::vector<std::thread> threads;
  std::mutex lock;
  std::condition_variable more, finished;
  std::deque<FileJob*> queue;
  unsigned idle = 0;
  bool waiting = false;  // this thread waits for a file
  bool stopping = false;
};

// A writer takes a share of the files waiting at a time.
void write_files(FileWriters& w) {
  std::vector<FileJob*> taken;
  std::unique_lock<std::mutex> hold(w.lock);
  for (;;) {
    ++w.idle;
    w.more.wait(hold, [&w] { return w.stopping || !w.queue.empty(); });
    --w.idle;
    if (w.queue.empty()) return;
    size_t share = std::max<size_t>(1, w.queue.size() / w.threads.size());
    taken.assign(w.queue.begin(), w.queue.begin() + long(share));
    w.queue.erase(w.queue.begin(), w.queue.begin() + long(share));
    hold.unlock();
    for (FileJob* job : taken) {
      job->result = dos_new_file_write(job->file, job->bytes.data(), job->bytes.size());
      job->bytes = {};
      job->done.store(true, std::memory_order_release);
    }
    hold.lock();
    if (w.waiting) w.finished.notify_one();
  }
}

// One run of the program.
struct Run {
  ArcCommand command;
  ArcOpenArchive archive;
  std::string destination;
  std::vector<std::string> patterns;
  FILE* messages = stdout;  // -c writes data on standard output, so messages go to stderr
                            // (failures always do)
  int status = status_ok;
  std::vector<uint32_t> wanted;          // the members the patterns name, in archive order
                                         // (indices into the directory's: half the room)
  ArcExpansion* expansion = nullptr;     // started with the first member it gets
  unsigned workers = 0;                  // 0 until asked for (worker_count)
  bool keep_output = true;
  size_t read = 0;                       // members of `wanted` read ahead or passed over
  size_t taken = 0;                      // members of `wanted` done
  std::deque<uint32_t> in_flight;        // data sizes of those handed in, not taken
  uint64_t in_flight_bytes = 0;
  bool new_files = false;                // small members go to the writers (e, r)
  FileWriters writers;                   // started with the first file
  std::deque<std::unique_ptr<FileJob>> files;  // handed to the writers, not reported
  std::multiset<std::string> file_names;       // their member names
};

// The `i`th member of those wanted.
const ArcMember& wanted_member(const Run& run, size_t i) { return run.archive.directory.members[run.wanted[i]]; }

// The threads the run may use, found out when first asked for: a run whose members are
// all done on this thread (tiny ones) never looks at the CPUs and their quota.
unsigned worker_count(Run& run) {
  if (run.workers == 0)
    run.workers = static_cast<unsigned>(std::clamp<size_t>(std::min<size_t>(arc_worker_count(), run.wanted.size()), 1, 8));
  return run.workers;
}

// Reports a failure on standard error and marks the run failed.
void fail(Run& run, const char* format, const std::string& a, const std::string& b = "") {
  arc_report_failure(stderr, "pkxarc", format, a, b);
  run.status = status_failed;
}

// The engine's message, with a hint when the password is the likely cause: a wrong
// one, or none for an archive that may be garbled (nothing in an archive tells).
std::string damage_text(const Run& run, int result) {
  std::string text = arc_error_text(result);
  if (result == arc_bad_crc || result == arc_bad_data || result == arc_bad_code || result == arc_bad_tree)
    text += run.command.password.empty() ? " (or the archive is garbled: give its password)"
                                         : " (is the password right?)";
  return text;
}

// Reads members' data and hands them to the expansion while there is room; members
// done on this thread are passed over.
void read_ahead(Run& run) {
  while (run.read < run.wanted.size()) {
    const ArcMember& m = wanted_member(run, run.read);
    if (done_here(m)) {
      ++run.read;
      continue;
    }
    size_t waiting = run.in_flight.size();
    if (waiting > worker_count(run) || (waiting > 0 && run.in_flight_bytes + m.header.size > ahead_bytes)) break;
    std::vector<uint8_t> data;
    bool read = arc_read_at(run.archive, m.offset, data, m.header.size);
    if (!read) data = {};
    if (!run.expansion) run.expansion = arc_expansion_start(worker_count(run), run.command.password, run.keep_output);
    arc_expansion_add(run.expansion, m.header, std::move(data), read ? arc_ok : arc_read_failed);
    run.in_flight.push_back(m.header.size);
    run.in_flight_bytes += m.header.size;
    ++run.read;
  }
}

// Expands the member due now into `write`; result arc_ok or the engine's error.
int expand_member(Run& run, const ArcWrite& write) {
  const ArcMember& m = wanted_member(run, run.taken++);
  int result;
  if (done_here(m)) {
    ArcReadAt read_at = [&run, &m](uint64_t offset, void* buffer, size_t size) {
      return arc_read_archive(run.archive, m.offset + offset, buffer, size);
    };
    result = arc_expand_from(m.header, m.header.size, read_at, run.command.password, write,
                             std::min<size_t>(m.header.size, 1 << 20));
  } else {
    read_ahead(run);
    run.in_flight_bytes -= run.in_flight.front();
    run.in_flight.pop_front();
    result = arc_expansion_take(run.expansion, write);
  }
  read_ahead(run);
  return result;
}

// A member due now that is not wanted after all (refused, or kept as it is).
void skip_member(Run& run) {
  const ArcMember& m = wanted_member(run, run.taken++);
  if (!done_here(m)) {
    read_ahead(run);
    run.in_flight_bytes -= run.in_flight.front();
    run.in_flight.pop_front();
    arc_expansion_skip(run.expansion);
  }
  read_ahead(run);
}

// Writes expanded bytes to a DOS handle, keeping the first error.
struct FileSink {
  uint16_t handle = 0;
  int error = 0;
  bool write(const uint8_t* bytes, size_t size) {
    error = arc_write_all(handle, bytes, size);
    return error == 0;
  }
};

// A member is written to disk under its own name only: a name that cannot point
// outside the directory it goes to and, when the file takes it (`as_file`), one DOS
// holds as it stands, so that no two members land in one file. Result false, with the
// failure told, otherwise.
bool name_is_safe(Run& run, const char* name, bool as_file) {
  if (!arc_plain_name(name)) {
    fail(run, "refusing member \"%s\": its name holds a drive, a directory or \"..\"", name);
    return false;
  }
  if (as_file && !dos_whole_name(name)) {
    fail(run, "refusing member \"%s\": its name is no 8.3 DOS file name", name);
    return false;
  }
  return true;
}

// Reports the files the writers have made, oldest first: all of them when `all`, else
// those done and as many more as keep at most `files_waiting` waiting.
void report_files(Run& run, bool all) {
  while (!run.files.empty()) {
    FileJob& job = *run.files.front();
    if (!job.done.load(std::memory_order_acquire)) {
      if (!all && run.files.size() < files_waiting) return;
      std::unique_lock<std::mutex> hold(run.writers.lock);
      run.writers.more.notify_all();  // files held back for a batch
      run.writers.waiting = true;
      run.writers.finished.wait(hold, [&job] { return job.done.load(std::memory_order_acquire); });
      run.writers.waiting = false;
    }
    const char* name = job.member->header.name;
    if (job.result == 0)
      std::fprintf(run.messages, "  %-10s %s  %-8s  saved %3d%%\n", "Extracting",
                   arc_shown(arc_member_path(run.archive.directory, *job.member), 12).c_str(),
                   arc_method_name(job.member->header.type), arc_saving(job.member->header.size, job.member->header.length));
    else if (job.result == DOS_FILE_EXISTS)
      fail(run, "cannot put %s in place: %s", job.target, arc_path_error_text(job.result, job.target));
    else
      fail(run, "cannot write %s: %s", job.target, arc_path_error_text(job.result, job.target));
    run.file_names.erase(run.file_names.find(name));
    run.files.pop_front();
  }
}

// Stops the writers once every file is reported.
void end_writers(Run& run) {
  report_files(run, true);
  {
    std::lock_guard<std::mutex> hold(run.writers.lock);
    run.writers.stopping = true;
  }
  run.writers.more.notify_all();
  for (std::thread& t : run.writers.threads) t.join();
}

// A member's name as the messages show it: with its subdirectory.
std::string shown_name(const Run& run, const ArcMember& m) { return arc_member_path(run.archive.directory, m); }

// Makes the member's subdirectories below the destination, one level at a time; result
// false, with the failure told, when one cannot be made.
bool make_directories(Run& run, const std::string& directory) {
  for (size_t end = directory.find('\\'); end != std::string::npos; end = directory.find('\\', end + 1)) {
    std::string path = arc_join(run.destination, directory.substr(0, end));
    uint8_t attribute = 0;
    if (dos_get_attributes(path.c_str(), &attribute) == 0 && (attribute & DOS_ATTR_DIRECTORY)) continue;
    if (int error = dos_mkdir(path.c_str())) {
      report_files(run, true);
      fail(run, "cannot make the directory %s: %s", path, arc_path_error_text(error, path));
      return false;
    }
  }
  return true;
}

// A member whose method this program does not read is told, and not expanded.
bool method_is_read(Run& run, const ArcMember& m) {
  if (!m.trimmed) return true;
  report_files(run, true);
  fail(run, "%s: %s", shown_name(run, m), arc_error_text(arc_unread_method));
  return false;
}

// A small member under a name that does not exist: expanded here, its file made by the
// writers. False when the member goes the ordinary way (its name exists).
bool extract_to_new_file(Run& run, const ArcMember& m, const std::string& target) {
  if (run.file_names.count(m.header.name) != 0) report_files(run, true);
  auto job = std::make_unique<FileJob>();
  int error = dos_new_file_begin(target.c_str(), m.header.time, m.header.date, &job->file);
  if (error == DOS_FILE_EXISTS) return false;
  if (error != 0) {
    report_files(run, true);
    fail(run, "cannot create %s: %s", target, arc_path_error_text(error, target));
    return true;
  }
  std::vector<uint8_t>& bytes = job->bytes;
  bytes.reserve(m.header.length);
  int result = expand_member(run, [&bytes](const uint8_t* b, size_t n) {
    bytes.insert(bytes.end(), b, b + n);
    return true;
  });
  if (result != arc_ok) {
    report_files(run, true);
    fail(run, "%s: %s; nothing written", shown_name(run, m), damage_text(run, result));
    return true;
  }
  job->member = &m;
  job->target = target;
  if (worker_count(run) == 1) {
    // One CPU: the file is made here, at once.
    job->result = dos_new_file_write(job->file, bytes.data(), bytes.size());
    job->done = true;
  } else {
    FileWriters& w = run.writers;
    if (w.threads.empty()) {
      std::lock_guard<std::mutex> hold(w.lock);  // the threads read their number
      for (unsigned i = 0; i < std::min(file_writers, run.workers); ++i) w.threads.emplace_back(write_files, std::ref(w));
    }
    bool wake;
    {
      std::lock_guard<std::mutex> hold(w.lock);
      w.queue.push_back(job.get());
      wake = w.idle > 0 && w.queue.size() >= file_batch;
    }
    if (wake) w.more.notify_one();
  }
  run.file_names.insert(m.header.name);
  run.files.push_back(std::move(job));
  report_files(run, false);
  return true;
}

// The file a member goes to below the destination: files (and their subdirectories)
// get the member's name in lower case, as Linux users expect and other ARC programs
// on Linux do; DOS finds them under either case.
std::string file_name_of(const Run& run, const ArcMember& m) {
  std::string file_name = arc_member_directory(run.archive.directory, m) + m.header.name;
  for (char& c : file_name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return file_name;
}

// Whether the member's file is made by the writers when its name is new.
bool for_writers(const Run& run, const ArcMember& m) {
  return run.new_files && m.header.size < small_member && m.header.length <= small_file;
}

// Whether the member may be written under its name in its directory as they stand.
bool plain_target(const Run& run, const ArcMember& m) {
  return arc_plain_name(m.header.name) && dos_whole_name(m.header.name) &&
         arc_plain_directory(arc_member_directory(run.archive.directory, m));
}

// The host is told first the names the writers' files will take, so that it links
// each in without searching the directory for it (see dos_new_files_expect); at most
// `expected_files` of them, the first, so that the list stays small whatever the
// archive holds.
constexpr size_t expected_files = 1u << 16;
void expect_new_files(Run& run) {
  std::vector<std::string> targets;
  for (size_t i = 0; i < run.wanted.size() && targets.size() < expected_files; ++i) {
    const ArcMember& m = wanted_member(run, i);
    if (for_writers(run, m) && !m.trimmed && plain_target(run, m))
      targets.push_back(arc_join(run.destination, file_name_of(run, m)));
  }
  if (targets.empty()) return;
  std::vector<const char*> paths;
  for (const std::string& t : targets) paths.push_back(t.c_str());
  dos_new_files_expect(paths.data(), paths.size(), std::min(file_writers, worker_count(run)));
}

// e and r: each member into a new file beside its destination, stamped, and put in
// place once its CRC is right.
void extract(Run& run, const ArcMember& m, bool replace) {
  std::string shown = shown_name(run, m);
  const char* name = shown.c_str();
  const std::string& directory = arc_member_directory(run.archive.directory, m);
  if (!plain_target(run, m)) report_files(run, true);
  if (!name_is_safe(run, m.header.name, true) || !method_is_read(run, m)) return;
  if (!arc_plain_directory(directory)) {
    fail(run, "refusing member \"%s\": its directory holds a drive or \"..\"", name);
    return;
  }
  std::string file_name = file_name_of(run, m);
  if (!make_directories(run, file_name.substr(0, directory.size()))) return;
  std::string target = arc_join(run.destination, file_name);
  if (for_writers(run, m) && extract_to_new_file(run, m, target)) return;
  report_files(run, true);
  uint8_t attribute = 0;
  bool exists = dos_get_attributes(target.c_str(), &attribute) == 0;
  if (exists && (attribute & DOS_ATTR_DIRECTORY)) {
    fail(run, "cannot extract %s: a directory of that name exists", target);
    return;
  }
  if (exists && !replace) {
    std::fflush(stdout);
    std::fprintf(stderr, "  %-10s %s  a file of that name exists (-r replaces it)\n", "Skipping",
                 arc_shown(name, 12).c_str());
    run.status = status_failed;
    return;
  }
  FileSink sink;
  if (int error = dos_replace_open(target.c_str(), &sink.handle)) {
    fail(run, exists ? "cannot replace %s: %s" : "cannot create %s: %s", target, arc_path_error_text(error, target));
    return;
  }
  int result = expand_member(run, [&sink](const uint8_t* b, size_t n) { return sink.write(b, n); });
  if (result == arc_ok) {
    dos_set_stamp(sink.handle, m.header.time, m.header.date);
    // A new file is left unflushed (the archive still holds it); a replaced one is
    // flushed before it takes the name.
    if (int error = dos_replace_commit(sink.handle, DosFlush::replaced)) {
      fail(run, "cannot put %s in place: %s", target, arc_path_error_text(error, target));
      return;
    }
    std::fprintf(run.messages, "  %-10s %s  %-8s  saved %3d%%\n", exists ? "Replacing" : "Extracting",
                 arc_shown(name, 12).c_str(), arc_method_name(m.header.type),
                 arc_saving(m.header.size, m.header.length));
    return;
  }
  dos_close(sink.handle);
  if (result == arc_write_failed)
    fail(run, "cannot write %s: %s", target, arc_path_error_text(sink.error ? sink.error : DOS_ACCESS_DENIED, target));
  else
    fail(run, "%s: %s; nothing written", name, damage_text(run, result));
}

// t: expands each member without writing it and checks its length and CRC.
void test(Run& run, const ArcMember& m, int* errors) {
  int result = m.trimmed ? arc_unread_method : expand_member(run, [](const uint8_t*, size_t) { return true; });
  const std::string& directory = arc_member_directory(run.archive.directory, m);
  if (result == arc_ok) {
    // The line of "  %-10s %s  %-8s  ok\n", put together by hand: one for every member.
    static std::string line;  // its room kept from member to member
    line.assign("  Testing    ");
    if (directory.empty()) arc_append_shown(line, m.header.name, 12);
    else arc_append_shown(line, directory + m.header.name, 12);
    line += "  ";
    arc_append_padded(line, arc_method_name(m.header.type), 8);
    line += "  ok\n";
    fwrite_unlocked(line.data(), 1, line.size(), run.messages);  // no other thread writes to it
    return;
  }
  std::fflush(stdout);
  std::fprintf(stderr, "  %-10s %s  %-8s  FAILED: %s\n", "Testing", arc_shown(shown_name(run, m), 12).c_str(),
               m.trimmed ? "trimmed" : arc_method_name(m.header.type), damage_text(run, result).c_str());
  ++*errors;
  run.status = status_failed;
}

// c: the member's bytes to standard output, for the viewer pipe. A viewer at the end
// of a pipe shows only what comes down it, so a failure is told there as well, on a
// line of its own after the data: the user reading the member learns why it stops.
void copy_out(Run& run, const ArcMember& m) {
  if (!method_is_read(run, m)) return;
  int last = '\n';
  int result = expand_member(run, [&last](const uint8_t* b, size_t n) {
    if (n > 0) last = b[n - 1];
    return std::fwrite(b, 1, n, stdout) == n;
  });
  if (result == arc_ok) return;
  std::string why = damage_text(run, result);
  fail(run, "%s: %s", m.header.name, why);
  struct stat out;
  if (fstat(STDOUT_FILENO, &out) != 0 || !S_ISFIFO(out.st_mode)) return;
  if (last != '\n') std::fputc('\n', stdout);
  arc_report_failure(stdout, "pkxarc", "%s: %s", m.header.name, why);
}

// p: the member into a scratch file in TEMP (else the current directory), readable by
// the owner only since it holds the member's clear text, handed to the host's print
// command (lpr, else lp), found along the PATH, and deleted afterwards.
void print(Run& run, const ArcMember& m) {
  if (!name_is_safe(run, m.header.name, false) || !method_is_read(run, m)) return;
  char program[dos_path_size];
  if (dos_find_program("LPR", program, sizeof program) && dos_find_program("LP", program, sizeof program)) {
    fail(run, "cannot print %s: no print command (lpr or lp) on the PATH", m.header.name);
    return;
  }
  const char* temp_dir = dos_getenv("TEMP");
  if (!temp_dir) temp_dir = dos_getenv("TMP");
  char temporary[dos_path_size];
  FileSink sink;
  if (int error = dos_create_scratch(temp_dir ? temp_dir : "", temporary, sizeof temporary, &sink.handle)) {
    fail(run, "cannot print %s: no room for a copy to print (%s)", m.header.name, arc_dos_error_text(error));
    return;
  }
  int result = expand_member(run, [&sink](const uint8_t* b, size_t n) { return sink.write(b, n); });
  dos_close(sink.handle);
  char host[512];
  if (result == arc_ok && dos_host_path(temporary, host, sizeof host)) result = arc_write_failed;
  if (result != arc_ok) {
    dos_delete(temporary);
    fail(run, "cannot print %s: %s", m.header.name, damage_text(run, result));
    return;
  }
  int status = dos_exec(program, host);
  dos_delete(temporary);
  if (status != 0) {
    fail(run, "cannot print %s: the print command %s failed", m.header.name, program);
    return;
  }
  std::fprintf(run.messages, "  %-10s %s  sent to %s\n", "Printing", arc_shown(m.header.name, 12).c_str(),
               arc_shown(program).c_str());
}

// True when a destination ("D:", "D:\\", "D:\\DIR\\", "DIR\\") names a directory there is.
bool directory_exists(const std::string& destination) {
  std::string path = destination;
  if (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  if (path.size() == 2 && path[1] == ':') {
    char drive = static_cast<char>(path[0] & ~0x20);
    return drive >= 'A' && drive <= 'Z' && dos_drive_exists(static_cast<uint8_t>(drive - 'A'));
  }
  uint8_t attribute = 0;
  return dos_get_attributes(path.c_str(), &attribute) == 0 && (attribute & DOS_ATTR_DIRECTORY);
}

// The destination is the first word when it ends in a backslash, a slash or a colon;
// the rest are member names or list files.
bool take_words(Run& run, bool extracting) {
  std::vector<std::string> words = run.command.words;
  if (extracting && !words.empty()) {
    char last = words[0].back();
    if (last == '\\' || last == '/' || last == ':') {
      run.destination = words[0];
      words.erase(words.begin());
    }
  }
  std::string failed;
  if (int error = arc_expand_words(words, &run.patterns, &failed)) {
    fail(run, "cannot read the list file %s: %s", failed, arc_path_error_text(error, failed));
    return false;
  }
  if (extracting && !run.destination.empty() && !directory_exists(run.destination)) {
    fail(run, "the destination %s does not exist", run.destination);
    return false;
  }
  if (run.patterns.empty()) run.patterns.push_back("*.*");
  for (std::string& p : run.patterns) p = p.substr(arc_directory_part(p).size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (answer_help_or_version(argc, argv, "pkxarc", usage_text)) return status_ok;
  Run run;
  if (!arc_start_program(argc, argv, "pkxarc", usage_text, {"e", "r", "t", "p", "c"}, &run.command))
    return status_usage;
  char command = run.command.letters[0];
  if (command == 'c') run.messages = stderr;
  if (!take_words(run, command == 'e' || command == 'r')) return run.status;

  if (int error = arc_open_archive(run.command.archive.c_str(), &run.archive)) {
    fail(run, "cannot open %s: %s", run.command.archive, arc_path_error_text(error, run.command.archive));
    return run.status;
  }
  const ArcDirectory& dir = run.archive.directory;
  if (arc_report_directory(stderr, run.messages, "pkxarc", run.command.archive, dir)) run.status = status_failed;
  if (dir.error == arc_not_archive || dir.error == arc_read_failed) return run.status;
  if (command == 't') std::fprintf(run.messages, "Testing archive %s\n", arc_shown(run.command.archive).c_str());
  else if (command == 'e' || command == 'r')
    std::fprintf(run.messages, "Archive %s\n", arc_shown(run.command.archive).c_str());

  std::vector<bool> used(run.patterns.size(), false);
  run.wanted.reserve(dir.members.size());  // grown a member at a time, it would be copied again and again
  for (const ArcMember& m : dir.members) {
    bool wanted = false;
    for (size_t i = 0; i < run.patterns.size(); ++i)
      if (arc_match(m.header.name, run.patterns[i].c_str())) wanted = used[i] = true;
    if (wanted) run.wanted.push_back(static_cast<uint32_t>(&m - dir.members.data()));
  }
  run.keep_output = command != 't';
  run.new_files = command == 'e' || command == 'r';
  if (run.new_files) expect_new_files(run);
  read_ahead(run);
  int errors = 0;
  for (uint32_t index : run.wanted) {
    const ArcMember* m = &dir.members[index];
    size_t due = run.taken;
    switch (command) {
      case 'e': extract(run, *m, false); break;
      case 'r': extract(run, *m, true); break;
      case 't': test(run, *m, &errors); break;
      case 'p': print(run, *m); break;
      case 'c': copy_out(run, *m); break;
    }
    if (run.taken == due) skip_member(run);
  }
  end_writers(run);
  if (run.expansion) arc_expansion_end(run.expansion);
  for (size_t i = 0; i < run.patterns.size(); ++i)
    if (!used[i]) fail(run, "no member matches %s", run.patterns[i]);
  // The damage was told before the members; a long run says it again where it ends.
  if (!dir.damage.empty())
    fail(run, "%s is damaged (%s passed over, told above); the intact members were done", run.command.archive,
         std::to_string(dir.damage.size()) + (dir.damage.size() == 1 ? " stretch" : " stretches"));
  if (command == 't') {
    if (errors == 0 && run.status == status_ok) std::fprintf(run.messages, "No errors detected.\n");
    else if (errors) std::fprintf(stderr, "%d member%s failed the test.\n", errors, errors == 1 ? "" : "s");
  }
  arc_close_archive(run.archive);
  std::fflush(stdout);
  return run.status;
}
