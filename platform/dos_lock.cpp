// One writer at a time: the write lock a program holds on a file it rewrites by
// replacement, from its first read of the file to the commit.
//
// The lock is the host's advisory lock (flock) on the file itself, or, while the file
// does not exist, on the directory it will be created in. Since a replacement puts a
// new file under the name, a lock taken is checked to be on what the name holds now
// (the same file, or still no file); when it is not, the writer before us has put its
// file in place, and that file is locked instead. A file system without such locks,
// or a file or directory that cannot be opened to lock it, leaves the writer unlocked.
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_state.h"

namespace {

// The descriptors of the locks held, by lock number; -1 for a free number, -2 for a
// lock the file system could not take.
std::vector<int> held;

constexpr int not_lockable = -2;

// How long a writer waits before it says that it waits, and how often it looks.
constexpr long tell_after_ms = 1000;
constexpr long look_every_ms = 10;

// What a writer of the path locks: the file (host path), or the directory it would be
// created in while there is none.
struct LockObject {
  std::string host;
  bool directory = false;
};

int lock_object(const char* path, LockObject* object) {
  DosReplaceTarget target;
  int error = dos_replace_target(path, &target);
  if (error != 0) return error;
  object->directory = !target.exists;
  object->host = target.exists ? dos_host_join(target.dir, target.name) : target.dir;
  return 0;
}

// Whether the locked descriptor is still what the path stands for.
bool still_the_object(const char* path, const LockObject& locked, int fd) {
  LockObject now;
  if (lock_object(path, &now) != 0 || now.host != locked.host || now.directory != locked.directory) return false;
  struct stat held_st, now_st;
  return fstat(fd, &held_st) == 0 && stat(now.host.c_str(), &now_st) == 0 && held_st.st_dev == now_st.st_dev &&
         held_st.st_ino == now_st.st_ino;
}

// The line a waiting writer writes on standard error.
void tell_waiting(const char* path) {
  std::string line = std::string("Waiting for another program using ") + path + (dos_world.on_screen ? "\r\n" : "\n");
  dos_write(2, line.data(), uint16_t(line.size()), nullptr);
}

void pause_ms(long ms) {
  struct timespec pause = {0, ms * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// Takes the lock on fd: 0, or an errno (EWOULDBLOCK when not waiting and it is held).
int take(int fd, DosLockWait wait, const char* path, bool* told, long* waited_ms) {
  for (;;) {
    if (flock(fd, *told ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    if (wait == DosLockWait::never) return EWOULDBLOCK;
    pause_ms(look_every_ms);
    *waited_ms += look_every_ms;
    if (*waited_ms >= tell_after_ms) {
      tell_waiting(path);
      *told = true;
    }
  }
}

int keep(int fd, int* lock) {
  size_t slot = 0;
  while (slot < held.size() && held[slot] != -1) ++slot;
  if (slot == held.size()) held.push_back(-1);
  held[slot] = fd;
  *lock = int(slot);
  return 0;
}

}  // namespace

int dos_lock(const char* path, DosLockWait wait, int* lock) {
  *lock = -1;
  dos_ensure_started();
  bool told = false;
  long waited_ms = 0;
  for (;;) {
    LockObject object;
    if (int error = lock_object(path, &object)) return error;
    int fd = open(object.host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (object.directory ? O_DIRECTORY : 0));
    if (fd < 0) {
      if (errno == ENOENT) continue;  // it went between the look and the open: look again
      if (errno == EMFILE || errno == ENFILE) return DOS_TOO_MANY_FILES;
      // Not readable (a directory that may only be written in, say): the writer goes
      // on unlocked, and meets what it may not do in its own calls.
      return keep(not_lockable, lock);
    }
    int error = take(fd, wait, path, &told, &waited_ms);
    if (error == EWOULDBLOCK) {
      close(fd);
      return DOS_SHARING_VIOLATION;
    }
    if (error != 0) {
      close(fd);
      return keep(not_lockable, lock);
    }
    if (still_the_object(path, object, fd)) return keep(fd, lock);
    // The writer we waited for has put its new file in place: that one is locked now.
    close(fd);
  }
}

void dos_unlock(int lock) {
  if (lock < 0 || size_t(lock) >= held.size() || held[size_t(lock)] == -1) return;
  if (held[size_t(lock)] >= 0) close(held[size_t(lock)]);
  held[size_t(lock)] = -1;
}
