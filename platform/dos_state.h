// Inside the DOS services only: the DOS world's state and the helpers the service
// files share (names, listings, path resolution, stamps, program start).
#pragma once

#include <cstdint>
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>
#include <string>
#include <vector>

#include "platform/dos.h"

// One drive: its host root (absolute, no trailing "/" except for "/" itself) and its
// current directory as host names below the root.
struct DosDrive {
  bool present;
  std::string root;
  std::vector<std::string> cwd;
};

struct DosVariable {
  std::string name;
  std::string value;
};

struct ChildSpec;

struct DosWorld {
  bool started;
  bool on_screen;                    // console and children on the emulated PC screen
  DosDrive drives[26];
  uint8_t current;
  std::vector<DosVariable> environment;  // what dos_getenv sees
  std::vector<DosVariable> added;        // what dos_setenv set, for children
  std::string host_path;                 // the host's PATH at start
  std::string companion_host;            // companion directory, host form ("" none)
  std::string companion_dos;             // and DOS form
  bool companion_on_path;                // host_path already names companion_host
  // On the PC screen: console output and started programs, set by dos_start (kept
  // apart, so that a program without a screen links none of it).
  void (*screen_write)(uint8_t ch);
  int (*screen_run)(const ChildSpec& spec);
};

extern DosWorld dos_world;

// Sets up the whole DOS world, with or without the PC screen.
void dos_start_world(bool on_screen);
// Sets a variable of this program's DOS environment that started programs do not get.
void dos_put_own_variable(const char* name, const char* value);
// Starts the DOS world without a screen when no program did.
void dos_ensure_started();

// Copies text into a caller's buffer when it fits (else writes "" and returns false).
bool dos_copy_out(const std::string& text, char* buffer, size_t capacity);

// What a program passes to the programs it starts, in host environment variables that
// the DOS environment does not show: the DOS names it keeps (dos_kept_names_export)
// and the current drive with every drive's current directory, as DOS children inherit
// them.
constexpr const char* dos_names_variable = "TOVEL_NAMES";
constexpr const char* dos_directories_variable = "TOVEL_DIRS";
// The host variable naming the descriptor on which a companion's command line comes
// (dos_exec, dos_passed_line), and the marker a program file carries when it takes its
// line that way (defined beside dos_passed_line, so every caller of it carries it).
constexpr const char* dos_line_variable = "TOVEL_LINE_FD";
extern const char dos_line_marker[];

// Fault injection for the tests: with TOVEL_FAULT_KILL_AT=n in the host environment,
// the n-th call (counted from 1) kills the process with SIGKILL, so a test can stop a
// program at each write, delete, rename, link and flush of the DOS file services.
void dos_fault_point();

// Any text as lower-case hex digits, and back (false when it is not hex).
std::string dos_hex(const std::string& text);
bool dos_unhex(const std::string& hex, std::string* text);

// ---- Names (dos_names.cpp) ----

