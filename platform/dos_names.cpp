// DOS names: which host names are 8.3 names, the aliases of the others, the
// file-control-block form and its wildcard matching, and directory listings.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/dos_state.h"

// Letters, digits, the punctuation DOS allows in a name, and the characters of code
// page 437 beyond ASCII (80h-FFh).
bool dos_name_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  return std::isalnum(u) || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Upper case of the ASCII letters only (DOS names keep their other characters).
static std::string upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = dos_upper(c);
  return out;
}

// The DOS name of a host name: its characters in code page 437, ASCII letters
// upper-cased, when that is a valid 8.3 name; else "".
std::string dos_plain_name(const std::string& host) {
  std::string name = host;
  for (unsigned char c : host) {
    if (c >= 0x80) {
      if (utf8_to_cp437(host, &name) != 0) return "";
      break;
    }
  }
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return "";
  if (dot != std::string::npos && ext.empty()) return "";
  for (char c : base + ext)
    if (!dos_name_char(c)) return "";
  return upper(name);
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
    if (out < width) part[out++] = dos_upper(c);
  }
  return wildcard;
}

// ASCII letters compared without regard to case.
bool dos_same_name_any_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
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

bool dos_whole_name(const char* name) {
  char fcb[11];
  return name != nullptr && dos_component_fcb(name, fcb) == 0 && dos_fcb_text(fcb) == upper(name);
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

// Valid characters of a host name's text (in code page 437, characters it lacks left
// out), upper-cased, at most limit of them.
static std::string valid_chars(const std::string& text, size_t limit) {
  std::string dos;
  utf8_to_cp437(text, &dos);
  std::string out;
  for (char c : dos) {
    if (out.size() >= limit) break;
    if (dos_name_char(c)) out += dos_upper(c);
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

// A DOS name kept for a host name, and whether the entry is a directory.
struct KeptName {
  std::string dos;
  bool directory;
};

// Names the entries that have no name yet, in their order: plain names first, then
// aliases with the lowest free number. claim(name, entry) takes a name when it is free.
// Host names with the same first alias have the same series of aliases, and the ones
// before the last taken are all in use: the next of them starts after it.
template <typename Claim>
static void name_the_rest(std::vector<DosEntry>* entries, Claim claim) {
  for (DosEntry& e : *entries) {
    if (!e.dos.empty()) continue;
    std::string plain = dos_plain_name(e.host);
    if (!plain.empty() && claim(plain, e)) e.dos = plain;
  }
  std::unordered_map<std::string, unsigned> next_number;  // by first alias
  for (DosEntry& e : *entries) {
    if (!e.dos.empty()) continue;
    unsigned& next = next_number[dos_alias(e.host, 1)];
    for (unsigned n = std::max(next, 1u);; ++n) {
      std::string alias = dos_alias(e.host, n);
      if (claim(alias, e)) {
        e.dos = alias;
        next = n + 1;
        break;
      }
    }
  }
}

// Names to keep first (when given), then plain names, then aliases with the lowest
// free number, in host name order.
static void assign_names(std::vector<DosEntry>* entries, const std::map<std::string, KeptName>* keep) {
  std::sort(entries->begin(), entries->end(),
            [](const DosEntry& a, const DosEntry& b) { return a.host < b.host; });
  std::set<std::string> used;
  for (DosEntry& e : *entries) {
    e.dos.clear();
    if (keep == nullptr) continue;
    auto kept = keep->find(e.host);
    if (kept != keep->end() && canonical_dos_name(kept->second.dos) && used.insert(kept->second.dos).second)
      e.dos = kept->second.dos;
  }
  name_the_rest(entries, [&used](const std::string& name, const DosEntry&) { return used.insert(name).second; });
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
//
// A directory's listing is kept with its names, indexed by DOS name, so that a name
// is found without reading the directory again. Changes show through a host watch on
// the directory (inotify reports every change, this process's own included, before
// the call that made it returns), from the directory's second reading on: the names
// reported are looked at one by one and named as a new listing would name them. A
// directory not watched is read again when its change or modification time moved,
// and also when its last listing began within the time stamp tick of its last change,
// since a later change in that same tick leaves the times as they were.

// A directory entry as read: its name and type (DT_...).
struct RawEntry {
  std::string host;
  unsigned char type;
};

// One directory's names as last listed, by device and inode (the same directory
// reached through a link or another drive is the same).
struct KeptDirectory {
  std::map<std::string, KeptName> names;  // host name -> DOS name and kind
  bool changed = false;                   // its content changed since the first listing
  uint64_t last_use = 0;
  std::string path;                       // host path of the last listing ("" when passed on)
  // While listed, names is the directory's content as last checked; these find a
  // name and tell when the content changed.
  bool listed = false;
  std::unordered_map<std::string, std::string> by_dos;  // DOS name -> host name
  // Links: their targets change unseen. Those listed are looked at again when the
  // whole directory is read, when a name is added and when they are looked up; those
  // left out (dangling, or to something else) at every check.
  std::set<std::string> links, other_links;
  std::set<std::string> touched;  // names the watch reported since the last check
  std::set<std::string> expected; // names this process is making, not reported yet
  std::set<std::string> made;     // of the touched, names reported made as it made them
  int watch = -1;                 // the inotify watch, -1 none
  struct timespec status_changed = {}, modified = {};  // the directory's times then
  bool settled = false;           // listed after the tick of its last change
  // A directory read for the first time to find a plain name (no "~") is named only
  // when something else is asked of it, or after many such look-ups: until then only
  // the host names that upper-case to that name can hold it.
  bool named = true;
  std::vector<RawEntry> unnamed;  // its entries as read
  unsigned plain_lookups = 0;
};
constexpr unsigned unnamed_lookup_limit = 64;
using DirectoryKey = std::pair<dev_t, ino_t>;
static std::map<DirectoryKey, KeptDirectory> kept_directories;
static uint64_t listings;
constexpr size_t kept_directory_limit = 1024;

// The watches: one inotify instance (opened at the first listing), and which
// directory each watch stands for.
static int watch_fd = -1;
static bool watch_tried = false;
static bool watch_allowed = true;
static std::unordered_map<int, DirectoryKey> watched;
constexpr size_t touched_limit = 4096;
constexpr uint32_t watch_mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

// Watches a directory from now on (when the host allows it).
static void watch_directory(KeptDirectory* kept, DirectoryKey key, const std::string& path) {
  if (kept->watch >= 0 || !watch_allowed) return;
  if (!watch_tried) {
    watch_tried = true;
    watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  }
  if (watch_fd < 0) return;
  int wd = inotify_add_watch(watch_fd, path.c_str(), watch_mask);
  if (wd < 0) return;
  kept->watch = wd;
  watched[wd] = key;
}

// Ends a directory's watch.
static void stop_watching(KeptDirectory* kept) {
  if (kept->watch < 0) return;
  inotify_rm_watch(watch_fd, kept->watch);
  watched.erase(kept->watch);
  kept->watch = -1;
}

// Drops every watch and every listing (names stay).
static void stop_all_watches() {
  if (watch_fd >= 0) close(watch_fd);
  watch_fd = -1;
  watch_tried = false;
  watched.clear();
  for (auto& [key, kept] : kept_directories) {
    kept.watch = -1;
    kept.listed = false;
  }
}

// Watches from now on, or not; what was kept is read again either way.
void dos_directory_watch_allow(bool allowed) {
  stop_all_watches();
  watch_allowed = allowed;
}

// Takes the watch's reports: the names touched in each directory; a directory whose
// watch ended, or whose reports were lost, is listed again.
static void read_reports() {
  if (watch_fd < 0 || watched.empty()) return;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(watch_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // Room left for another report: the queue was empty then.
    bool drained = size_t(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buffer;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      at += ssize_t(sizeof(struct inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        for (auto& [key, kept] : kept_directories) kept.listed = false;
        continue;
      }
      auto it = watched.find(event->wd);
      if (it == watched.end()) continue;
      auto found = kept_directories.find(it->second);
      if (found == kept_directories.end()) continue;
      KeptDirectory& kept = found->second;
      if (event->mask & IN_IGNORED) {
        watched.erase(it);
        kept.watch = -1;
        kept.listed = false;
      } else if (event->mask & IN_DELETE_SELF) {
        kept.listed = false;
      } else if (event->len > 0 && kept.listed) {
        // A directory that changes a lot while no one looks is read again instead.
        if (kept.touched.size() >= touched_limit) {
          kept.touched.clear();
          kept.made.clear();
          kept.listed = false;
        } else {
          kept.touched.insert(event->name);
        }
        // A file this process made, reported as made, needs no look at it; any later
        // report of the name takes that back.
        bool made = kept.expected.erase(event->name) != 0 && (event->mask & (IN_CREATE | IN_MOVED_TO)) &&
                    !(event->mask & IN_ISDIR) && kept.listed;
        if (made)
          kept.made.insert(event->name);
        else
          kept.made.erase(event->name);
      }
    }
    if (drained) return;
  }
}

// Forgets the directory listed longest ago, one whose names follow the rule if any.
static void forget_a_directory() {
  auto oldest = kept_directories.end();
  for (auto it = kept_directories.begin(); it != kept_directories.end(); ++it) {
    if (oldest == kept_directories.end() || (oldest->second.changed && !it->second.changed) ||
        (oldest->second.changed == it->second.changed && it->second.last_use < oldest->second.last_use))
      oldest = it;
  }
  if (oldest == kept_directories.end()) return;
  stop_watching(&oldest->second);
  kept_directories.erase(oldest);
}

// Names a directory's fresh listing, keeping the names it showed before.
static void name_listing(KeptDirectory* kept, bool first, std::vector<DosEntry>* entries) {
  // Names a parent passed on are only the ones that differ: the first listing here
  // completes them.
  bool complete = kept->last_use != 0;
  kept->last_use = ++listings;
  if (first) {
    dos_assign_names(entries);
  } else {
    bool same = complete && entries->size() == kept->names.size();
    for (size_t i = 0; same && i < entries->size(); ++i) same = kept->names.count((*entries)[i].host) != 0;
    if (same) {
      std::sort(entries->begin(), entries->end(),
                [](const DosEntry& a, const DosEntry& b) { return a.host < b.host; });
      for (DosEntry& e : *entries) e.dos = kept->names[e.host].dos;
    } else {
      assign_names(entries, &kept->names);
      kept->changed = true;
    }
  }
  kept->names.clear();
  kept->by_dos.clear();
  for (const DosEntry& e : *entries) {
    kept->names.emplace_hint(kept->names.end(), e.host, KeptName{e.dos, e.directory});
    kept->by_dos.emplace(e.dos, e.host);
  }
}

// Whether a listing begun at started (by the clock file times come from) sees every
// change its directory's time stamp would not show: a change after it gets a later
// stamp unless it falls in the stamp's own tick. The tick is at most the stamp's
// precision (seconds without fraction: two, as FAT keeps them).
static bool settled_after(const struct timespec& stamp, const struct timespec& started) {
  int64_t tick = 1;
  if (stamp.tv_nsec == 0) {
    tick = 2000000000;
  } else {
    while (tick < 1000000000 && stamp.tv_nsec % (tick * 10) == 0) tick *= 10;
  }
  int64_t at = int64_t(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
  int64_t begun = int64_t(started.tv_sec) * 1000000000 + started.tv_nsec;
  return begun >= at + tick;
}

// The kind of a directory entry as read: 1 a directory, 0 a regular file, -1
// neither (links followed; a dangling link is neither).
static int read_kind(const std::string& path, const RawEntry& raw) {
  if (raw.type == DT_DIR) return 1;
  if (raw.type == DT_REG) return 0;
  if (raw.type != DT_LNK && raw.type != DT_UNKNOWN) return -1;
  struct stat st;
  if (stat(dos_host_join(path, raw.host).c_str(), &st) != 0) return -1;
  return S_ISDIR(st.st_mode) ? 1 : S_ISREG(st.st_mode) ? 0 : -1;
}

// Names the entries of a directory as read: regular files and directories.
static void name_read_entries(KeptDirectory* kept, const std::string& path, bool first,
                              const std::vector<RawEntry>& read) {
  std::vector<DosEntry> entries;
  entries.reserve(read.size());
  for (const RawEntry& raw : read) {
    int kind = read_kind(path, raw);
    if (raw.type == DT_LNK) (kind >= 0 ? kept->links : kept->other_links).insert(raw.host);
    if (kind >= 0) entries.push_back(DosEntry{raw.host, "", kind == 1});
  }
  name_listing(kept, first, &entries);
  kept->named = true;
  kept->unnamed.clear();
  kept->unnamed.shrink_to_fit();
}

// Names a directory read only for plain names so far.
static void name_now(KeptDirectory* kept, const std::string& path) {
  if (kept->named) return;
  std::vector<RawEntry> read;
  read.swap(kept->unnamed);
  name_read_entries(kept, path, true, read);
}

// Reads a directory afresh. The first reading of a directory asked only for a plain
// name (plain_only) is not named yet: its entries are kept as read.
static KeptDirectory* list_afresh(const std::string& path, bool plain_only) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return nullptr;
  struct stat self;
  struct timespec started;
  if (fstat(dirfd(dir), &self) != 0 || clock_gettime(CLOCK_REALTIME_COARSE, &started) != 0) {
    closedir(dir);
    return nullptr;
  }
  DirectoryKey key{self.st_dev, self.st_ino};
  auto found = kept_directories.find(key);
  if (found == kept_directories.end()) {
    if (kept_directories.size() >= kept_directory_limit) forget_a_directory();
    found = kept_directories.emplace(key, KeptDirectory{}).first;
    found->second.named = false;
  }
  KeptDirectory& kept = found->second;
  // Read before but not named: named as it was then, so that the names it shows are
  // the ones its first reading gives.
  if (!kept.named && kept.last_use != 0) name_now(&kept, path);
  bool first = !kept.named;
  // Watched from its second reading on (it changed, or its times could not be trusted),
  // before it is read, so that no change made meanwhile goes unreported. A directory
  // read once is checked by its times alone, and a run that only reads opens no watch
  // instance, whose closing at exit costs milliseconds.
  if (kept.last_use != 0) watch_directory(&kept, key, path);
  kept.touched.clear();
  kept.made.clear();
  kept.expected.clear();
  kept.links.clear();
  kept.other_links.clear();
  std::vector<RawEntry> read;
  while (struct dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    read.push_back(RawEntry{d->d_name, d->d_type});
  }
  closedir(dir);
  if (first && plain_only) {
    kept.unnamed.swap(read);
    kept.plain_lookups = 0;
    kept.last_use = ++listings;
  } else {
    name_read_entries(&kept, path, first, read);
  }
  kept.path = path;
  kept.status_changed = self.st_ctim;
  kept.modified = self.st_mtim;
  kept.settled = settled_after(self.st_ctim, started);
  kept.listed = true;
  return &kept;
}

// What a name in a directory is now: 1 a directory, 0 a regular file, -1 neither or
// gone; and whether it is a link.
static int entry_kind(const std::string& path, const std::string& name, bool* link) {
  std::string full = dos_host_join(path, name);
  struct stat st;
  *link = false;
  if (name == "." || name == ".." || lstat(full.c_str(), &st) != 0) return -1;
  if (S_ISLNK(st.st_mode)) {
    *link = true;
    if (stat(full.c_str(), &st) != 0) return -1;
  }
  return S_ISDIR(st.st_mode) ? 1 : S_ISREG(st.st_mode) ? 0 : -1;
}

// Looks at names of a listed directory again: those gone free their DOS names at
// once, new ones are added to the list to be named.
static void look_again(KeptDirectory* kept, const std::string& path, const std::set<std::string>& names,
                       std::vector<DosEntry>* added) {
  for (const std::string& host : names) {
    bool link = false;
    int kind = kept->made.erase(host) != 0 ? 0 : entry_kind(path, host, &link);
    kept->links.erase(host);
    kept->other_links.erase(host);
    if (link) (kind >= 0 ? kept->links : kept->other_links).insert(host);
    auto it = kept->names.find(host);
    if (kind < 0) {
      if (it == kept->names.end()) continue;
      kept->by_dos.erase(it->second.dos);
      kept->names.erase(it);
      kept->changed = true;
    } else if (it != kept->names.end()) {
      it->second.directory = kind == 1;
    } else {
      added->push_back(DosEntry{host, "", kind == 1});
    }
  }
}

// Brings a listed directory up to date with the names reported and its links (all of
// them when every_link): names gone free their DOS names, then new ones are named as
// a new listing would name them, in host order.
static void take_changes(KeptDirectory* kept, const std::string& path, bool every_link) {
  std::set<std::string> looked_at;
  looked_at.swap(kept->touched);
  looked_at.insert(kept->other_links.begin(), kept->other_links.end());
  if (every_link) looked_at.insert(kept->links.begin(), kept->links.end());
  std::vector<DosEntry> added;
  look_again(kept, path, looked_at, &added);
  if (added.empty()) return;
  if (!every_link) {
    // A link whose target went frees its name for the new ones, as a listing would.
    std::set<std::string> links;
    for (const std::string& host : kept->links)
      if (looked_at.count(host) == 0) links.insert(host);
    look_again(kept, path, links, &added);
  }
  std::sort(added.begin(), added.end(), [](const DosEntry& a, const DosEntry& b) { return a.host < b.host; });
  name_the_rest(&added, [kept](const std::string& dos, const DosEntry& e) {
    return kept->by_dos.emplace(dos, e.host).second;
  });
  for (const DosEntry& e : added) kept->names.emplace(e.host, KeptName{e.dos, e.directory});
  kept->changed = true;
}

// A directory's record with its names true to its content now; nullptr when it
// cannot be read.
// What a caller asks of a directory: a plain name (an unnamed reading serves), one
// entry, or all of them.
enum class Need { plain_name, entry, every_entry };

// The directory current_directory looked at last, by host path.
static std::string last_path;
static DirectoryKey last_key;

static KeptDirectory* current_directory(const std::string& path, Need need) {
  // The times first, then the reports: a change made meanwhile (by another thread or
  // process) is then among the reports, instead of moving the times unreported.
  struct stat self;
  last_path.clear();
  if (stat(path.c_str(), &self) != 0) return nullptr;
  last_path = path;
  last_key = {self.st_dev, self.st_ino};
  read_reports();
  auto found = kept_directories.find({self.st_dev, self.st_ino});
  if (found != kept_directories.end() && found->second.listed) {
    KeptDirectory& kept = found->second;
    auto same = [](const struct timespec& a, const struct timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    bool unmoved = same(self.st_ctim, kept.status_changed) && same(self.st_mtim, kept.modified);
    // Watched: the reports tell what changed; times that moved without one mean a
    // change the watch does not see (another machine's, on a network file system),
    // unless names this process is making explain them (the times of a new name move
    // a moment before its report comes).
    bool fresh = kept.watch >= 0 ? unmoved || !kept.touched.empty() || !kept.expected.empty()
                                 : unmoved && kept.settled;
    if (fresh) {
      // Links just looked at while naming need no second look.
      bool every_link = need == Need::every_entry && kept.named;
      if (!kept.named && (need != Need::plain_name || !kept.touched.empty())) name_now(&kept, path);
      if (kept.named && (!kept.touched.empty() || !kept.other_links.empty() || (every_link && !kept.links.empty())))
        take_changes(&kept, path, every_link);
      kept.path = path;
      kept.status_changed = self.st_ctim;
      kept.modified = self.st_mtim;
      kept.last_use = ++listings;
      return &kept;
    }
  }
  return list_afresh(path, need == Need::plain_name);
}

// The holder of a plain name in a directory not named yet: of the entries whose host
// name upper-cases to it, the byte-smallest file or directory, as the first naming
// gives it.
static int plain_holder(const KeptDirectory& kept, const std::string& path, const std::string& dos, DosEntry* entry) {
  const RawEntry* best = nullptr;
  int best_kind = -1;
  // A DOS name of ASCII alone stands for host names of its length (any other
  // character is more than one byte in the host's UTF-8).
  bool ascii = std::none_of(dos.begin(), dos.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  for (const RawEntry& raw : kept.unnamed) {
    if ((ascii ? raw.host.size() != dos.size() : raw.host.size() <= dos.size()) ||
        (best != nullptr && raw.host >= best->host))
      continue;
    bool same = true;
    for (size_t i = 0; ascii && same && i < dos.size(); ++i) same = dos_upper(raw.host[i]) == dos[i];
    if (!same || dos_plain_name(raw.host) != dos) continue;
    int kind = read_kind(path, raw);
    if (kind < 0) continue;
    best = &raw;
    best_kind = kind;
  }
  if (best == nullptr) return 0;
  *entry = DosEntry{best->host, dos, best_kind == 1};
  return 1;
}

// A watched directory's record keeps the name until its report comes; one not
// watched is read again anyway once its times move.
bool dos_directory_expect(const std::string& host_dir, const std::string& host, dev_t* device, ino_t* inode) {
  if (host_dir != last_path) return false;
  *device = last_key.first;
  *inode = last_key.second;
  auto found = kept_directories.find(last_key);
  if (found != kept_directories.end() && found->second.watch >= 0 && found->second.expected.size() < touched_limit)
    found->second.expected.insert(host);
  return true;
}

// Regular files and directories of a host directory, with their DOS names.
bool dos_list_directory(const std::string& host_dir, std::vector<DosEntry>* entries) {
  entries->clear();
  KeptDirectory* kept = current_directory(host_dir, Need::every_entry);
  if (kept == nullptr) return false;
  entries->reserve(kept->names.size());
  for (const auto& [host, name] : kept->names) entries->push_back(DosEntry{host, name.dos, name.directory});
  return true;
}

// One entry of a host directory by its DOS or host name.
int dos_directory_entry(const std::string& host_dir, DosLookup by, const std::string& name, DosEntry* entry) {
  bool plain = by == DosLookup::dos_name && name.find('~') == std::string::npos;
  KeptDirectory* kept = current_directory(host_dir, plain ? Need::plain_name : Need::entry);
  if (kept == nullptr) return -1;
  if (!kept->named) {
    if (++kept->plain_lookups <= unnamed_lookup_limit) return plain_holder(*kept, host_dir, name, entry);
    name_now(kept, host_dir);
  }
  auto it = kept->names.end();
  if (by != DosLookup::dos_name) {
    it = kept->names.find(name);
    if (it == kept->names.end() && by == DosLookup::host_name_any_case)
      it = std::find_if(kept->names.begin(), kept->names.end(),
                        [&name](const auto& e) { return dos_same_name_any_case(e.first, name); });
  } else {
    auto dos = kept->by_dos.find(name);
    if (dos != kept->by_dos.end()) it = kept->names.find(dos->second);
  }
  if (it != kept->names.end() && kept->links.count(it->first) != 0) {
    // A link: its target may have gone or changed kind since.
    std::string host = it->first;
    std::vector<DosEntry> added;
    look_again(kept, host_dir, {host}, &added);
    it = kept->names.find(host);
  }
  if (it == kept->names.end()) return 0;
  *entry = DosEntry{it->first, it->second.dos, it->second.directory};
  return 1;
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
  // Directories that changed since they were last looked at are brought up to date,
  // so that the names a new entry pushed aside are passed on as this program would
  // show them.
  std::vector<std::pair<DirectoryKey, std::string>> listed;
  for (const auto& [key, kept] : kept_directories)  // one not named yet follows the rule
    if (!kept.path.empty() && kept.named) listed.emplace_back(key, kept.path);
  for (const auto& [key, path] : listed) {
    struct stat st;
    auto it = kept_directories.find(key);
    if (it == kept_directories.end() || stat(path.c_str(), &st) != 0 || st.st_dev != key.first ||
        st.st_ino != key.second)
      continue;
    uint64_t use = it->second.last_use;
    if (current_directory(path, Need::every_entry) != nullptr && (it = kept_directories.find(key)) != kept_directories.end())
      it->second.last_use = use;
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
    for (const auto& [host, name] : kept.names) fresh.push_back(DosEntry{host, "", false});
    dos_assign_names(&fresh);
    bool differs = false;
    for (const DosEntry& e : fresh) differs = differs || kept.names[e.host].dos != e.dos;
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
    for (const auto& [host, name] : it->second.names)
      if (name.dos != dos_plain_name(host)) text += "/" + dos_hex(host) + "=" + name.dos;
    if (out.size() + text.size() + 1 > limit) break;
    out += (out.empty() ? "" : ";") + text;
  }
  return out;
}

// Starts with no names kept but those a parent passed on (what
// dos_kept_names_export gave it); malformed parts are passed over.
void dos_kept_names_start(const char* passed) {
  stop_all_watches();
  kept_directories.clear();
  listings = 0;
  for (const std::string& directory : dos_split(passed != nullptr ? passed : "", ';')) {
    std::vector<std::string> parts = dos_split(directory, '/');
    unsigned long long device, inode;
    char end;
    if (parts.empty() || std::sscanf(parts[0].c_str(), "%llu:%llu%c", &device, &inode, &end) != 2) continue;
    KeptDirectory kept;
    kept.changed = true;
    for (size_t i = 1; i < parts.size(); ++i) {
      size_t eq = parts[i].find('=');
      std::string host;
      if (eq == std::string::npos || !dos_unhex(parts[i].substr(0, eq), &host)) continue;
      std::string dos = parts[i].substr(eq + 1);
      if (!host.empty() && canonical_dos_name(dos)) kept.names[host] = KeptName{dos, false};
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

// The given name cut to 8.3, case kept, in the host's characters.
std::string dos_created_name(const std::string& given) {
  size_t dot = given.find('.');
  std::string base = given.substr(0, std::min<size_t>(dot, 8));
  if (dot == std::string::npos || dot + 1 >= given.size()) return cp437_to_utf8(base);
  return cp437_to_utf8(base + "." + given.substr(dot + 1, 3));
}
