// Drives, current directories and paths: DOS paths resolved to host names and host
// paths shown as DOS paths.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/dos_state.h"

// A directory of a drive as a host path.
std::string dos_host_dir(uint8_t drive, const std::vector<std::string>& dir) {
  std::string path = dos_world.drives[drive].root;
  for (const std::string& name : dir) path = dos_host_join(path, name);
  return path;
}

// dir/name without a doubled slash at the root.
std::string dos_host_join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The host path of the current drive's current directory.
std::string dos_host_cwd() {
  dos_ensure_started();
  return dos_host_dir(dos_world.current, dos_world.drives[dos_world.current].cwd);
}

// The host process follows the current drive's current directory, so that relative
// host paths and started programs see the same directory DOS does.
void dos_sync_host_cwd() {
  if (chdir(dos_host_cwd().c_str()) != 0) {
    // The directory vanished; DOS keeps naming it and later calls fail on it.
  }
}

// "D;C=hexdir;D=hexdir": the current drive, then each drive's current directory.
std::string dos_directories_export() {
  dos_ensure_started();
  std::string out(1, char('A' + dos_world.current));
  for (int d = 0; d < 26; ++d) {
    const DosDrive& drive = dos_world.drives[d];
    if (drive.present) out += std::string(";") + char('A' + d) + "=" + dos_hex(dos_host_dir(uint8_t(d), drive.cwd));
  }
  return out;
}

// Whether an absolute host path lies at or below a drive's root, and the root's
// length in it (0 for "/").
static bool below_root(const DosDrive& drive, const std::string& path, size_t* root_length) {
  *root_length = drive.root == "/" ? 0 : drive.root.size();
  if (!drive.present || path.empty() || path[0] != '/') return false;
  if (*root_length == 0) return true;
  return path.compare(0, *root_length, drive.root) == 0 && (path.size() == *root_length || path[*root_length] == '/');
}

// Takes the directories a parent passed on where they still make sense here.
void dos_directories_start(const char* passed) {
  std::vector<std::string> items = dos_split(passed != nullptr ? passed : "", ';');
  if (items.empty()) return;
  // The current drive: the parent's, when the host's current directory is on it.
  char cwd[PATH_MAX];
  size_t root_length;
  if (items[0].size() == 1 && items[0][0] >= 'A' && items[0][0] <= 'Z' && getcwd(cwd, sizeof cwd) != nullptr) {
    uint8_t d = uint8_t(items[0][0] - 'A');
    if (below_root(dos_world.drives[d], cwd, &root_length)) {
      dos_world.drives[dos_world.current].cwd.clear();
      dos_world.current = d;
      dos_world.drives[d].cwd = dos_split_host(cwd, root_length);
    }
  }
  for (size_t i = 1; i < items.size(); ++i) {
    const std::string& item = items[i];
    std::string path;
    if (item.size() < 2 || item[1] != '=' || item[0] < 'A' || item[0] > 'Z' || !dos_unhex(item.substr(2), &path))
      continue;
    uint8_t d = uint8_t(item[0] - 'A');
    struct stat st;
    if (d == dos_world.current || !below_root(dos_world.drives[d], path, &root_length)) continue;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    dos_world.drives[d].cwd = dos_split_host(path, root_length);
  }
}

// The entry of a listing whose host name is name: that very name, else the first (in
// host name order) that differs only in case; nullptr when none.
const DosEntry* dos_find_host(const std::vector<DosEntry>& entries, const std::string& name) {
  const DosEntry* any_case = nullptr;
  for (const DosEntry& e : entries) {
    if (e.host == name) return &e;
    if (any_case == nullptr && dos_same_name_any_case(e.host, name)) any_case = &e;
  }
  return any_case;
}

// The DOS name of the entry called host in a host directory, "" when it is not there.
std::string dos_name_in(const std::string& host_dir, const std::string& host) {
  DosEntry entry;
  return dos_directory_entry(host_dir, DosLookup::host_name, host, &entry) == 1 ? entry.dos : "";
}

// The 8.3 names of the components of a drive directory.
bool dos_dir_names(uint8_t drive, const std::vector<std::string>& dir, std::vector<std::string>* names) {
  names->clear();
  std::vector<std::string> walked;
  for (const std::string& name : dir) {
    std::string dos = dos_name_in(dos_host_dir(drive, walked), name);
    if (dos.empty()) return false;
    names->push_back(dos);
    walked.push_back(name);
  }
  return true;
}

