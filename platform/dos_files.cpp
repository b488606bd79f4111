// Files: open, create, read, write, seek, close, stamps, delete, rename, and stdio
// streams on DOS paths.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_state.h"

// The block a read-ahead handle reads from: file bytes [start, start + length), and
// where the DOS file position is (it may lie outside the block after a seek).
struct ReadAhead {
  static constexpr size_t block = 8192;
  uint8_t data[block];
  off_t start = 0;
  size_t length = 0;
  off_t position = 0;
};

// One open DOS handle.
struct DosHandle {
  bool used;
  int fd;
  bool stamp_set;        // dos_set_stamp was called: the stamp is put back at close
  uint16_t time, date;
  bool make_read_only;   // created with the read-only attribute
  int replacement;       // a dos_replace_open handle: its number, else -1
  std::unique_ptr<ReadAhead> ahead = nullptr;  // dos_open_read_ahead's block, else none
};

constexpr int handle_count = 256;
constexpr int first_file_handle = 5;  // 0-4 are DOS's standard devices
static DosHandle handles[handle_count];

// How a file is to be opened.
enum class OpenHow { existing, truncate_or_create, create_new, append_or_create };

// The DOS error for a failed host call.
static int error_from_errno(int fallback) {
  switch (errno) {
    case ENOENT: return fallback;
    case ENOTDIR: return DOS_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_TOO_MANY_FILES;
    default: return DOS_ACCESS_DENIED;
  }
}

// Counts the fault points and kills the process at the one TOVEL_FAULT_KILL_AT names.
void dos_fault_point() {
  static const long kill_at = [] {
    const char* text = std::getenv("TOVEL_FAULT_KILL_AT");
    return text != nullptr ? std::atol(text) : 0L;
  }();
  static std::atomic<long> count{0};
  if (kill_at > 0 && ++count == kill_at) raise(SIGKILL);
}

// Opens a DOS path as a host descriptor, with DOS's rules: only regular files, no
// writing to read-only files, new files with the name as given (and the host mode
// given), no wildcards.
static int open_host(const char* path, int access, OpenHow how, int* fd, mode_t mode = dos_new_file_mode) {
  DosPath resolved;
  int error = dos_resolve(path, &resolved);
  if (error != 0) return error;
  bool writing = access != O_RDONLY;
  if (resolved.given.empty()) return how == OpenHow::existing ? DOS_FILE_NOT_FOUND : DOS_ACCESS_DENIED;
  char fcb[11];
  if (dos_component_fcb(dos_last_name(resolved), fcb) != 0)
    return how == OpenHow::existing ? DOS_FILE_NOT_FOUND : DOS_PATH_NOT_FOUND;
  std::string dir = dos_host_dir(resolved.drive, resolved.dir);
  int flags = access | O_CLOEXEC | O_NOCTTY;
  if (!resolved.host.empty()) {
    if (how == OpenHow::create_new) return DOS_FILE_EXISTS;
    if (resolved.directory) return DOS_ACCESS_DENIED;
    std::string host = dos_host_join(dir, resolved.host);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return DOS_FILE_NOT_FOUND;  // vanished
    if (!S_ISREG(st.st_mode)) return DOS_ACCESS_DENIED;
    if (writing && dos_host_read_only(host, st.st_mode)) return DOS_ACCESS_DENIED;
    if (how == OpenHow::truncate_or_create) flags |= O_TRUNC;
    if (how == OpenHow::append_or_create) flags |= O_APPEND;
    *fd = open(host.c_str(), flags);
    return *fd >= 0 ? 0 : error_from_errno(DOS_FILE_NOT_FOUND);
  }
  if (how == OpenHow::existing) return DOS_FILE_NOT_FOUND;
  if (how == OpenHow::append_or_create) flags |= O_APPEND;
  // O_EXCL: a name the listing does not show (a dangling link, a special file) is
  // never written through.
  *fd = open(dos_host_join(dir, dos_created_name(resolved.given)).c_str(), flags | O_CREAT | O_EXCL, mode);
  if (*fd >= 0) return 0;
  if (errno == EEXIST) return how == OpenHow::create_new ? DOS_FILE_EXISTS : DOS_ACCESS_DENIED;
  return error_from_errno(DOS_PATH_NOT_FOUND);
}

