// DOS names: which host names are 8.3 names, the aliases of the others, the
// file-control-block form and its wildcard matching, and directory listings.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <set>
#include <sys/stat.h>

#include "platform/dos_state.h"

// Letters, digits and the punctuation DOS allows in a name.
bool dos_name_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x80) return false;
  return std::isalnum(u) || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// ASCII upper case.
static std::string upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The upper-cased host name when it is a valid 8.3 name, else "".
std::string dos_plain_name(const std::string& host) {
  size_t dot = host.find('.');
  std::string base = host.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : host.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return "";
  if (dot != std::string::npos && ext.empty()) return "";
  for (char c : base + ext)
    if (!dos_name_char(c)) return "";
  return upper(host);
}

// Fills one part of a file-control-block name from text, DOS style: at most width
// characters, "*" fills the rest with "?", later characters are skipped.
static int fill_part(const std::string& text, char* part, size_t width) {
  int wildcard = 0;
  std::memset(part, ' ', width);
  size_t out = 0;
  for (char c : text) {
    if (c == '*') {
      while (out < width) part[out++] = '?';
      return 1;
    }
    if (c == '?') wildcard = 1;
    if (out < width) part[out++] = char(std::toupper(static_cast<unsigned char>(c)));
  }
  return wildcard;
}

// File-control-block form of a path component given by a DOS caller.
int dos_component_fcb(const std::string& component, char fcb[11]) {
  size_t dot = component.find('.');
  std::string base = component.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : component.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string::npos) return -1;
  for (char c : base + ext)
    if (!dos_name_char(c) && c != '?' && c != '*') return -1;
  int wildcard = fill_part(base, fcb, 8);
  wildcard |= fill_part(ext, fcb + 8, 3);
  return wildcard;
}

// "NAME.EXT" from a file-control-block name.
std::string dos_fcb_text(const char fcb[11]) {
  std::string base(fcb, 8), ext(fcb + 8, 3);
  base.erase(base.find_last_not_of(' ') + 1);
  ext.erase(ext.find_last_not_of(' ') == std::string::npos ? 0 : ext.find_last_not_of(' ') + 1);
  return ext.empty() ? base : base + "." + ext;
}

