// Directory search (find first / find next) and file attributes.
#include <cstring>
#include <deque>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/dos_state.h"

// Read-only when the host refuses writing, or when no write bit is set at all.
bool dos_host_read_only(const std::string& host_path, unsigned mode) {
  return (mode & 0222) == 0 || access(host_path.c_str(), W_OK) != 0;
}

// The DOS attribute of a host entry named host (for the hidden bit) with its status.
static uint8_t attribute_of(const std::string& host_path, const std::string& host, const struct stat& st) {
  uint8_t attribute = 0;
  if (S_ISDIR(st.st_mode)) {
    attribute = DOS_ATTR_DIRECTORY;
  } else {
    attribute = DOS_ATTR_ARCHIVE;
    if (dos_host_read_only(host_path, st.st_mode)) attribute |= DOS_ATTR_READ_ONLY;
  }
  if (host.size() > 1 && host[0] == '.' && host != "..") attribute |= DOS_ATTR_HIDDEN;
  return attribute;
}

// A directory listing taken when a search begins, so that find-next walks the
// directory as it was then.
struct Snapshot {
  uint32_t serial;
  uint8_t drive;
  std::vector<std::string> dir;
  std::vector<DosEntry> entries;  // "." and ".." first when not at a root
};

// The last searches' listings; a search whose listing has been dropped lists its
// directory again and goes on at its index.
static std::deque<Snapshot> snapshots;
static uint32_t last_serial;
constexpr size_t kept_snapshots = 16;

// Lists a directory for a new search and keeps the listing.
static Snapshot* take_snapshot(uint8_t drive, const std::vector<std::string>& dir) {
  Snapshot shot{++last_serial, drive, dir, {}};
  if (!dos_list_directory(dos_host_dir(drive, dir), &shot.entries)) return nullptr;
  if (!dir.empty()) {
    shot.entries.insert(shot.entries.begin(), {DosEntry{".", ".", true}, DosEntry{"..", "..", true}});
  }
  if (snapshots.size() >= kept_snapshots) snapshots.pop_front();
  snapshots.push_back(std::move(shot));
  return &snapshots.back();
}

// The listing a search began with, or nullptr when it has been dropped.
static Snapshot* find_snapshot(uint32_t serial) {
  for (Snapshot& shot : snapshots)
    if (shot.serial == serial) return &shot;
  return nullptr;
}

// The file-control-block name of a listed entry.
static void entry_fcb(const DosEntry& e, char fcb[11]) {
  if (e.dos == "." || e.dos == "..") {
    std::memset(fcb, ' ', 11);
    std::memcpy(fcb, e.dos.data(), e.dos.size());
    return;
  }
  dos_component_fcb(e.dos, fcb);
}

// Walks the snapshot from the search's index to the next entry that matches the
// pattern and whose hidden and directory bits the search attribute allows.
static int next_match(Snapshot* shot, DosFind* find) {
  constexpr uint8_t special = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;
  if (find->search_attribute == DOS_ATTR_VOLUME) return DOS_NO_MORE_FILES;
  std::string dir = dos_host_dir(shot->drive, shot->dir);
  while (find->next_index < shot->entries.size()) {
    const DosEntry& e = shot->entries[find->next_index++];
    char fcb[11];
    entry_fcb(e, fcb);
    if (!dos_fcb_match(find->pattern, fcb)) continue;
    std::string host_path;
    if (e.host == ".")
      host_path = dir;
    else if (e.host == "..")
      host_path = dos_host_dir(shot->drive, std::vector<std::string>(shot->dir.begin(), shot->dir.end() - 1));
    else
      host_path = dos_host_join(dir, e.host);
    struct stat st;
    if (stat(host_path.c_str(), &st) != 0) continue;  // vanished since the listing
    uint8_t attribute = attribute_of(host_path, e.host, st);
    if (attribute & special & ~find->search_attribute) continue;
    std::memset(find->name, 0, sizeof find->name);
    std::memcpy(find->name, e.dos.data(), e.dos.size() < 12 ? e.dos.size() : 12);
    find->attribute = attribute;
    dos_stamp_from_time(st.st_mtime, &find->time, &find->date);
    if (S_ISDIR(st.st_mode))
      find->size = 0;
    else
      find->size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
    return 0;
  }
  return DOS_NO_MORE_FILES;
}

// 4Eh: resolves the pattern's directory, lists it and returns the first match.
int dos_find_first(const char* pattern, uint8_t attribute, DosFind* find) {
  std::memset(find, 0, sizeof *find);
  DosPath resolved;
  int error = dos_resolve(pattern, &resolved);
  if (error != 0) return error;
  if (resolved.given.empty()) return DOS_FILE_NOT_FOUND;
  // A name the resolver found (an 8.3 name, an alias or a host name in full) is
  // searched for by its DOS name.
  if (dos_component_fcb(dos_last_name(resolved), find->pattern) < 0) return DOS_PATH_NOT_FOUND;
  std::vector<std::string> names;
  if (!dos_dir_names(resolved.drive, resolved.dir, &names)) return DOS_PATH_NOT_FOUND;
  if (!dos_copy_out(dos_path_text(resolved.drive, names), find->directory, sizeof find->directory))
    return DOS_PATH_NOT_FOUND;
  Snapshot* shot = take_snapshot(resolved.drive, resolved.dir);
  if (shot == nullptr) return DOS_PATH_NOT_FOUND;
  find->search_attribute = attribute;
  find->serial = shot->serial;
  find->next_index = 0;
  error = next_match(shot, find);
  return error == DOS_NO_MORE_FILES ? DOS_FILE_NOT_FOUND : error;
}

// 4Fh: the next match, listing the directory again when its listing was dropped.
int dos_find_next(DosFind* find) {
  dos_ensure_started();
  Snapshot* shot = find_snapshot(find->serial);
  if (shot == nullptr) {
    DosPath resolved;
    if (find->directory[0] == '\0' || dos_resolve(find->directory, &resolved) != 0) return DOS_NO_MORE_FILES;
    if (!resolved.given.empty()) {
      if (resolved.host.empty() || !resolved.directory) return DOS_NO_MORE_FILES;
      resolved.dir.push_back(resolved.host);
    }
    shot = take_snapshot(resolved.drive, resolved.dir);
    if (shot == nullptr) return DOS_NO_MORE_FILES;
    find->serial = shot->serial;
  }
  return next_match(shot, find);
}

// 43h: the attribute of one file or directory.
int dos_get_attributes(const char* path, uint8_t* attribute) {
  DosPath resolved;
  int error = dos_resolve(path, &resolved);
  if (error != 0) return error;
  std::string host_path = dos_host_dir(resolved.drive, resolved.dir);
  std::string host;
  if (!resolved.given.empty()) {
    if (resolved.host.empty()) return DOS_FILE_NOT_FOUND;
    host = resolved.host;
    host_path = dos_host_join(host_path, host);
  }
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0) return DOS_FILE_NOT_FOUND;
  *attribute = attribute_of(host_path, host, st);
  return 0;
}

int dos_disk_free(const char* path, uint64_t* bytes) {
  DosPath resolved;
  int error = dos_resolve(path, &resolved);
  if (error != 0) return error;
  std::string host_path = dos_host_dir(resolved.drive, resolved.dir);
  if (!resolved.host.empty() && resolved.directory) host_path = dos_host_join(host_path, resolved.host);
  struct statvfs fs;
  if (statvfs(host_path.c_str(), &fs) != 0) return DOS_PATH_NOT_FOUND;
  *bytes = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
  return 0;
}