// Gives a descriptor a DOS handle.
int dos_new_handle(int fd, int replacement, uint16_t* handle) {
  for (int h = first_file_handle; h < handle_count; ++h) {
    if (!handles[h].used) {
      handles[h] = DosHandle{true, fd, false, 0, 0, false, replacement};
      *handle = uint16_t(h);
      return 0;
    }
  }
  close(fd);
  return DOS_TOO_MANY_FILES;
}

// The record of an open file handle, or nullptr.
static DosHandle* open_handle(uint16_t handle) {
  if (handle >= handle_count || !handles[handle].used) return nullptr;
  return &handles[handle];
}

// The host descriptor of a standard handle, or -1 when the PC screen stands in for it.
static int standard_fd(uint16_t handle) {
  dos_ensure_started();
  if (dos_world.on_screen) return -1;
  return handle;
}

// 3Dh: an existing regular file, for reading, writing or both.
int dos_open(const char* path, uint8_t mode, uint16_t* handle) {
  static const int access[] = {O_RDONLY, O_WRONLY, O_RDWR};
  if (mode > DOS_OPEN_READ_WRITE) return DOS_INVALID_ACCESS;
  int fd;
  int error = open_host(path, access[mode], OpenHow::existing, &fd);
  return error != 0 ? error : dos_new_handle(fd, -1, handle);
}

// A handle for reading whose reads are served from a block read ahead, and whose
// seeks within that block cost no host call.
int dos_open_read_ahead(const char* path, uint16_t* handle) {
  int error = dos_open(path, DOS_OPEN_READ, handle);
  if (error == 0) handles[*handle].ahead = std::make_unique<ReadAhead>();
  return error;
}

// A read-ahead handle's read: from the block, which is read again (at the DOS
// position) when that lies outside it. Reads longer than the block go to the host.
static int read_ahead(DosHandle* h, uint8_t* buffer, uint16_t count, uint16_t* done) {
  ReadAhead& a = *h->ahead;
  auto host_read = [&](off_t at, void* into, size_t wanted) -> ssize_t {
    ssize_t n;
    do {
      n = pread(h->fd, into, wanted, at);
    } while (n < 0 && errno == EINTR);
    return n;
  };
  size_t total = 0;
  while (total < count) {
    if (a.position >= a.start && a.position < a.start + off_t(a.length)) {
      size_t offset = size_t(a.position - a.start);
      size_t n = std::min(size_t(count) - total, a.length - offset);
      std::memcpy(buffer + total, a.data + offset, n);
      total += n;
      a.position += off_t(n);
      continue;
    }
    if (count - total >= ReadAhead::block) {
      ssize_t n = host_read(a.position, buffer + total, count - total);
      if (n < 0) return DOS_ACCESS_DENIED;
      total += size_t(n);
      a.position += n;
      break;
    }
    ssize_t n = host_read(a.position, a.data, ReadAhead::block);
    if (n < 0) return DOS_ACCESS_DENIED;
    a.start = a.position;
    a.length = size_t(n);
    if (n == 0) break;  // the end of the file
  }
  *done = uint16_t(total);
  return 0;
}

// 3Ch and 5Bh.
static int create(const char* path, uint8_t attribute, OpenHow how, uint16_t* handle) {
  int fd;
  int error = open_host(path, O_RDWR, how, &fd);
  if (error != 0) return error;
  error = dos_new_handle(fd, -1, handle);
  if (error == 0 && (attribute & DOS_ATTR_READ_ONLY)) handles[*handle].make_read_only = true;
  return error;
}

// 3Ch: creates or truncates.
int dos_create(const char* path, uint8_t attribute, uint16_t* handle) {
  return create(path, attribute, OpenHow::truncate_or_create, handle);
}

