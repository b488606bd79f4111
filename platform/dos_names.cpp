// DOS names: which host names are 8.3 names, the aliases of the others, the
// file-control-block form and its wildcard matching, and directory listings.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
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

// Plain names first, then aliases with the lowest free number, in host name order.
void dos_assign_names(std::vector<DosEntry>* entries) {
  std::sort(entries->begin(), entries->end(),
            [](const DosEntry& a, const DosEntry& b) { return a.host < b.host; });
  std::set<std::string> used;
  for (DosEntry& e : *entries) {
    e.dos = dos_plain_name(e.host);
    if (!e.dos.empty() && !used.insert(e.dos).second) e.dos.clear();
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

// Regular files and directories of a host directory, with their DOS names.
bool dos_list_directory(const std::string& host_dir, std::vector<DosEntry>* entries) {
  entries->clear();
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) return false;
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
  dos_assign_names(entries);
  return true;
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
  if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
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