// Position by position, "?" in the pattern matching any character.
bool dos_fcb_match(const char pattern[11], const char name[11]) {
  for (int i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

// Valid characters of text, upper-cased, at most limit of them.
static std::string valid_chars(const std::string& text, size_t limit) {
  std::string out;
  for (char c : text) {
    if (out.size() >= limit) break;
    if (dos_name_char(c)) out += char(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// The n-th alias of a host name: BASE~n.EXT.
std::string dos_alias(const std::string& host, unsigned n) {
  std::string name = host.substr(std::min(host.find_first_not_of('.'), host.size()));
  size_t dot = name.rfind('.');
  std::string base = valid_chars(name.substr(0, dot), 8);
  std::string ext = dot == std::string::npos ? "" : valid_chars(name.substr(dot + 1), 3);
  if (base.empty()) base = "_";
  std::string suffix = "~" + std::to_string(n);
  base = base.substr(0, std::min<size_t>(6, 8 - std::min<size_t>(suffix.size(), 7)));
  std::string alias = base + suffix;
  return ext.empty() ? alias : alias + "." + ext;
}

// A DOS name in its canonical form ("NAME.EXT", upper case, valid characters).
static bool canonical_dos_name(const std::string& name) {
  char fcb[11];
  return name.size() <= 12 && dos_component_fcb(name, fcb) == 0 && dos_fcb_text(fcb) == name;
}

// Names to keep first (when given), then plain names, then aliases with the lowest
// free number, in host name order.
static void assign_names(std::vector<DosEntry>* entries, const std::map<std::string, std::string>* keep) {
  std::sort(entries->begin(), entries->end(),
            [](const DosEntry& a, const DosEntry& b) { return a.host < b.host; });
  std::set<std::string> used;
  for (DosEntry& e : *entries) {
    e.dos.clear();
    if (keep == nullptr) continue;
    auto kept = keep->find(e.host);
    if (kept != keep->end() && canonical_dos_name(kept->second) && used.insert(kept->second).second)
      e.dos = kept->second;
  }
  for (DosEntry& e : *entries) {
    if (!e.dos.empty()) continue;
    std::string plain = dos_plain_name(e.host);
    if (!plain.empty() && used.insert(plain).second) e.dos = plain;
  }
  for (DosEntry& e : *entries) {
    if (!e.dos.empty()) continue;
    for (unsigned n = 1;; ++n) {
      std::string alias = dos_alias(e.host, n);
      if (used.insert(alias).second) {
        e.dos = alias;
        break;
      }
    }
  }
}

// The names by the rule alone.
void dos_assign_names(std::vector<DosEntry>* entries) { assign_names(entries, nullptr); }

// ---- Names kept while the program runs ----
// A DOS name once handed out goes on standing for the same host name while that
// exists, as the short names a DOS disk stores do: a name that appears later takes a
// free number instead of pushing the others along, and a name that goes away frees
// its alias. The first listing of a directory gives the names by the rule alone, so a
// program started afresh shows the same names for the same directory content.
// Programs started from here are given the names that differ from the rule
// (dos_kept_names_export), so a name the shell composed means the same file to them.

// One directory's names as last listed, by device and inode (the same directory
// reached through a link or another drive is the same).
struct KeptDirectory {
  std::map<std::string, std::string> names;  // host name -> DOS name
  bool changed;                              // its content changed since the first listing
  uint64_t last_use;
  std::string path;                          // host path of the last listing ("" when passed on)
  struct timespec modified;                  // the directory's modification time then
};
static std::map<std::pair<dev_t, ino_t>, KeptDirectory> kept_directories;
static uint64_t listings;
constexpr size_t kept_directory_limit = 1024;

// Forgets the directory listed longest ago, one whose names follow the rule if any.
static void forget_a_directory() {
  auto oldest = kept_directories.end();
  for (auto it = kept_directories.begin(); it != kept_directories.end(); ++it) {
    if (oldest == kept_directories.end() || (oldest->second.changed && !it->second.changed) ||
        (oldest->second.changed == it->second.changed && it->second.last_use < oldest->second.last_use))
      oldest = it;
  }
  if (oldest != kept_directories.end()) kept_directories.erase(oldest);
}

// Names a directory's entries, keeping the names it showed before.
static void name_entries(const std::string& path, const struct stat& self, std::vector<DosEntry>* entries) {
  auto key = std::make_pair(self.st_dev, self.st_ino);
  auto found = kept_directories.find(key);
  if (found == kept_directories.end()) {
    dos_assign_names(entries);
    if (kept_directories.size() >= kept_directory_limit) forget_a_directory();
    KeptDirectory& added = kept_directories[key];
    for (const DosEntry& e : *entries) added.names.emplace(e.host, e.dos);
    added.changed = false;
    added.last_use = ++listings;
    added.path = path;
    added.modified = self.st_mtim;
    return;
  }
  KeptDirectory& kept = found->second;
  kept.path = path;
  kept.modified = self.st_mtim;
  // Names a parent passed on are only the ones that differ: the first listing here
  // completes them.
  bool complete = kept.last_use != 0;
  kept.last_use = ++listings;
  bool same = complete && entries->size() == kept.names.size();
  for (size_t i = 0; same && i < entries->size(); ++i) same = kept.names.count((*entries)[i].host) != 0;
  if (same) {
    std::sort(entries->begin(), entries->end(),
              [](const DosEntry& a, const DosEntry& b) { return a.host < b.host; });
    for (DosEntry& e : *entries) e.dos = kept.names[e.host];
    return;
  }
  assign_names(entries, &kept.names);
  kept.changed = true;
  kept.names.clear();
  for (const DosEntry& e : *entries) kept.names.emplace(e.host, e.dos);
}

// Regular files and directories of a host directory, with their DOS names.
bool dos_list_directory(const std::string& host_dir, std::vector<DosEntry>* entries) {
  entries->clear();
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) return false;
  struct stat self;
  bool identified = fstat(dirfd(dir), &self) == 0;
  while (struct dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    bool directory;
    if (d->d_type == DT_DIR) {
      directory = true;
    } else if (d->d_type == DT_REG) {
      directory = false;
    } else if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
      struct stat st;
      if (stat(dos_host_join(host_dir, d->d_name).c_str(), &st) != 0) continue;
      if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
      directory = S_ISDIR(st.st_mode);
    } else {
      continue;
    }
    entries->push_back(DosEntry{d->d_name, "", directory});
  }
  closedir(dir);
  if (identified)
    name_entries(host_dir, self, entries);
  else
    dos_assign_names(entries);
  return true;
}

// Hex digits of a text, so that any host name travels in an environment variable.
std::string dos_hex(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The text of hex digits; false when they are not.
bool dos_unhex(const std::string& hex, std::string* text) {
  if (hex.size() % 2 != 0) return false;
  text->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (char c : {hex[i], hex[i + 1]}) {
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    text->push_back(char(value));
  }
  return true;
}

// "device:inode/hexname=NAME/..." for each directory whose names differ from the
// rule, joined by ";": its entries whose DOS name is not simply their own (the ones
// that keep the others where they are). At most limit characters; the directories
// listed last come first.
std::string dos_kept_names_export(size_t limit) {
  // Directories that changed since their last listing are listed again, so that the
  // names a new entry pushed aside are passed on as this program would show them.
  std::vector<DosEntry> entries;
  for (auto& [key, kept] : kept_directories) {
    struct stat st;
    if (kept.path.empty() || stat(kept.path.c_str(), &st) != 0 || st.st_dev != key.first || st.st_ino != key.second)
      continue;
    if (st.st_mtim.tv_sec != kept.modified.tv_sec || st.st_mtim.tv_nsec != kept.modified.tv_nsec) {
      uint64_t use = kept.last_use;
      dos_list_directory(kept.path, &entries);
      kept.last_use = use;
    }
  }
  std::vector<decltype(kept_directories)::iterator> differing;
  for (auto it = kept_directories.begin(); it != kept_directories.end(); ++it) {
    KeptDirectory& kept = it->second;
    if (!kept.changed) continue;
    if (kept.last_use == 0) {  // passed on by the parent and not listed here: as it came
      differing.push_back(it);
      continue;
    }
    std::vector<DosEntry> fresh;
    for (const auto& [host, dos] : kept.names) fresh.push_back(DosEntry{host, "", false});
    dos_assign_names(&fresh);
    bool differs = false;
    for (const DosEntry& e : fresh) differs = differs || kept.names[e.host] != e.dos;
    if (differs)
      differing.push_back(it);
    else
      kept.changed = false;  // back to the rule: nothing to pass on until it changes again
  }
  std::sort(differing.begin(), differing.end(),
            [](const auto& a, const auto& b) { return a->second.last_use > b->second.last_use; });
  std::string out;
  for (const auto& it : differing) {
    std::string text = std::to_string(it->first.first) + ":" + std::to_string(it->first.second);
    for (const auto& [host, dos] : it->second.names)
      if (dos != dos_plain_name(host)) text += "/" + dos_hex(host) + "=" + dos;
    if (out.size() + text.size() + 1 > limit) break;
    out += (out.empty() ? "" : ";") + text;
  }
  return out;
}

// Starts with no names kept but those a parent passed on (what
// dos_kept_names_export gave it); malformed parts are passed over.
void dos_kept_names_start(const char* passed) {
  kept_directories.clear();
  listings = 0;
  for (const std::string& directory : dos_split(passed != nullptr ? passed : "", ';')) {
    std::vector<std::string> parts = dos_split(directory, '/');
    unsigned long long device, inode;
    char end;
    if (parts.empty() || std::sscanf(parts[0].c_str(), "%llu:%llu%c", &device, &inode, &end) != 2) continue;
    KeptDirectory kept{{}, true, 0, "", {}};
    for (size_t i = 1; i < parts.size(); ++i) {
      size_t eq = parts[i].find('=');
      std::string host;
      if (eq == std::string::npos || !dos_unhex(parts[i].substr(0, eq), &host)) continue;
      std::string dos = parts[i].substr(eq + 1);
      if (!host.empty() && canonical_dos_name(dos)) kept.names[host] = dos;
    }
    kept_directories[{dev_t(device), ino_t(inode)}] = kept;
  }
}

// 29h: the file-control-block parse.
int dos_parse_name(const char* text, uint8_t control, DosFcbName* fcb, const char** end) {
  dos_ensure_started();
  const char* p = text != nullptr ? text : "";
  auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  auto ends_name = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x21 || std::strchr(".\"/\\[]:|<>+=;,", c) != nullptr;
  };
  while (is_blank(*p)) ++p;
  if ((control & DOS_PARSE_SKIP_SEPARATOR) && *p != '\0' && std::strchr(":.;,=+", *p) != nullptr) {
    ++p;
    while (is_blank(*p)) ++p;
  }
  int result = 0;
  if (dos_drive_letter(p[0]) && p[1] == ':') {
    uint8_t drive = uint8_t(std::toupper(static_cast<unsigned char>(p[0])) - 'A');
    fcb->drive = uint8_t(drive + 1);
    if (!dos_drive_exists(drive)) result = 0xFF;
    p += 2;
  } else if (!(control & DOS_PARSE_KEEP_DRIVE)) {
    fcb->drive = 0;
  }
  std::string base, ext;
  while (!ends_name(*p)) base += *p++;
  bool has_dot = *p == '.';
  if (has_dot) {
    ++p;
    while (!ends_name(*p)) ext += *p++;
  }
  int wildcard = 0;
  if (!base.empty() || !(control & DOS_PARSE_KEEP_NAME)) wildcard |= fill_part(base, fcb->name, 8);
  if (!ext.empty() || !(control & DOS_PARSE_KEEP_EXTENSION)) wildcard |= fill_part(ext, fcb->name + 8, 3);
  // A name kept from before may hold wildcards too.
  for (char c : fcb->name)
    if (c == '?') wildcard = 1;
  if (end != nullptr) *end = p;
  return result == 0xFF ? 0xFF : wildcard;
}

// The given name cut to 8.3, case kept.
std::string dos_created_name(const std::string& given) {
  size_t dot = given.find('.');
  std::string base = given.substr(0, std::min<size_t>(dot, 8));
  if (dot == std::string::npos || dot + 1 >= given.size()) return base;
  return base + "." + given.substr(dot + 1, 3);
}