// 5Bh: creates, failing when the name exists.
int dos_create_new(const char* path, uint8_t attribute, uint16_t* handle) {
  return create(path, attribute, OpenHow::create_new, handle);
}

// 3Fh: reads from a file or, without a screen, from standard input.
int dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
  uint16_t ignored;
  if (done == nullptr) done = &ignored;
  *done = 0;
  int fd;
  if (handle < first_file_handle) {
    if (handle > 2) return DOS_INVALID_HANDLE;
    fd = standard_fd(handle);
    if (fd < 0) return DOS_ACCESS_DENIED;
  } else {
    DosHandle* h = open_handle(handle);
    if (h == nullptr) return DOS_INVALID_HANDLE;
    if (h->ahead) return read_ahead(h, static_cast<uint8_t*>(buffer), count, done);
    fd = h->fd;
  }
  ssize_t n;
  do {
    n = read(fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return DOS_ACCESS_DENIED;
  *done = uint16_t(n);
  return 0;
}

// 40h: writes to a file, or to the console for standard output and error.
int dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
  uint16_t ignored;
  if (done == nullptr) done = &ignored;
  *done = 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  int fd;
  if (handle < first_file_handle) {
    if (handle > 2) return DOS_INVALID_HANDLE;
    fd = standard_fd(handle);
    if (fd < 0) {
      if (handle == 0) return DOS_ACCESS_DENIED;
      for (uint16_t i = 0; i < count; ++i) dos_write_char(bytes[i]);
      *done = count;
      return 0;
    }
    if (handle == 1) std::fflush(stdout);
  } else {
    DosHandle* h = open_handle(handle);
    if (h == nullptr) return DOS_INVALID_HANDLE;
    fd = h->fd;
  }
  size_t written = 0;
  while (written < count) {
    if (handle >= first_file_handle) dos_fault_point();
    ssize_t n = write(fd, bytes + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ENOSPC) break;  // disk full: DOS reports the bytes written
    if (n < 0) return DOS_ACCESS_DENIED;
    if (n == 0) break;
    written += size_t(n);
  }
  *done = uint16_t(written);
  return 0;
}

// 42h: moves the file position.
int dos_seek(uint16_t handle, int32_t offset, uint8_t origin, uint32_t* position) {
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  DosHandle* h = open_handle(handle);
  if (h == nullptr) return DOS_INVALID_HANDLE;
  if (origin > DOS_SEEK_END) return DOS_INVALID_FUNCTION;
  if (h->ahead && origin != DOS_SEEK_END) {
    // The position is kept here; the host's moves with nothing (reads name theirs).
    off_t at = (origin == DOS_SEEK_START ? 0 : h->ahead->position) + off_t(offset);
    if (at < 0) return DOS_INVALID_FUNCTION;
    h->ahead->position = at;
    if (position != nullptr) *position = uint32_t(at);
    return 0;
  }
  off_t at = lseek(h->fd, off_t(offset), whence[origin]);
  if (h->ahead && at >= 0) h->ahead->position = at;
  if (at < 0) return DOS_INVALID_FUNCTION;
  if (position != nullptr) *position = uint32_t(at);
  return 0;
}

// Sets the host modification time from a DOS stamp, leaving the access time alone.
static int apply_stamp(int fd, uint16_t time, uint16_t date) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = dos_time_from_stamp(time, date);
  times[1].tv_nsec = 0;
  return futimens(fd, times) == 0 ? 0 : DOS_ACCESS_DENIED;
}

// The descriptor and replacement number behind a handle.
bool dos_handle_info(uint16_t handle, int* fd, int* replacement) {
  DosHandle* h = open_handle(handle);
  if (h == nullptr) return false;
  *fd = h->fd;
  *replacement = h->replacement;
  return true;
}

// Puts back a stamp that was set and frees the handle; the descriptor stays open.
void dos_release_handle(uint16_t handle) {
  DosHandle* h = open_handle(handle);
  if (h == nullptr) return;
  if (h->stamp_set) apply_stamp(h->fd, h->time, h->date);
  h->used = false;
}

