// Replacing a file: the new content in the target's directory (unnamed where the host
// allows it, else under a unique hidden scratch name), flushed, and put in place with
// one rename over the old file; the directory is flushed after it. A new name that the
// caller leaves unflushed (DosFlush::replaced) is linked in whole all the same.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <thread>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_state.h"

namespace {

// One replacement under way.
struct Replacement {
  bool used = false;
  int fd = -1;              // the new content
  int dir_fd = -1;          // the directory it goes into
  std::string name;         // the target's host name in that directory
  std::string scratch;      // the scratch name, "" while the new file is unnamed
  bool target_exists = false;
  bool keep_mode = false;   // give the new file the old one's permissions
  mode_t new_mode = dos_new_file_mode;  // else these, within the umask
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

std::vector<Replacement> replacements;

// Scratch names: a dot (hidden from DOS listings), the marker, the owner's process
// number and a count.
constexpr const char scratch_prefix[] = ".tovel-new.";

// The DOS error for a failed host call while replacing.
int replace_error() {
  if (errno == EMFILE || errno == ENFILE) return DOS_TOO_MANY_FILES;
  if (errno == ENOENT || errno == ENOTDIR) return DOS_PATH_NOT_FOUND;
  return DOS_ACCESS_DENIED;
}

// Removes the scratch files left in a directory by runs whose process is gone; each
// directory is looked at once per run.
void remove_stale_scratch(int dir_fd, const std::string& dir) {
  static std::set<std::string> cleaned;
  if (!cleaned.insert(dir).second) return;
  int fd = dup(dir_fd);
  if (fd < 0) return;
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    close(fd);
    return;
  }
  rewinddir(listing);
  std::vector<std::string> stale;
  size_t prefix = std::strlen(scratch_prefix);
  while (struct dirent* entry = readdir(listing)) {
    if (std::strncmp(entry->d_name, scratch_prefix, prefix) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(entry->d_name + prefix, &end, 10);
    if (pid <= 0 || end == nullptr || *end != '.') continue;
    if (pid != long(getpid()) && kill(pid_t(pid), 0) != 0 && errno == ESRCH) stale.push_back(entry->d_name);
  }
  closedir(listing);
  for (const std::string& name : stale) unlinkat(dir_fd, name.c_str(), 0);
}

// Creates the new file in the directory: unnamed when the host allows it, else under
// a scratch name no one else uses.
int create_new_file(Replacement* r) {
  r->fd = openat(r->dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, r->keep_mode ? 0600 : r->new_mode);
  if (r->fd >= 0) return 0;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return replace_error();
  static std::atomic<unsigned> count{0};
  for (int tries = 0; tries < 100; ++tries) {
    r->scratch = std::string(scratch_prefix) + std::to_string(getpid()) + "." + std::to_string(++count);
    dos_fault_point();
    r->fd = openat(r->dir_fd, r->scratch.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW,
                   r->keep_mode ? 0600 : r->new_mode);
    if (r->fd >= 0) return 0;
    if (errno != EEXIST) break;
  }
  int error = replace_error();
  r->scratch.clear();
  return error;
}

// Closes a replacement's descriptors and frees its slot.
void finish(Replacement* r) {
  if (r->fd >= 0) close(r->fd);
  if (r->dir_fd >= 0) close(r->dir_fd);
  *r = Replacement{};
}

// The new name is in place: the directory is flushed when the file was.
int finish_committed(Replacement* r, bool flush) {
  if (flush) {
    dos_fault_point();
    fsync(r->dir_fd);
  }
  finish(r);
  return 0;
}

// Links an unnamed file in under a name: through its descriptor where the host lets
// the file's opener do that (Linux 6.10 on, or with the right to read any directory),
// else through the descriptor's entry in /proc, which costs a path walk more.
int link_unnamed(int fd, int dir_fd, const char* name) {
  static std::atomic<bool> by_descriptor{true};
  if (by_descriptor.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;
  }
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  int linked = linkat(AT_FDCWD, self, dir_fd, name, AT_SYMLINK_FOLLOW);
  if (linked == 0) by_descriptor.store(false, std::memory_order_relaxed);
  return linked;
}

// Puts the new file in place under its name: an unnamed one is linked in (through a
// scratch name when it replaces a file), a scratch name is renamed. Result 0 or the
// DOS error; the descriptors stay open, and a scratch name left is in r->scratch.
int put_in_place(Replacement* r) {
  if (r->scratch.empty()) {
    // Unnamed: a new target is linked in under its own name at once; an existing one
    // is replaced through a scratch name, renamed over it right away.
    static std::atomic<unsigned> count{0};
    std::string name = r->target_exists ? std::string(scratch_prefix) + std::to_string(getpid()) + ".l" +
                                              std::to_string(++count)
                                        : r->name;
    dos_fault_point();
    if (link_unnamed(r->fd, r->dir_fd, name.c_str()) != 0) return replace_error();
    if (!r->target_exists) return 0;
    r->scratch = name;
  }
  dos_fault_point();
  int renamed = r->target_exists
                    ? renameat(r->dir_fd, r->scratch.c_str(), r->dir_fd, r->name.c_str())
                    : renameat2(r->dir_fd, r->scratch.c_str(), r->dir_fd, r->name.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && !r->target_exists && (errno == EINVAL || errno == ENOSYS)) {
    struct stat st;
    renamed = fstatat(r->dir_fd, r->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                  ? (errno = EEXIST, -1)
                  : renameat(r->dir_fd, r->scratch.c_str(), r->dir_fd, r->name.c_str());
  }
  if (renamed != 0) return replace_error();
  r->scratch.clear();
  return 0;
}

// Directories kept open for new files written whole, by host path, with the
// directory's identity when it was opened (a path may come to name another one).
struct OpenDirectory {
  std::string path;
  int fd;
  dev_t device;
  ino_t inode;
};
std::vector<OpenDirectory> open_directories;
constexpr size_t open_directory_limit = 16;

}  // namespace

// The host file a DOS path names for a writer: a link stands for the file it names.
int dos_replace_target(const char* path, DosReplaceTarget* target, bool new_only) {
  DosPath resolved;
  int error = dos_resolve(path, &resolved);
  if (error != 0) return error;
  char fcb[11];
  if (resolved.given.empty()) return DOS_ACCESS_DENIED;
  if (dos_component_fcb(dos_last_name(resolved), fcb) != 0) return DOS_PATH_NOT_FOUND;
  if (new_only && !resolved.host.empty()) return DOS_FILE_EXISTS;
  if (!resolved.host.empty() && resolved.directory) return DOS_ACCESS_DENIED;
  target->dir = dos_host_dir(resolved.drive, resolved.dir);
  target->name = resolved.host.empty() ? dos_created_name(resolved.given) : resolved.host;
  target->exists = false;
  std::string host = dos_host_join(target->dir, target->name);
  struct stat& st = target->st;
  if (new_only) return 0;
  if (lstat(host.c_str(), &st) != 0) return errno == ENOENT ? 0 : replace_error();
  if (S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (realpath(host.c_str(), real) == nullptr || stat(real, &st) != 0) return DOS_ACCESS_DENIED;
    host = real;
    size_t slash = host.find_last_of('/');
    target->dir = slash == 0 ? "/" : host.substr(0, slash);
    target->name = host.substr(slash + 1);
  }
  if (!S_ISREG(st.st_mode)) return DOS_ACCESS_DENIED;
  target->exists = true;
  return 0;
}

// Finds where the new file goes, refuses targets DOS would not write, and opens the
// new file.
int dos_replace_open(const char* path, uint16_t* handle) {
  DosReplaceTarget target;
  int error = dos_replace_target(path, &target);
  if (error != 0) return error;
  Replacement r;
  const std::string& dir = target.dir;
  r.name = target.name;
  if (target.exists) {
    const struct stat& st = target.st;
    if (dos_host_read_only(dos_host_join(dir, r.name), st.st_mode)) return DOS_ACCESS_DENIED;
    r.target_exists = true;
    r.keep_mode = true;
    r.mode = st.st_mode & 07777;
    r.owner = st.st_uid;
    r.group = st.st_gid;
  }
  r.dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (r.dir_fd < 0) return replace_error();
  remove_stale_scratch(r.dir_fd, dir);
  error = create_new_file(&r);
  if (error != 0) {
    finish(&r);
    return error;
  }
  size_t slot = 0;
  while (slot < replacements.size() && replacements[slot].used) ++slot;
  if (slot == replacements.size()) replacements.emplace_back();
  r.used = true;
  int fd = r.fd;
  replacements[slot] = r;
  error = dos_new_handle(fd, int(slot), handle);
  if (error != 0) {
    replacements[slot].fd = -1;  // dos_new_handle closed it
    dos_replace_abandon(int(slot));
  }
  return error;
}

// The directory stays open for the run, so each new file costs no opening of it.
int dos_new_file_begin(const char* path, uint16_t time, uint16_t date, DosNewFile* file) {
  DosReplaceTarget target;
  int error = dos_replace_target(path, &target, true);
  if (error != 0) return error;
  const std::string& dir = target.dir;
  if (target.name.size() >= sizeof file->name) return DOS_FILE_EXISTS;
  struct stat st = {};
  if (!dos_directory_expect(dir, target.name, &st.st_dev, &st.st_ino) && stat(dir.c_str(), &st) != 0)
    return replace_error();
  auto kept = std::find_if(open_directories.begin(), open_directories.end(),
                           [&](const OpenDirectory& d) { return d.path == dir; });
  if (kept == open_directories.end() || kept->device != st.st_dev || kept->inode != st.st_ino) {
    if (kept == open_directories.end() && open_directories.size() >= open_directory_limit) return DOS_FILE_EXISTS;
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return replace_error();
    remove_stale_scratch(fd, dir);
    // A path that names another directory now: the old descriptor stays open (files
    // under way may still go into it) until the process ends.
    if (kept == open_directories.end())
      kept = open_directories.insert(open_directories.end(), OpenDirectory{dir, fd, st.st_dev, st.st_ino});
    else
      *kept = OpenDirectory{dir, fd, st.st_dev, st.st_ino};
  }
  file->dir_fd = kept->fd;
  std::memcpy(file->name, target.name.c_str(), target.name.size() + 1);
  file->mode = dos_new_file_mode;
  file->stamp = int64_t(dos_time_from_stamp(time, date));
  return 0;
}

// Each name looked up once, the directory of a run of paths in the same one resolved
// once, the lookups shared out among the threads.
void dos_new_files_expect(const char* const* paths, size_t count, unsigned threads) {
  std::vector<int> dirs;                              // the directories, open
  std::vector<std::pair<int, std::string>> names;     // directory, host name
  std::string dos_dir;
  int dir_fd = -1;
  for (size_t i = 0; i < count; ++i) {
    std::string path = paths[i];
    size_t cut = path.find_last_of("\\/:") + 1;  // 0 when the path has no directory
    if (i == 0 || path.compare(0, cut, dos_dir) != 0 || cut != dos_dir.size()) {
      dos_dir = path.substr(0, cut);
      DosPath resolved;
      dir_fd = dos_resolve(path.c_str(), &resolved) != 0
                   ? -1
                   : open(dos_host_dir(resolved.drive, resolved.dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir_fd >= 0) dirs.push_back(dir_fd);
    }
    if (dir_fd >= 0) names.emplace_back(dir_fd, dos_created_name(path.substr(cut)));
  }
  std::atomic<size_t> next{0};
  auto look_up = [&names, &next] {
    struct stat st;
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < names.size();)
      fstatat(names[i].first, names[i].second.c_str(), &st, AT_SYMLINK_NOFOLLOW);
  };
  // A thread for a few names would cost more than it saves.
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < threads && i * 256 < names.size(); ++i) helpers.emplace_back(look_up);
  look_up();
  for (std::thread& t : helpers) t.join();
  for (int fd : dirs) close(fd);
}

// Created, written, stamped and linked in as a replacement of a new name is; touches
// nothing shared but the fault-point count, so it runs on any thread.
int dos_new_file_write(const DosNewFile& file, const uint8_t* bytes, size_t size) {
  Replacement r;
  r.dir_fd = file.dir_fd;
  r.name = file.name;
  r.new_mode = file.mode;
  int error = create_new_file(&r);
  while (error == 0 && size > 0) {
    dos_fault_point();
    ssize_t n = write(r.fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = DOS_ACCESS_DENIED;  // disk full, or the host refused
    if (n > 0) {
      bytes += n;
      size -= size_t(n);
    }
  }
  struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(file.stamp), 0}};
  if (error == 0 && futimens(r.fd, times) != 0) error = DOS_ACCESS_DENIED;
  if (error == 0 && (error = put_in_place(&r)) != 0 && errno == EEXIST) error = DOS_FILE_EXISTS;
  if (error != 0 && !r.scratch.empty()) unlinkat(r.dir_fd, r.scratch.c_str(), 0);
  if (r.fd >= 0) close(r.fd);
  return error;
}