// An ASCII letter, as a drive letter must be (whatever the locale calls a letter).
inline bool dos_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The upper case of an ASCII letter; every other byte as it is (DOS names keep code
// page 437's letters as they are, whatever the locale).
inline char dos_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
// 1 for the characters DOS allows in a name (letters either case, digits,
// ! # $ % & ' ( ) - @ ^ _ ` { } ~, and the bytes 80h-FFh of code page 437).
bool dos_name_char(char c);
// The 8.3 name a host name shows as when it needs no alias: its characters in code
// page 437 with ASCII letters upper-cased (Müller.txt is M\x81LLER.TXT), when that is
// a valid 8.3 name, else "".
std::string dos_plain_name(const std::string& host);
// File-control-block form of one path component as a DOS caller gives it: truncated
// to 8.3 as DOS does, "*" filled with "?", upper case. Returns 0 (no wildcard),
// 1 (wildcards), -1 (empty, a character DOS forbids, or several dots).
int dos_component_fcb(const std::string& component, char fcb[11]);
// The 8.3 text "NAME.EXT" of a file-control-block name (no dot without extension).
std::string dos_fcb_text(const char fcb[11]);
// DOS matching of an 11-character pattern ("?" matches anything) against a name.
bool dos_fcb_match(const char pattern[11], const char name[11]);
// The host name a new file or directory gets for a component a DOS caller gave: its
// case kept, cut to 8.3 as DOS cuts it, code page 437 in UTF-8.
std::string dos_created_name(const std::string& given);
// The alias a host name gets with number n (base from its first six valid characters,
// fewer when n has two or more digits, up to three extension characters).
std::string dos_alias(const std::string& host, unsigned n);

// One entry of a host directory as DOS shows it.
struct DosEntry {
  std::string host;
  std::string dos;   // "NAME.EXT"
  bool directory;
};
// Gives the DOS names of a list of host names (any order): plain names where possible,
// the byte-smallest of names differing only in case keeps it, the others and all
// invalid names get the first free alias number, in host name order. Sorted by host
// name on return.
void dos_assign_names(std::vector<DosEntry>* entries);
// Reads a host directory: regular files and directories (links followed; dangling
// links and special files left out), with DOS names, sorted by host name. A name
// handed out before keeps its DOS name while it exists, however the directory changes
// meanwhile; a directory listed for the first time is named by dos_assign_names.
// false when it cannot be read. The listing is kept and found again without reading
// the directory while it has not changed (a watch on it, else its times, tell).
bool dos_list_directory(const std::string& host_dir, std::vector<DosEntry>* entries);
// One entry of that listing by its DOS name or by its host name, without copying the
// rest: 1 found, 0 no such entry, -1 the directory cannot be read.
// host_name_any_case: that host name, else the first in host name order differing from
// it only in case (found by going through the listing).
enum class DosLookup { dos_name, host_name, host_name_any_case };
int dos_directory_entry(const std::string& host_dir, DosLookup by, const std::string& name, DosEntry* entry);
// Tells the kept listing of the directory last looked up (host_dir: the lookup was
// for it, else false) that this process is making a name in it, maybe on another
// thread: until the watch reports the name, the directory's times moving is no reason
// to read it again, and a report of it as made needs no look at it. Gives the
// directory's device and inode as that lookup found them.
bool dos_directory_expect(const std::string& host_dir, const std::string& host, dev_t* device, ino_t* inode);
// Whether two names are the same but for the case of ASCII letters.
bool dos_same_name_any_case(const std::string& a, const std::string& b);
// For the tests: whether directories are watched for changes (the default), or only
// their times are looked at. Kept listings are dropped either way.
void dos_directory_watch_allow(bool allowed);
// The names kept that differ from what dos_assign_names alone gives, as text for a
// started program (at most limit characters), and the start from such a text (nullptr
// or "": nothing kept).
std::string dos_kept_names_export(size_t limit);
void dos_kept_names_start(const char* passed);

// ---- Paths (dos_paths.cpp) ----

// The entry of a listing called name on the host: that very name, else the first one
// differing from it only in case; nullptr when none.
const DosEntry* dos_find_host(const std::vector<DosEntry>& entries, const std::string& name);
// The DOS name of the entry called host in a host directory ("" when it is not there).
std::string dos_name_in(const std::string& host_dir, const std::string& host);

// A DOS path resolved against the drives: the directory that holds the last component,
// and that component.
struct DosPath {
  uint8_t drive;
  std::vector<std::string> dir;  // host names below the drive root
  std::string given;             // last component as given ("" when the path is dir itself)
  std::string host;              // existing host name of it, or "" when nothing matches
  std::string dos;               // the existing entry's DOS name, or "" when nothing matches
  bool directory;                // the existing entry is a directory (or given is "")
};
// The name DOS takes the last component as: the existing entry's DOS name, else the
// component as given.
inline const std::string& dos_last_name(const DosPath& path) { return path.host.empty() ? path.given : path.dos; }
// Resolves a path; the directories on the way must exist. Wildcards are allowed in the
// last component only (then host stays ""). A component is looked up by its DOS name
// (an 8.3 name or an alias); one that is not an 8.3 name as it stands (DOS would
// refuse or cut it) and names a host entry (case aside) is that entry. Returns 0, DOS_PATH_NOT_FOUND,
// DOS_INVALID_DRIVE.
int dos_resolve(const char* path, DosPath* out);
// Host path of a drive directory (and optionally a name in it).
std::string dos_host_dir(uint8_t drive, const std::vector<std::string>& dir);
std::string dos_host_join(const std::string& dir, const std::string& name);
// The 8.3 names of a drive directory's components; false when one no longer exists.
bool dos_dir_names(uint8_t drive, const std::vector<std::string>& dir, std::vector<std::string>* names);
// "X:\A\B" ("X:\" for the root) from a drive and 8.3 names.
std::string dos_path_text(uint8_t drive, const std::vector<std::string>& names);
// The drive whose root is the longest prefix of an absolute host path (C: when no
// other), and that root's length (0 for C:).
uint8_t dos_drive_holding(const std::string& path, size_t* root_length);
// The non-empty pieces of a text between separators ("a;;b" gives a, b).
std::vector<std::string> dos_split(const std::string& text, char separator);
// The names of a host path after its first length characters.
std::vector<std::string> dos_split_host(const std::string& path, size_t length);
// The host path of the current directory of the current drive.
std::string dos_host_cwd();
// The companion directory in host form, "" when there is none.
const std::string& dos_companion_host();
// The current drive and each drive's current directory as text for a started program
// ("D;C=hexdir;D=hexdir"), and the start from it: drives that exist take the
// directories that exist below their roots; the current drive is taken when the host's
// current directory lies on it (its directory is always the host's).
std::string dos_directories_export();
void dos_directories_start(const char* passed);
// Keeps the host process's directory at the current drive's current directory.
void dos_sync_host_cwd();

// ---- Stamps (dos_clock.cpp) ----
void dos_stamp_from_time(time_t t, uint16_t* time, uint16_t* date);
time_t dos_time_from_stamp(uint16_t time, uint16_t date);

// ---- Attributes of a host file (dos_find.cpp) ----
// Read-only as DOS sees it: the host denies writing, or no write bit is set at all
// (so that it holds for the super-user too).
bool dos_host_read_only(const std::string& host_path, unsigned mode);

// ---- Handles (dos_files.cpp) ----
// Gives a host descriptor a DOS handle (the descriptor is closed when none is free);
// replacement (when not -1) marks a handle of dos_replace_open. Returns 0 or
// DOS_TOO_MANY_FILES.
int dos_new_handle(int fd, int replacement, uint16_t* handle);
// The host descriptor and replacement number of an open file handle; false when the
// handle is not open.
bool dos_handle_info(uint16_t handle, int* fd, int* replacement);
// Puts back a stamp set with dos_set_stamp and forgets the handle (without closing
// its descriptor).
void dos_release_handle(uint16_t handle);
// The host file a writer of a DOS path writes (dos_replace.cpp): its directory and
// name, a link as the target standing for the file it names, and whether it exists
// (then st is its status). Returns 0, DOS_PATH_NOT_FOUND (directory missing, wildcard,
// a name DOS forbids), DOS_ACCESS_DENIED (a directory, not a regular file, a dangling
// link), DOS_INVALID_DRIVE.
struct DosReplaceTarget {
  std::string dir;
  std::string name;
  bool exists = false;
  struct stat st = {};
};
// new_only: a name the listing shows gives DOS_FILE_EXISTS, and one it does not show
// is taken without a look at the host (for a file linked in as new, which fails on any
// entry there).
int dos_replace_target(const char* path, DosReplaceTarget* target, bool new_only = false);
// Abandons a replacement (dos_replace.cpp): removes the new content, closes its
// descriptors. dos_close calls it for replacement handles.
void dos_replace_abandon(int replacement);
// The host mode a new file gets for a DOS name: read and write for all (the umask
// applies), never execute, whatever its extension: nothing an archive holds becomes
// runnable by being written out (dos_allow_exec gives a program that right for a run).
constexpr unsigned dos_new_file_mode = 0666;