// 3Eh: closes, putting back a stamp that was set and the read-only attribute asked
// for at creation. A replacement handle is abandoned: its new content goes.
int dos_close(uint16_t handle) {
  if (handle < first_file_handle) return handle <= 2 ? 0 : DOS_INVALID_HANDLE;
  DosHandle* h = open_handle(handle);
  if (h == nullptr) return DOS_INVALID_HANDLE;
  if (h->replacement >= 0) {
    h->used = false;
    dos_replace_abandon(h->replacement);
    return 0;
  }
  if (h->stamp_set) apply_stamp(h->fd, h->time, h->date);
  if (h->make_read_only) {
    struct stat st;
    if (fstat(h->fd, &st) == 0) fchmod(h->fd, st.st_mode & 07555);
  }
  close(h->fd);
  h->used = false;
  h->ahead.reset();
  return 0;
}

// 57h, AL=0: the stamp from the host modification time.
int dos_get_stamp(uint16_t handle, uint16_t* time, uint16_t* date) {
  DosHandle* h = open_handle(handle);
  if (h == nullptr) return DOS_INVALID_HANDLE;
  struct stat st;
  if (fstat(h->fd, &st) != 0) return DOS_ACCESS_DENIED;
  dos_stamp_from_time(st.st_mtime, time, date);
  return 0;
}

// 57h, AL=1: sets the stamp now and again at close, so that later writes keep it. A
// replacement's new file is stamped once, when it is committed.
int dos_set_stamp(uint16_t handle, uint16_t time, uint16_t date) {
  DosHandle* h = open_handle(handle);
  if (h == nullptr) return DOS_INVALID_HANDLE;
  h->stamp_set = true;
  h->time = time;
  h->date = date;
  return h->replacement >= 0 ? 0 : apply_stamp(h->fd, time, date);
}

// 41h: deletes a file that is not read-only.
int dos_delete(const char* path) {
  DosPath resolved;
  int error = dos_resolve(path, &resolved);
  if (error != 0) return error;
  char fcb[11];
  if (resolved.given.empty() || dos_component_fcb(dos_last_name(resolved), fcb) != 0 || resolved.host.empty())
    return DOS_FILE_NOT_FOUND;
  if (resolved.directory) return DOS_ACCESS_DENIED;
  std::string host = dos_host_join(dos_host_dir(resolved.drive, resolved.dir), resolved.host);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return DOS_FILE_NOT_FOUND;
  if (dos_host_read_only(host, st.st_mode)) return DOS_ACCESS_DENIED;
  dos_fault_point();
  if (unlink(host.c_str()) == 0) return 0;
  return error_from_errno(DOS_FILE_NOT_FOUND);
}

// The owner's execute permission, given or taken back. DOS has no such call; it is
// here because files the DOS services create never get it.
int dos_allow_exec(const char* path, bool allow) {
  DosPath resolved;
  int error = dos_resolve(path, &resolved);
  if (error != 0) return error;
  if (resolved.given.empty() || resolved.host.empty()) return DOS_FILE_NOT_FOUND;
  if (resolved.directory) return DOS_ACCESS_DENIED;
  std::string host = dos_host_join(dos_host_dir(resolved.drive, resolved.dir), resolved.host);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return DOS_FILE_NOT_FOUND;
  if (!S_ISREG(st.st_mode)) return DOS_ACCESS_DENIED;
  mode_t mode = allow ? st.st_mode | S_IXUSR : st.st_mode & ~mode_t(S_IXUSR | S_IXGRP | S_IXOTH);
  if (chmod(host.c_str(), mode & 07777) == 0) return 0;
  return error_from_errno(DOS_FILE_NOT_FOUND);
}

