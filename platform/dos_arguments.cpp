// Host command lines: an argument typed in a host shell is a host path, given to the
// program in the DOS form that names the same file; a host directory too deep for DOS
// gets a drive letter of its own, as SUBST gives one.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_state.h"

namespace {

// An absolute host path typed as a host shell takes it: relative to the host's
// current directory, "." dropped, ".." going up (never above the root).
std::vector<std::string> host_names(const std::string& typed) {
  std::string path = typed;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    path = std::string(getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/") + "/" + path;
  }
  std::vector<std::string> names;
  for (const std::string& name : dos_split(path, '/')) {
    if (name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  return names;
}

// The existing part of a host path: each name found in its directory as typed, else
// one differing only in case (as DOS finds names), walking down from the root.
struct HostWalk {
  std::string path = "/";  // the host path of what was found, as the host spells it
  size_t found = 0;         // how many names were found
  bool directory = true;    // what was found last is a directory
};

HostWalk walk(const std::vector<std::string>& names) {
  HostWalk w;
  std::vector<DosEntry> entries;
  for (const std::string& name : names) {
    if (!w.directory) break;
    std::string next = dos_host_join(w.path, name);
    struct stat st;
    if (stat(next.c_str(), &st) != 0) {
      const DosEntry* entry = dos_list_directory(w.path, &entries) ? dos_find_host(entries, name) : nullptr;
      if (entry == nullptr) break;
      next = dos_host_join(w.path, entry->host);
      if (stat(next.c_str(), &st) != 0) break;
    }
    w.path = next;
    w.directory = S_ISDIR(st.st_mode);
    ++w.found;
  }
  return w;
}

// The host directory holding a host path ("/" for the root itself).
std::string parent_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The DOS form of an existing host path as the drives stand, "" when it has none.
std::string dos_form(const std::string& host) {
  char text[PATH_MAX];
  return dos_path_from_host(host.c_str(), text, sizeof text) == 0 ? text : "";
}

// Whether a DOS directory ("X:\..." form) is within what DOS allows a directory (the
// limit of a current directory), and a path of name_length more characters after it
// within what DOS allows a path.
bool fits(const std::string& dos_dir, size_t name_length) {
  if (dos_dir.size() < 3) return false;
  size_t length = dos_dir.size() + (name_length > 0 && dos_dir.back() != '\\' ? 1 : 0) + name_length;
  return dos_dir.size() - 3 < dos_directory_size && length < dos_path_size;
}

// The deepest directory holding both host directories.
std::string common_directory(const std::string& a, const std::string& b) {
  std::vector<std::string> x = dos_split(a, '/'), y = dos_split(b, '/');
  std::string out;
  for (size_t i = 0; i < x.size() && i < y.size() && x[i] == y[i]; ++i) out += "/" + x[i];
  return out.empty() ? "/" : out;
}

// Roots the first free drive letter from D: on at a host directory; -1 when none is
// free or the directory cannot be passed on to started programs (TOVEL_DRIVES
// separates drives with ";").
int add_drive(const std::string& host_dir) {
  char real[PATH_MAX];
  if (realpath(host_dir.c_str(), real) == nullptr || std::strchr(real, ';') != nullptr) return -1;
  for (int d = 3; d < 26; ++d) {
    DosDrive& drive = dos_world.drives[d];
    if (drive.present) continue;
    drive = DosDrive{true, real, {}};
    return d;
  }
  return -1;
}

// A drive added for good: the programs this one starts set it up too.
void keep_drive(int d) {
  const char* drives = std::getenv("TOVEL_DRIVES");
  std::string value = drives != nullptr ? drives : "";
  if (!value.empty() && value.back() != ';') value += ';';
  value += std::string(1, char('A' + d)) + "=" + dos_world.drives[d].root;
  setenv("TOVEL_DRIVES", value.c_str(), 1);
}

// A drive for a host directory DOS cannot reach with name_length characters after it:
// rooted at the deepest directory holding both it and the current directory when
// both fit then, else at the directory itself. False when no drive makes it fit.
bool root_drive_for(const std::string& dir, size_t name_length) {
  if (!fits("X:\\", name_length)) return false;  // not even at a drive's root
  std::string cwd = dos_host_cwd();
  std::string common = common_directory(dir, cwd);
  if (common != dir && common != "/") {
    int d = add_drive(common);
    if (d >= 0 && fits(dos_form(dir), name_length) && fits(dos_form(cwd), 0)) {
      keep_drive(d);
      return true;
    }
    if (d >= 0) dos_world.drives[d] = DosDrive{};
  }
  int d = add_drive(dir);
  if (d < 0) return false;
  keep_drive(d);
  return fits(dos_form(dir), name_length);
}

// dir\name in DOS form.
std::string dos_join(const std::string& dos_dir, const std::string& name) {
  return dos_dir.back() == '\\' ? dos_dir + name : dos_dir + "\\" + name;
}

// The DOS form of a directory with a name after it, a drive rooted at the directory
// when DOS cannot reach it otherwise; "" when nothing makes it fit.
std::string dos_form_in(const std::string& host_dir, const std::string& name) {
  std::string dir = dos_form(host_dir);
  if (!fits(dir, name.size())) {
    if (!root_drive_for(host_dir, name.size())) return "";
    dir = dos_form(host_dir);
  }
  return name.empty() ? dir : dos_join(dir, name);
}

// The DOS form of an existing host entry, a drive rooted at its directory (at itself
// when it is a directory) when DOS cannot reach it otherwise.
std::string dos_form_of_entry(const std::string& host, bool directory) {
  std::string full = dos_form(host);
  size_t cut = full.find_last_of('\\');
  if (full.empty()) return "";
  if (directory ? fits(full, 0) : fits(full.substr(0, cut == 2 ? 3 : cut), full.size() - cut - 1)) return full;
  if (directory) return dos_form_in(host, "");
  std::string name = full.substr(cut + 1);
  return dos_form_in(parent_of(host), name);
}

// Whether anything in a DOS directory matches a pattern.
bool pattern_matches(const std::string& dos_pattern) {
  DosFind find;
  return dos_find_first(dos_pattern.c_str(), DOS_ATTR_DIRECTORY | DOS_ATTR_HIDDEN, &find) == 0;
}

// Whether an existing host directory's DOS form fits, known without listing the
// directories above it (which naming its components takes): when C: is the only
// drive, the form is C:\ and a name of each component, and each has one of at most
// 12 characters when every directory above can be read (an alias is longer only
// in a directory of ten million names alike).
bool surely_fits(const std::string& host_dir, size_t name_length) {
  for (int d = 0; d < 26; ++d)
    if (d != 2 && dos_world.drives[d].present) return false;
  std::vector<std::string> names = dos_split(host_dir, '/');
  size_t longest = 3 + names.size() * 13;  // "C:\" and the names, each with a "\" after it
  struct stat st;
  if (longest - 3 > dos_directory_size || longest + name_length >= dos_path_size || host_dir.empty() ||
      host_dir[0] != '/' || stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  std::string above = "/";
  for (const std::string& name : names) {
    if (name == "." || name == ".." || access(above.c_str(), R_OK) != 0) return false;
    above = dos_host_join(above, name);
  }
  return true;
}

// Whether an existing host directory's DOS form fits with name_length characters after it.
bool form_fits(const std::string& host_dir, size_t name_length) {
  return surely_fits(host_dir, name_length) || fits(dos_form(host_dir), name_length);
}

// Whether the typed text is a DOS path already that DOS takes as it stands for what it
// names on the host: every component an 8.3 name or alias as typed (nothing DOS
// would cut or refuse, no "." or ".."), found in the host directory meant (and as the
// host entry meant, when host_name is given), that directory within DOS's limits
// with name_length characters after it.
bool dos_takes_as_typed(const std::string& typed, const std::string& host_dir, const std::string& host_name,
                        size_t name_length) {
  if (typed.size() >= dos_path_size) return false;
  for (const std::string& name : dos_split(typed, '/')) {
    char fcb[11];
    int kind = dos_component_fcb(name, fcb);
    if (name == "." || name == ".." || kind < 0) return false;
    if (kind == 0 && dos_fcb_text(fcb) != dos_plain_name(name)) return false;
  }
  DosPath resolved;
  if (dos_resolve(typed.c_str(), &resolved) != 0 || dos_host_dir(resolved.drive, resolved.dir) != host_dir) return false;
  if (!host_name.empty() && resolved.host != host_name) return false;
  return form_fits(host_dir, name_length);
}

}  // namespace

int dos_host_argument(const char* argument, char* buffer, size_t capacity) {
  dos_ensure_started();
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  if (argument == nullptr || argument[0] == '\0') return DOS_PATH_NOT_FOUND;
  std::string typed = argument;
  bool closing = typed.back() == '/';
  std::vector<std::string> names = host_names(typed);
  bool pattern = !names.empty() && names.back().find_first_of("*?") != std::string::npos;
  std::vector<std::string> dir_names = names;
  if (pattern) dir_names.pop_back();
  HostWalk found = walk(dir_names);
  std::string text;
  if (!pattern && found.found == names.size()) {
    // An existing file or directory; a directory typed with a closing "/" keeps it.
    if (closing && !found.directory) return DOS_PATH_NOT_FOUND;
    if (!names.empty()) {
      std::string parent = parent_of(found.path);
      std::string host_name = found.path.substr(parent.size() + (parent == "/" ? 0 : 1));
      size_t name_length = found.directory ? 0 : host_name.size();
      if (dos_takes_as_typed(typed, parent, host_name, name_length)) return DOS_PATH_NOT_FOUND;
    }
    text = dos_form_of_entry(found.path, found.directory);
    if (!text.empty() && closing && text.back() != '\\') text += '\\';
  } else {
    // A pattern, or a name that does not exist: its directory must exist.
    if (!found.directory || found.found + 1 != names.size() || (pattern && closing)) return DOS_PATH_NOT_FOUND;
    std::string name = names.back();
    if (dos_takes_as_typed(typed, found.path, "", name.size())) return DOS_PATH_NOT_FOUND;
    if (pattern) {
      text = dos_form_in(found.path, name);
      if (!text.empty() && !pattern_matches(text)) text.clear();
    }
    // Nothing of that name: the name as typed, in its directory's DOS form only when a
    // directory was typed (a bare name stays as typed: it may be no path at all).
    if (text.empty()) {
      if (typed.find('/') == std::string::npos) return DOS_PATH_NOT_FOUND;
      text = dos_form_in(found.path, closing ? name + "\\" : name);
    }
  }
  if (text.empty()) return DOS_PATH_NOT_FOUND;
  return dos_copy_out(text, buffer, capacity) ? 0 : DOS_PATH_NOT_FOUND;
}

int dos_reach_current_directory() {
  dos_ensure_started();
  std::string here = dos_host_cwd();
  size_t root_length;
  uint8_t holding = dos_drive_holding(here, &root_length);
  if (!form_fits(here, 0)) {
    int d = add_drive(here);
    if (d < 0) return DOS_PATH_NOT_FOUND;
    keep_drive(d);
    holding = uint8_t(d);
    root_length = dos_world.drives[d].root.size();
  }
  if (holding != dos_world.current) {
    // The drive that reaches it becomes current; the old one goes back to its root,
    // where DOS can name its directory.
    dos_world.drives[dos_world.current].cwd.clear();
    dos_world.current = holding;
    dos_world.drives[holding].cwd = dos_split_host(here, root_length);
  }
  return form_fits(here, 0) ? 0 : DOS_PATH_NOT_FOUND;
}