// Whether a component is an 8.3 name as it stands: DOS neither refuses nor cuts it.
static bool whole_dos_name(const std::string& name, int kind, const char fcb[11]) {
  if (kind < 0) return false;
  std::string upper = name;
  for (char& c : upper) c = dos_upper(c);
  return dos_fcb_text(fcb) == upper;
}

// The drive, ":\", and the names joined by backslashes: X:\A\B.
std::string dos_path_text(uint8_t drive, const std::vector<std::string>& names) {
  std::string text(1, char('A' + drive));
  text += ":\\";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += '\\';
    text += names[i];
  }
  return text;
}

// Resolves a DOS path component by component.
int dos_resolve(const char* path, DosPath* out) {
  dos_ensure_started();
  *out = DosPath{};
  if (path == nullptr) return DOS_PATH_NOT_FOUND;
  size_t length = std::strlen(path);
  if (length == 0 || length >= dos_path_size) return DOS_PATH_NOT_FOUND;
  const char* p = path;
  uint8_t drive = dos_world.current;
  if (dos_drive_letter(p[0]) && p[1] == ':') {
    drive = uint8_t(std::toupper(static_cast<unsigned char>(p[0])) - 'A');
    p += 2;
  }
  if (!dos_world.drives[drive].present) return DOS_INVALID_DRIVE;
  out->drive = drive;
  if (*p == '\\' || *p == '/') {
    ++p;
  } else {
    out->dir = dos_world.drives[drive].cwd;
  }
  std::vector<std::string> parts;
  std::string part;
  for (;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      parts.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  DosEntry entry;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& name = parts[i];
    bool last = i + 1 == parts.size();
    if (name.empty() && !last) {
      if (i == 0) continue;  // "C:\\" was already taken as the root
      return DOS_PATH_NOT_FOUND;
    }
    if (name.empty() || name == ".") {
      continue;
    }
    if (name == "..") {
      if (out->dir.empty()) return DOS_PATH_NOT_FOUND;
      out->dir.pop_back();
      continue;
    }
    char fcb[11];
    int kind = dos_component_fcb(name, fcb);
    bool wildcard = name.find_first_of("*?") != std::string::npos;
    if (wildcard && (kind < 0 || !last)) return DOS_PATH_NOT_FOUND;
    // An 8.3 name or alias is looked up as DOS does; a component DOS would refuse or
    // cut names the host entry it spells out (case aside, code page 437 as the host's
    // UTF-8), so long names typed in full reach their files.
    std::string host_dir = dos_host_dir(drive, out->dir);
    int looked = kind >= 0 ? dos_directory_entry(host_dir, DosLookup::dos_name, dos_fcb_text(fcb), &entry) : 0;
    if (looked >= 0 && !wildcard && !whole_dos_name(name, kind, fcb)) {
      DosEntry spelled;
      int spelled_looked = dos_directory_entry(host_dir, DosLookup::host_name_any_case, cp437_to_utf8(name), &spelled);
      if (spelled_looked != 0) looked = spelled_looked;
      if (spelled_looked > 0) entry = spelled;
    }
    if (looked < 0) return DOS_PATH_NOT_FOUND;
    if (wildcard) {
      out->given = name;
      out->directory = false;
      return 0;
    }
    const DosEntry* found = looked > 0 ? &entry : nullptr;
    if (found == nullptr && kind < 0) return DOS_PATH_NOT_FOUND;
    if (!last) {
      if (found == nullptr || !found->directory) return DOS_PATH_NOT_FOUND;
      out->dir.push_back(found->host);
      continue;
    }
    out->given = name;
    if (found != nullptr) {
      out->host = found->host;
      out->dos = found->dos;
      out->directory = found->directory;
    }
    return 0;
  }
  // The path names a directory itself ("C:", "\\", "..", "DIR\\").
  struct stat st;
  if (stat(dos_host_dir(drive, out->dir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DOS_PATH_NOT_FOUND;
  out->directory = true;
  return 0;
}

// 19h: the current drive.
uint8_t dos_get_drive() {
  dos_ensure_started();
  return dos_world.current;
}

// Whether a drive letter is in use.
int dos_drive_exists(uint8_t drive) {
  dos_ensure_started();
  return drive < 26 && dos_world.drives[drive].present ? 1 : 0;
}

// 0Eh: makes a drive current; the host process follows it.
int dos_set_drive(uint8_t drive) {
  if (!dos_drive_exists(drive)) return DOS_INVALID_DRIVE;
  dos_world.current = drive;
  dos_sync_host_cwd();
  return 0;
}

// 47h: the drive's current directory in 8.3 names, "A\\B" form.
int dos_get_cwd(uint8_t drive, char* buffer, size_t capacity) {
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  if (!dos_drive_exists(drive)) return DOS_INVALID_DRIVE;
  std::vector<std::string> names;
  if (!dos_dir_names(drive, dos_world.drives[drive].cwd, &names)) return DOS_PATH_NOT_FOUND;
  std::string text = dos_path_text(drive, names).substr(3);
  return dos_copy_out(text, buffer, capacity) ? 0 : DOS_PATH_NOT_FOUND;
}

// The directory a path names (it must exist and be a directory).
static int directory_of(const char* path, DosPath* resolved, std::vector<std::string>* dir) {
  int error = dos_resolve(path, resolved);
  if (error != 0) return error;
  *dir = resolved->dir;
  if (resolved->given.empty()) return 0;
  if (resolved->host.empty() || !resolved->directory) return DOS_PATH_NOT_FOUND;
  dir->push_back(resolved->host);
  return 0;
}

// 3Bh: sets the current directory of the path's drive.
int dos_chdir(const char* path) {
  DosPath resolved;
  std::vector<std::string> dir;
  int error = directory_of(path, &resolved, &dir);
  if (error != 0) return error;
  std::vector<std::string> names;
  if (!dos_dir_names(resolved.drive, dir, &names)) return DOS_PATH_NOT_FOUND;
  if (dos_path_text(resolved.drive, names).size() - 3 >= dos_directory_size) return DOS_PATH_NOT_FOUND;
  dos_world.drives[resolved.drive].cwd = dir;
  if (resolved.drive == dos_world.current) dos_sync_host_cwd();
  return 0;
}

// 39h: creates a directory with the name as given.
int dos_mkdir(const char* path) {
  DosPath resolved;
  int error = dos_resolve(path, &resolved);
  if (error != 0) return error;
  if (resolved.given.empty() || !resolved.host.empty()) return DOS_ACCESS_DENIED;
  char fcb[11];
  if (dos_component_fcb(resolved.given, fcb) != 0) return DOS_PATH_NOT_FOUND;
  std::string host = dos_host_join(dos_host_dir(resolved.drive, resolved.dir), dos_created_name(resolved.given));
  if (mkdir(host.c_str(), 0777) == 0) return 0;
  return errno == ENOENT || errno == ENOTDIR ? DOS_PATH_NOT_FOUND : DOS_ACCESS_DENIED;
}

// True when dir is cwd or one of its parents.
static bool holds(const std::vector<std::string>& dir, const std::vector<std::string>& cwd) {
  if (dir.size() > cwd.size()) return false;
  for (size_t i = 0; i < dir.size(); ++i)
    if (dir[i] != cwd[i]) return false;
  return true;
}

// 3Ah: removes an empty directory that no drive has as its current directory.
int dos_rmdir(const char* path) {
  DosPath resolved;
  std::vector<std::string> dir;
  int error = directory_of(path, &resolved, &dir);
  if (error != 0) return error;
  if (dir.empty()) return DOS_ACCESS_DENIED;
  if (holds(dir, dos_world.drives[resolved.drive].cwd)) return DOS_CURRENT_DIRECTORY;
  if (rmdir(dos_host_dir(resolved.drive, dir).c_str()) == 0) return 0;
  return errno == ENOENT ? DOS_PATH_NOT_FOUND : DOS_ACCESS_DENIED;
}

// 60h: the path in full DOS form.
int dos_full_path(const char* path, char* buffer, size_t capacity) {
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  DosPath resolved;
  int error = dos_resolve(path, &resolved);
  if (error != 0) return error;
  std::vector<std::string> names;
  if (!dos_dir_names(resolved.drive, resolved.dir, &names)) return DOS_PATH_NOT_FOUND;
  if (!resolved.host.empty()) {
    names.push_back(resolved.dos);
  } else if (!resolved.given.empty()) {
    char fcb[11];
    if (dos_component_fcb(resolved.given, fcb) == 0) {
      names.push_back(dos_fcb_text(fcb));
    } else {
      std::string last = resolved.given;
      for (char& c : last) c = dos_upper(c);
      names.push_back(last);
    }
  }
  return dos_copy_out(dos_path_text(resolved.drive, names), buffer, capacity) ? 0 : DOS_PATH_NOT_FOUND;
}

// The host path a DOS path stands for.
int dos_host_path(const char* path, char* buffer, size_t capacity) {
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  DosPath resolved;
  int error = dos_resolve(path, &resolved);
  if (error != 0) return error;
  std::string host = dos_host_dir(resolved.drive, resolved.dir);
  if (!resolved.given.empty())
    host = dos_host_join(host, resolved.host.empty() ? dos_created_name(resolved.given) : resolved.host);
  return dos_copy_out(host, buffer, capacity) ? 0 : DOS_PATH_NOT_FOUND;
}

// The non-empty pieces of a text between separators.
std::vector<std::string> dos_split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(separator, i);
    if (j == std::string::npos) j = text.size();
    if (j > i) pieces.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  return pieces;
}

// The names of a host path after its first length characters.
std::vector<std::string> dos_split_host(const std::string& path, size_t length) {
  return dos_split(path.substr(std::min(length, path.size())), '/');
}

// "/a/./b/../c" -> "/a/c"; relative paths start at the host's current directory.
static std::string normal_host_path(const char* host_path) {
  std::string path = host_path;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    path = std::string(getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/") + "/" + path;
  }
  std::vector<std::string> names;
  for (const std::string& name : dos_split_host(path, 0)) {
    if (name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  std::string out;
  for (const std::string& name : names) out += "/" + name;
  return out.empty() ? "/" : out;
}

// The drive with the longest root holding path; 2 (C:) always does.
uint8_t dos_drive_holding(const std::string& path, size_t* root_length) {
  uint8_t best = 2;
  *root_length = 0;
  for (int d = 0; d < 26; ++d) {
    const DosDrive& drive = dos_world.drives[d];
    if (!drive.present || drive.root == "/") continue;
    size_t n = drive.root.size();
    if (n > *root_length && path.compare(0, n, drive.root) == 0 && (path.size() == n || path[n] == '/')) {
      best = uint8_t(d);
      *root_length = n;
    }
  }
  return best;
}

// DOS form of a host path whose drive root is known.
static int dos_form(const std::string& path, uint8_t drive, size_t root_length, std::string* out) {
  std::vector<std::string> host_names = dos_split_host(path, root_length);
  std::vector<std::string> names;
  std::vector<std::string> walked;
  for (size_t k = 0; k < host_names.size(); ++k) {
    std::string dos = dos_name_in(dos_host_dir(drive, walked), host_names[k]);
    if (!dos.empty()) {
      names.push_back(dos);
    } else {
      std::string plain = dos_plain_name(host_names[k]);
      if (plain.empty() || k + 1 != host_names.size()) return DOS_PATH_NOT_FOUND;
      names.push_back(plain);
    }
    walked.push_back(host_names[k]);
  }
  *out = dos_path_text(drive, names);
  return 0;
}

// Host path to DOS path: the lexical path first, else the path with links resolved
// (a drive root is stored resolved).
int dos_path_from_host(const char* host_path, char* buffer, size_t capacity) {
  dos_ensure_started();
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  if (host_path == nullptr) return DOS_PATH_NOT_FOUND;
  std::string lexical = normal_host_path(host_path);
  std::string candidates[2] = {lexical, ""};
  char real[PATH_MAX];
  if (realpath(lexical.c_str(), real) != nullptr) candidates[1] = real;
  size_t best_length = 0;
  const std::string* best = &candidates[0];
  uint8_t best_drive = dos_drive_holding(candidates[0], &best_length);
  if (!candidates[1].empty()) {
    size_t length;
    uint8_t drive = dos_drive_holding(candidates[1], &length);
    if (length > best_length) {
      best = &candidates[1];
      best_drive = drive;
      best_length = length;
    }
  }
  std::string text;
  int error = dos_form(*best, best_drive, best_length, &text);
  if (error != 0 && best != &candidates[1] && !candidates[1].empty()) {
    best_drive = dos_drive_holding(candidates[1], &best_length);
    error = dos_form(candidates[1], best_drive, best_length, &text);
  }
  if (error != 0) return error;
  return dos_copy_out(text, buffer, capacity) ? 0 : DOS_PATH_NOT_FOUND;
}