// 56h: renames within a drive, never over an existing name.
int dos_rename(const char* from, const char* to) {
  DosPath source, target;
  int error = dos_resolve(from, &source);
  if (error != 0) return error;
  char fcb[11];
  if (source.given.empty() || dos_component_fcb(dos_last_name(source), fcb) != 0 || source.host.empty())
    return DOS_FILE_NOT_FOUND;
  error = dos_resolve(to, &target);
  if (error != 0) return error;
  if (target.drive != source.drive) return DOS_NOT_SAME_DEVICE;
  if (target.given.empty()) return DOS_ACCESS_DENIED;
  if (dos_component_fcb(target.given, fcb) != 0) return DOS_PATH_NOT_FOUND;
  bool same_entry = target.dir == source.dir && target.host == source.host;
  if (!target.host.empty() && !same_entry) return DOS_ACCESS_DENIED;
  std::string old_host = dos_host_join(dos_host_dir(source.drive, source.dir), source.host);
  std::string new_host = dos_host_join(dos_host_dir(target.drive, target.dir), dos_created_name(target.given));
  if (old_host == new_host) return 0;
  dos_fault_point();
  if (!same_entry && renameat2(AT_FDCWD, old_host.c_str(), AT_FDCWD, new_host.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (!same_entry && errno != EINVAL && errno != ENOSYS) return error_from_errno(DOS_FILE_NOT_FOUND);
  // A change of case only (the target is the same file), or a file system without
  // RENAME_NOREPLACE.
  struct stat st;
  if (!same_entry && lstat(new_host.c_str(), &st) == 0) return DOS_ACCESS_DENIED;
  if (rename(old_host.c_str(), new_host.c_str()) == 0) return 0;
  return error_from_errno(DOS_FILE_NOT_FOUND);
}

// fopen's mode as an access mode and an opening rule.
static bool parse_mode(const char* mode, int* access, OpenHow* how) {
  if (mode == nullptr) return false;
  bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': *access = plus ? O_RDWR : O_RDONLY; *how = OpenHow::existing; return true;
    case 'w': *access = plus ? O_RDWR : O_WRONLY; *how = OpenHow::truncate_or_create; return true;
    case 'a': *access = plus ? O_RDWR : O_WRONLY; *how = OpenHow::append_or_create; return true;
    default: return false;
  }
}

// A stdio stream on a DOS path, opened with the same rules as dos_open and dos_create.
FILE* dos_fopen(const char* path, const char* mode, int* error) {
  int access;
  OpenHow how;
  int fd = -1;
  int result = parse_mode(mode, &access, &how) ? open_host(path, access, how, &fd) : DOS_INVALID_ACCESS;
  FILE* stream = nullptr;
  if (result == 0) {
    const char* stdio_mode = access == O_RDONLY ? "r" : access == O_WRONLY ? (how == OpenHow::append_or_create ? "a" : "w")
                                                                           : (how == OpenHow::append_or_create ? "a+" : "r+");
    stream = fdopen(fd, stdio_mode);
    if (stream == nullptr) {
      close(fd);
      result = DOS_TOO_MANY_FILES;
    }
  }
  if (error != nullptr) *error = result;
  return stream;
}

// A new name of the series "~TVxxxxx.$$$" in the directory, tried until one is free;
// the number mixes the process, the time and a count, so stale files never block.
int dos_create_scratch(const char* directory, char* path, size_t capacity, uint16_t* handle) {
  static unsigned count = 0;
  std::string dir = directory != nullptr ? directory : "";
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  int error = DOS_FILE_EXISTS;
  for (int tries = 0; tries < 64 && error == DOS_FILE_EXISTS; ++tries) {
    unsigned number = (unsigned(getpid()) * 2654435761u ^ unsigned(time(nullptr)) * 40503u ^ ++count * 97u) & 0xFFFFF;
    char name[16];
    std::snprintf(name, sizeof name, "~TV%05X.$$$", number);
    std::string candidate = dir + name;
    int fd;
    error = open_host(candidate.c_str(), O_RDWR, OpenHow::create_new, &fd, 0600);
    if (error == 0) {
      error = dos_new_handle(fd, -1, handle);
      if (error != 0) {
        dos_delete(candidate.c_str());
        return error;
      }
      if (dos_copy_out(candidate, path, capacity)) return 0;
      dos_close(*handle);
      dos_delete(candidate.c_str());
      return DOS_PATH_NOT_FOUND;
    }
  }
  return error;
}