// Removes the new content (the scratch name, when it has one) and closes everything.
void dos_replace_abandon(int replacement) {
  if (replacement < 0 || size_t(replacement) >= replacements.size()) return;
  Replacement& r = replacements[size_t(replacement)];
  if (!r.used) return;
  if (!r.scratch.empty()) unlinkat(r.dir_fd, r.scratch.c_str(), 0);
  finish(&r);
}

// Flush, name, rename, flush the directory; each step is a fault point for the tests.
int dos_replace_commit(uint16_t handle, DosFlush flush) {
  int fd, replacement;
  if (!dos_handle_info(handle, &fd, &replacement)) return DOS_INVALID_HANDLE;
  if (replacement < 0) {
    dos_close(handle);
    return DOS_INVALID_HANDLE;
  }
  dos_release_handle(handle);  // the stamp goes on before the flush
  Replacement& r = replacements[size_t(replacement)];
  if (r.keep_mode && fchown(r.fd, r.owner, r.group) != 0) {
    // Another owner can only be kept by the super-user; the file stays the caller's.
  }
  if (r.keep_mode && fchmod(r.fd, r.mode) != 0) {
    int error = replace_error();
    dos_replace_abandon(replacement);
    return error;
  }
  bool flush_now = flush == DosFlush::now || r.target_exists;
  if (flush_now) dos_fault_point();
  if (flush_now && fsync(r.fd) != 0) {
    int error = replace_error();
    dos_replace_abandon(replacement);
    return error;
  }
  if (int error = put_in_place(&r)) {
    dos_replace_abandon(replacement);
    return error;
  }
  return finish_committed(&r, flush_now);
}
