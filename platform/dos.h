// DOS services (interrupt 21h and the C run time's DOS calls) as plain functions on
// DOS paths and DOS names. Paths use backslashes or slashes, drive letters, "." and
// ".."; names are 8.3 and matched without regard to case.
//
// The DOS world is the host file system seen through drive letters: C: is the host
// root "/", TOVEL_DRIVES ("D=/home/ann/arcs;E=/mnt/usb") adds drives rooted at host
// directories. Every host name is shown as an 8.3 name: a name that is a valid 8.3
// name once upper-cased is shown so; any other (too long, several dots, characters
// DOS forbids, a leading dot, or a second name differing only in case) gets an alias
// of the first six valid characters, "~", a number and up to three extension
// characters (longfilename.text -> LONGFI~1.TEX). Code page 437 is the DOS side's
// character set: a DOS name's bytes 80h-FFh are the host name's characters in UTF-8
// (M\x81LLER.TXT is the host file MüLLER.TXT), and a host name whose characters all
// exist in code page 437 counts as 8.3 once its ASCII letters are upper-cased
// (Müller.txt shows as M\x81LLER.TXT; only ASCII letters change case on either side).
// A directory seen for the first time
// gets its aliases from its names alone, so every program shows the same names for the
// same directory content; after that a name handed out keeps standing for its file
// while the file exists (names that appear later take free numbers), and programs
// started with dos_exec see the names as their parent handed them out.
//
// Results follow DOS: 0 for success, else one of the DOS error codes below. No
// function writes more than the capacity it is given; a text that does not fit is an
// error, never cut silently, unless the comment says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- Error codes (DOS extended error numbers) ----
constexpr int DOS_INVALID_FUNCTION = 1;
constexpr int DOS_FILE_NOT_FOUND = 2;
constexpr int DOS_PATH_NOT_FOUND = 3;   // also: a path too long for DOS, a name DOS forbids
constexpr int DOS_TOO_MANY_FILES = 4;
constexpr int DOS_ACCESS_DENIED = 5;    // read-only file, directory, host refusal
constexpr int DOS_INVALID_HANDLE = 6;
constexpr int DOS_INSUFFICIENT_MEMORY = 8;
constexpr int DOS_INVALID_FORMAT = 11;  // a program file the host cannot run (a DOS image)
constexpr int DOS_INVALID_ACCESS = 12;  // open mode other than 0, 1, 2
constexpr int DOS_INVALID_DRIVE = 15;
constexpr int DOS_CURRENT_DIRECTORY = 16;  // removing the current directory
constexpr int DOS_NOT_SAME_DEVICE = 17;    // rename across drives
constexpr int DOS_NO_MORE_FILES = 18;
constexpr int DOS_SHARING_VIOLATION = 32;  // another program holds the file's write lock
constexpr int DOS_FILE_EXISTS = 80;

// ---- Limits of the DOS buffers ----
constexpr size_t dos_path_size = 80;       // a path or file specification, NUL included
constexpr size_t dos_directory_size = 64;  // a current directory without drive and first "\"
constexpr size_t dos_tail_size = 127;      // a command tail, NUL included (126 characters)

// ---- File attributes ----
constexpr uint8_t DOS_ATTR_READ_ONLY = 0x01;  // not writable for us, or no write permission at all
constexpr uint8_t DOS_ATTR_HIDDEN = 0x02;     // the host name starts with a dot
constexpr uint8_t DOS_ATTR_SYSTEM = 0x04;     // never set
constexpr uint8_t DOS_ATTR_VOLUME = 0x08;     // never set
constexpr uint8_t DOS_ATTR_DIRECTORY = 0x10;
constexpr uint8_t DOS_ATTR_ARCHIVE = 0x20;    // set on every file

// ---- Start-up ----

// Sets up the DOS world for a program on the emulated PC: drives (C: is the host root,
// TOVEL_DRIVES adds more; a drive whose root is not a directory is left out), the
// current drive (the one whose root is the longest prefix of the host's current
// directory) and its current directory, the DOS environment. Console output goes to
// the PC screen and started programs run on it (a pseudo-terminal shown in video
// memory). pc_start calls it. Calling it again starts the DOS world afresh.
void dos_start();
// The same for a program without a screen (the companions, tests): console output goes
// to the host's standard output, started programs share the host's standard streams.
// A program that calls neither gets this one at its first DOS call.
void dos_start_plain();

// ---- Console, date and time ----

// 02h: character to standard output. On the PC screen through the BIOS teletype (CR,
// LF, BS, BEL act; TAB moves to the next multiple of 8 columns); without a screen to
// the host's standard output.
void dos_write_char(uint8_t ch);
// 2Ah: current date (host local time); weekday 0 = Sunday.
void dos_get_date(uint16_t* year, uint8_t* month, uint8_t* day, uint8_t* weekday);
// 2Ch: current time (host local time).
void dos_get_time(uint8_t* hours, uint8_t* minutes, uint8_t* seconds, uint8_t* hundredths);
// 48h with the largest request: an estimate of the free memory in bytes (what the host
// reports as available, at most 0xFFFFFFFF).
uint32_t dos_free_memory();

// ---- Environment ----
// The DOS environment is the host's at dos_start, with PATH rewritten as ";"-separated
// DOS paths (host entries that are not existing directories left out) and the companion
// directory appended last, and COMSPEC naming the companion interpreter
// (...\COMMAND.COM) when the host sets none. The companion directory is <program
// dir>/dosbin, the program's own directory when it is called dosbin,
// <program dir>/../libexec/tovel, or else the build tree's dosbin.

// A variable of the DOS environment (name matched exactly), or nullptr when it is not
// defined. The text stays valid until the variable is set again.
const char* dos_getenv(const char* name);
// Sets a variable of the DOS environment; a null or empty value removes it. Variables
// set here are also given to every program started afterwards (PATH set here reaches
// them translated back to host directories). Returns 0, or DOS_INVALID_FUNCTION for an
// empty name or one holding "=".
int dos_setenv(const char* name, const char* value);
// The companion directory as a DOS path (no trailing backslash), "" when there is none.
const char* dos_companion_dir();
// The index-th variable of the DOS environment as "NAME=value" (in the order SET lists
// them), or nullptr past the last. The text stays valid until the next call.
const char* dos_environment_entry(size_t index);

// ---- Drives and directories ----
// Drive numbers count from 0 for A. A path may name a drive ("D:FILE", "D:\DIR\FILE");
// otherwise it is on the current drive. A path without a leading "\" or "/" is taken
// from the drive's current directory. ".." above a drive's root is DOS_PATH_NOT_FOUND.
// A path longer than 79 characters is DOS_PATH_NOT_FOUND.

// 19h: the current drive.
uint8_t dos_get_drive();
// 0Eh: makes a drive current. Returns 0, or DOS_INVALID_DRIVE (current drive unchanged).
int dos_set_drive(uint8_t drive);
// 1 when the drive exists.
int dos_drive_exists(uint8_t drive);
// 47h: the current directory of a drive, without drive letter and leading backslash
// (root: ""), in 8.3 names, upper case ("ARCS\TOOLS"). Returns 0, DOS_INVALID_DRIVE,
// or DOS_PATH_NOT_FOUND when it does not fit in capacity (buffer then "").
int dos_get_cwd(uint8_t drive, char* buffer, size_t capacity);
// 3Bh: changes the current directory of the path's drive (the current drive stays).
// The new directory must exist and its DOS form must fit dos_directory_size.
// Returns 0, DOS_PATH_NOT_FOUND or DOS_INVALID_DRIVE.
int dos_chdir(const char* path);
// 39h / 3Ah: creates / removes a directory. The name is created as given.
// Returns 0, DOS_PATH_NOT_FOUND, DOS_ACCESS_DENIED (exists, not empty, host refusal),
// DOS_CURRENT_DIRECTORY, DOS_INVALID_DRIVE.
int dos_mkdir(const char* path);
int dos_rmdir(const char* path);
// 60h: the full DOS form of a path ("C:\ARCS\TOOLS.ARC"): drive, absolute directory
// in 8.3 names of what exists, the last component in 8.3 form as DOS cuts it (it need
// not exist; a wildcard pattern is kept, upper-cased). Returns 0, DOS_PATH_NOT_FOUND
// (a directory on the way does not exist, or the result does not fit),
// DOS_INVALID_DRIVE.
int dos_full_path(const char* path, char* buffer, size_t capacity);

// ---- Paths between DOS and the host (for the companions) ----

// The host path of a DOS path. The directories on the way must exist; the last
// component is the existing host name it stands for, or, when nothing of that name
// exists, the name as given (what dos_create would create). Returns 0,
// DOS_PATH_NOT_FOUND, DOS_INVALID_DRIVE; the buffer holds "" on failure.
int dos_host_path(const char* path, char* buffer, size_t capacity);
// The DOS form of a host path (relative to the host's current directory when it does
// not start with "/"): the drive whose root is the longest prefix, then the 8.3 names.
// A last component that does not exist is upper-cased when it is a valid 8.3 name.
// Returns 0, or DOS_PATH_NOT_FOUND (a component without a DOS form, a result longer
// than capacity); the buffer holds "" on failure. The result may be longer than 79
// characters when capacity allows.
int dos_path_from_host(const char* host_path, char* buffer, size_t capacity);

// ---- Host command lines ----
// A program started from a host shell (not through dos_exec) takes its arguments as
// host paths. These give them in DOS form before the program's own rules apply.

// The DOS form of an argument typed as a host path: relative to the host's current
// directory or absolute, with "." and "..", each name as the host spells it or
// differing only in case (the exact name first).
// - Text DOS takes as it stands for what it names (8.3 names and aliases only, no "."
//   or "..", found in the same host directory, within the DOS limits) stays as typed.
// - An existing file or directory gives its full DOS path, with aliases where needed
//   ("C:\HOME\ANN\LONGDI~1\MY-OLD~1.ARC"; a closing "/" after a directory becomes "\").
// - A pattern (wildcards in its last component) that matches something gives its
//   directory's full DOS path and the pattern as typed.
// - A name that does not exist, or a pattern matching nothing, stays as typed when it
//   is a bare name; after a typed directory it gets the directory's full DOS path and
//   keeps its own name as typed.
// When the directory of the result is too deep for DOS (its DOS form longer than a
// current directory may be, dos_directory_size, or the whole longer than a path,
// dos_path_size), the first drive letter from D: on that is free gets rooted at the
// deepest directory that holds both it and the current directory and lets both fit,
// else at the directory itself, as SUBST would; the programs this one starts get that
// drive too (through TOVEL_DRIVES). Returns 0 with the DOS form in buffer, or
// DOS_PATH_NOT_FOUND with buffer "": the argument stays as typed (it is left so, its
// directory does not exist, or no DOS form reaches it).
// Switches ("-a", "/S") are the caller's to recognise and never to pass here.
int dos_host_argument(const char* argument, char* buffer, size_t capacity);
// The current directory made reachable for DOS: the drive whose root is the longest
// prefix of it becomes current; when its DOS form is still too long for a current
// directory, a free drive letter from D: on is rooted at it (as dos_host_argument
// roots one) and becomes current at its root. Call it after the arguments, whose
// drives may already reach it. Returns 0, or DOS_PATH_NOT_FOUND when no drive reaches
// it.
int dos_reach_current_directory();

// ---- File names ----

// The 8.3 name in file-control-block form: drive (0 = none given, 1 = A), name and
// extension blank-padded to 8 and 3 characters, upper case.
struct DosFcbName {
  uint8_t drive;
  char name[11];
};
// Bits of the parse control (29h AL).
constexpr uint8_t DOS_PARSE_SKIP_SEPARATOR = 0x01;  // skip one leading separator (: . ; , = + blank)
constexpr uint8_t DOS_PARSE_KEEP_DRIVE = 0x02;      // leave drive as it is when none is given
constexpr uint8_t DOS_PARSE_KEEP_NAME = 0x04;       // leave the name as it is when none is given
constexpr uint8_t DOS_PARSE_KEEP_EXTENSION = 0x08;  // leave the extension as it is when none is given
// 29h: parses a file name at text into fcb. Leading blanks and tabs are skipped; a
// drive letter and ":" set the drive; the name runs to the first character DOS ends
// names with (. " / \ [ ] : | < > + = ; , blank, control characters), its first 8
// characters are kept, later ones skipped; after a dot the extension likewise, 3
// characters. "*" fills the rest of its part with "?". Letters are upper-cased.
// *end (when given) is set after the last character used. Returns 0 (no wildcard),
// 1 (a "?" or "*" in the name or extension), 0xFF (the drive does not exist).
int dos_parse_name(const char* text, uint8_t control, DosFcbName* fcb, const char** end);

// Whether a name is a DOS file name as it stands: 8.3 (one dot at most), only the
// characters DOS allows in names (code page 437's beyond ASCII among them), no
// wildcard. DOS neither refuses nor cuts it, so a file created under it has that name
// and no other name stands for the same file.
bool dos_whole_name(const char* name);

// ---- Directory search ----

// One match of a directory search, and the state find-next continues from.
struct DosFind {
  char name[13];        // 8.3 name, "NAME.EXT", upper case
  uint8_t attribute;    // DOS_ATTR_* bits
  uint16_t time;        // DOS time: hours << 11 | minutes << 5 | seconds / 2
  uint16_t date;        // DOS date: (year - 1980) << 9 | month << 5 | day
  uint32_t size;        // bytes (0 for directories; files above 4 GiB show 0xFFFFFFFF)
  // Search state, private to the DOS services (the directory's full DOS path; room
  // for more than DOS allows, since the current directory may come from the host).
  uint8_t search_attribute;
  char pattern[11];
  char directory[260];
  uint32_t next_index;
  uint32_t serial;
};
// 4Eh: first match of a pattern (a path whose last component may hold "?" and "*",
// matched as DOS matches file-control-block names: "*.*" everything, "*" names without
// extension, "A*." names starting with A without extension, "?" any character or none
// at the end of a part). Files are always found; hidden and directory entries only
// when the attribute asks for them (system and volume bits find nothing more; archive
// and read-only bits do not matter). "." and ".." come first in every directory but a
// drive's root, then the entries in host name order. Returns 0, DOS_FILE_NOT_FOUND
// (nothing matches), DOS_PATH_NOT_FOUND (the directory does not exist or cannot be
// read, a bad path), DOS_INVALID_DRIVE, DOS_NO_MORE_FILES never.
int dos_find_first(const char* pattern, uint8_t attribute, DosFind* find);
// 4Fh: the next match. Returns 0 or DOS_NO_MORE_FILES. Entries that vanished since
// the search began are passed over.
int dos_find_next(DosFind* find);

// ---- Files on handles ----
// Handles are 16-bit. 0, 1 and 2 are standard input, output and error: on the PC
// screen 1 and 2 write to the console (dos_write_char) and 0 cannot be read
// (DOS_ACCESS_DENIED); without a screen they are the host's standard streams. Only
// regular files can be opened; handles are not inherited by started programs.

constexpr uint8_t DOS_OPEN_READ = 0;
constexpr uint8_t DOS_OPEN_WRITE = 1;
constexpr uint8_t DOS_OPEN_READ_WRITE = 2;
constexpr uint8_t DOS_SEEK_START = 0;
constexpr uint8_t DOS_SEEK_CURRENT = 1;
constexpr uint8_t DOS_SEEK_END = 2;

// 3Dh: opens an existing file. Writing a read-only file is DOS_ACCESS_DENIED.
// Returns 0, DOS_FILE_NOT_FOUND, DOS_PATH_NOT_FOUND, DOS_ACCESS_DENIED (directory,
// not a regular file, read-only, host refusal), DOS_INVALID_ACCESS,
// DOS_TOO_MANY_FILES, DOS_INVALID_DRIVE.
int dos_open(const char* path, uint8_t mode, uint16_t* handle);
// dos_open for reading, with the file read ahead in blocks: for a reader that takes a
// few bytes at a time and skips forward (an archive's headers), so that a read or a
// skip within the block makes no host call. Other calls work on it as on any handle.
int dos_open_read_ahead(const char* path, uint16_t* handle);
// 3Ch: creates a file, or truncates an existing one, open for reading and writing. A
// new file gets the name as given (case kept); an existing one (found without regard
// to case or through its alias) is truncated. DOS_ATTR_READ_ONLY in attribute makes
// the new file read-only once closed. Returns 0, DOS_PATH_NOT_FOUND (directory missing,
// wildcard, a name DOS forbids), DOS_ACCESS_DENIED (read-only file, directory, host
// refusal), DOS_TOO_MANY_FILES, DOS_INVALID_DRIVE.
int dos_create(const char* path, uint8_t attribute, uint16_t* handle);
// 5Bh: as dos_create, but DOS_FILE_EXISTS when the name already exists.
int dos_create_new(const char* path, uint8_t attribute, uint16_t* handle);
// 3Fh: reads up to count bytes; *done (when given) is the number read (0 at the end).
int dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
// 40h: writes count bytes; *done (when given) is the number written (less when the
// disk is full).
// A count of 0 leaves the file as it is (DOS would cut it at the position).
int dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
// 42h: moves the file position by offset from origin (DOS_SEEK_*); *position (when
// given) is the new position. Moving past the end is allowed; before the start is
// DOS_INVALID_FUNCTION.
int dos_seek(uint16_t handle, int32_t offset, uint8_t origin, uint32_t* position);
// 3Eh: closes a handle (a stamp set with dos_set_stamp is kept).
int dos_close(uint16_t handle);
// 57h: the file's DOS time and date stamp (host local time, 2-second steps, clamped
// to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58) / sets it.
int dos_get_stamp(uint16_t handle, uint16_t* time, uint16_t* date);
int dos_set_stamp(uint16_t handle, uint16_t time, uint16_t date);

// ---- Files by name ----

// 41h: deletes a file. Returns 0, DOS_FILE_NOT_FOUND, DOS_PATH_NOT_FOUND,
// DOS_ACCESS_DENIED (read-only, directory, host refusal), DOS_INVALID_DRIVE.
int dos_delete(const char* path);
// 56h: renames or moves a file or directory within a drive; the new name is taken as
// given. Returns 0, DOS_FILE_NOT_FOUND, DOS_PATH_NOT_FOUND, DOS_ACCESS_DENIED (the new
// name exists), DOS_NOT_SAME_DEVICE, DOS_INVALID_DRIVE.
int dos_rename(const char* from, const char* to);
// Gives a file the host's execute permission for its owner, so that a program just
// written out (R extracts one to try it) can be started; allow false takes every
// execute permission away again. Files the DOS services create never have it, so
// nothing an archive holds becomes runnable by being extracted. Returns 0,
// DOS_FILE_NOT_FOUND, DOS_PATH_NOT_FOUND, DOS_ACCESS_DENIED (a directory, not a
// regular file, host refusal), DOS_INVALID_DRIVE.
int dos_allow_exec(const char* path, bool allow = true);
// 36h for the disk a path lies on rather than for a drive (the directories of one
// drive may lie on several host file systems): the bytes free there for this program,
// in *bytes. The path's directories must exist; its last component need not. Returns
// 0, DOS_PATH_NOT_FOUND, DOS_INVALID_DRIVE.
int dos_disk_free(const char* path, uint64_t* bytes);
// 43h: the attribute of a file or directory. Returns 0, DOS_FILE_NOT_FOUND,
// DOS_PATH_NOT_FOUND, DOS_INVALID_DRIVE.
int dos_get_attributes(const char* path, uint8_t* attribute);
// The C run time's fopen on a DOS path, for callers that read and write through
// stdio. mode as fopen's ("r", "w", "a", "rb", "r+b", ...); writing modes refuse a
// read-only file, "w" and "a" create the name as given when it does not exist. The
// stream is binary on this host whatever the mode says (lines end in LF). Returns
// nullptr on any failure, with *error (when given) the DOS error code.
FILE* dos_fopen(const char* path, const char* mode, int* error = nullptr);

// ---- Replacing a file ----
// A file is rewritten without ever being at risk: the new content goes to a new file in
// the target's directory, which is flushed (file and directory) and put in place with
// one host rename over the old, so the name always holds either the complete old file
// or the complete new one; a name that did not exist holds nothing until it holds the
// complete new file. The new file is unnamed while it is written where the host
// allows it (a killed run leaves nothing); elsewhere it has a unique hidden scratch
// name, and scratch files of runs that no longer exist are removed by the next
// replacement in that directory. The new file keeps the old one's permissions (a new
// name gets those of dos_create).

// Opens a replacement for the file at path (which need not exist): a handle for
// dos_write, dos_seek, dos_read and dos_set_stamp. A target that is read-only, a
// directory or not a regular file is refused and nothing is created. Returns 0,
// DOS_PATH_NOT_FOUND (directory missing, wildcard, a name DOS forbids),
// DOS_ACCESS_DENIED (read-only, directory, host refusal), DOS_TOO_MANY_FILES,
// DOS_INVALID_DRIVE.
int dos_replace_open(const char* path, uint16_t* handle);
// Whether a commit flushes. A file replaced over an old one is always flushed before
// the rename, since the old content is at stake.
enum class DosFlush : uint8_t {
  now,       // file and directory flushed before the commit returns
  replaced,  // flushed only when it replaces a file: a name that did not exist is put
             // in place whole but left to the host to write out (for files copied out
             // of an archive, which still holds them)
};
// Flushes the new content and puts it in place, then closes the handle (whatever the
// result). Returns 0, or DOS_ACCESS_DENIED (the host refused; the old file is as it
// was, a new name is not created, nothing is left beside it).
int dos_replace_commit(uint16_t handle, DosFlush flush = DosFlush::now);
// A new file written whole, for many small files made side by side (pkxarc's
// extraction): what dos_replace_open, dos_write, dos_set_stamp and dos_replace_commit
// with DosFlush::replaced do for a name that does not exist, with the work on the host
// in dos_new_file_write, which may run on any thread. dos_new_file_begin takes the DOS
// path on the thread that uses the other services and creates nothing: 0, an error
// as dos_replace_open's, or DOS_FILE_EXISTS when the name exists (or the file cannot
// be made this way): dos_replace_open then does it. dos_new_file_write creates the
// file unnamed (or under a scratch name), writes it, stamps it and links it in
// complete, unflushed; result 0, DOS_ACCESS_DENIED (nothing is left: no name, no
// scratch file), or DOS_FILE_EXISTS when the name was taken meanwhile.
struct DosNewFile {
  int dir_fd = -1;      // the directory, kept open for the run
  char name[64] = {};   // the new name in it
  unsigned mode = 0;    // host permissions (within the umask)
  int64_t stamp = 0;    // host modification time
};
int dos_new_file_begin(const char* path, uint16_t time, uint16_t date, DosNewFile* file);
int dos_new_file_write(const DosNewFile& file, const uint8_t* bytes, size_t size);
// Before many new files are made, tells the host the names they will take (the DOS
// paths dos_new_file_begin will be given) and has it look each up once, on up to
// `threads` threads side by side, while nothing is being linked in: a name the host
// knows to be free is then linked in without a search of its directory, which would
// be made with the directory locked, every other file of it waiting. Changes nothing;
// a path that cannot be resolved (its directory is still to be made) is passed over.
void dos_new_files_expect(const char* const* paths, size_t count, unsigned threads);
// dos_close on a replacement handle abandons it: the old file stays, the new content
// is removed.

// ---- One writer at a time ----
// A program that rewrites a file by replacement (an archive) holds the file's write
// lock from its first read of the file to the commit, and reads the file only once it
// holds it, so two writers at once never both start from the same old content (the
// second would put back what the first changed). Every writer of an archive takes it.
// The lock is the host's advisory lock on the file, or on its directory while the file
// does not exist yet; it is taken again on the new file when the writer before has put
// one in place by rename, so it holds though the name changes its file. A file system
// that has no such locks, or a file or directory that cannot be opened to lock it (not
// readable), leaves the writer unlocked. The lock ends with dos_unlock or
// the process.
enum class DosLockWait : uint8_t {
  tell,   // wait as long as it takes; after about a second, say so on standard error
          // ("Waiting for another program using <path>")
  never,  // do not wait: DOS_SHARING_VIOLATION while another program holds it
};
// Takes the write lock on the file at path (which need not exist); *lock is its number
// for dos_unlock. Returns 0, DOS_SHARING_VIOLATION, DOS_PATH_NOT_FOUND (directory
// missing, wildcard, a name DOS forbids), DOS_ACCESS_DENIED (a directory, not a
// regular file, a dangling link), DOS_TOO_MANY_FILES, DOS_INVALID_DRIVE.
int dos_lock(const char* path, DosLockWait wait, int* lock);
// Gives a lock back (a number that holds none is passed over).
void dos_unlock(int lock);

// A scratch file for the program's own use: a new unique 8.3 name ("~TV" and five hex
// digits, ".$$$") in the DOS directory given ("" the current one), readable and
// writable by the owner only, open for reading and writing; its full DOS path goes to
// path. The caller deletes it when done. Returns 0, or what dos_create_new returns.
int dos_create_scratch(const char* directory, char* path, size_t capacity, uint16_t* handle);

// ---- Started programs ----

// Finds a program the way dos_exec does and gives its full DOS path. A name with a
// drive or directory is looked for there only; a bare name in the current directory,
// then in each directory of the DOS PATH. In each directory: a name without extension
// is tried as NAME.COM, NAME.EXE, then as a host file NAME without extension; a name
// ending in .COM or .EXE as itself, then as a host file of its base name without
// extension (PKARC.EXE finds pkarc); a name ending in a dot ("GAME.") as the host file
// of that name without extension only; any other name as itself. For a program name
// (.COM, .EXE, none or a closing dot) a file the host cannot execute is passed over as
// if it were not there: one without the host's execute permission, and a DOS program
// image (an "MZ" file, or a .COM file that is neither ELF nor a "#!" script), so a
// program an archive held never stands in for one found later. Returns 0,
// DOS_FILE_NOT_FOUND, DOS_INVALID_FORMAT (nothing runnable, but a DOS program image
// was passed over), DOS_ACCESS_DENIED (nothing runnable, but a file without execute
// permission was), DOS_PATH_NOT_FOUND (a bad name or a result that does not fit).
int dos_find_program(const char* name, char* buffer, size_t capacity);
// Whether dos_find_program finds the name, for a check that needs no path: a host
// executable under a usual spelling of it (lower-case base name, the name in upper or
// lower case) in a searched directory answers without any directory being listed.
bool dos_program_exists(const char* name);
// 4Bh: starts a program found as dos_find_program finds it, with the command tail
// (at most 126 characters), and waits for it. Its argv is the host path of the file,
// then the tail split at blanks and tabs; a program outside the companion directory (a
// host program: an editor, a pager) gets each word that names an existing DOS file or
// directory as the host path of that file (a relative word stays relative: B00980.TXT
// is b00980.txt when that is the host name; one with a drive or a leading separator
// becomes absolute), since it opens what it is given as a host path. Its environment is the host's own (with the
// host's PATH plus the companion directory), the variables set with dos_setenv, and
// CMDLINE = program as given, a blank, the tail (unchanged, double blanks kept); its
// current directory is the current drive's. A companion (a program in the companion
// directory that takes its line with dos_passed_line) gets neither: its argv is the
// host path alone, and the same "program tail" text reaches it through an inherited
// descriptor, so the tail (a password in it) is in no process entry at any time. On the PC screen it runs in a
// pseudo-terminal of 80 x the BIOS row count with TERM=xterm: its output lands in
// video memory at the cursor (text in default colours keeps the cell's attribute),
// keys typed meanwhile go to it, the cursor stays where it left it. Returns the exit
// status (0..255), 128 + n when a signal n ended it, or -1 when it cannot be started
// (not found, longer tail, not executable: dos_exec_error tells which).
//
// Keys while it runs: from the terminal they go to the child as they come. From a key
// script (headless front) a key is passed only while the child is running and has
// written nothing for 80 ms, so keys meant for the shell after a quick child stay in
// the script. A headless child that is quiet for 3 s with no key left, or that runs
// longer than 60 s, is ended (SIGHUP, then SIGKILL).
int dos_exec(const char* program, const char* tail);
// The DOS error code of the last dos_exec that returned -1: DOS_FILE_NOT_FOUND (no
// program of that name, or a bad name), DOS_PATH_NOT_FOUND, DOS_ACCESS_DENIED (found,
// but the host may not execute it), DOS_INVALID_FORMAT (a DOS program image, which
// this host cannot run), DOS_INVALID_FUNCTION (a tail longer than DOS allows),
// DOS_TOO_MANY_FILES or DOS_INSUFFICIENT_MEMORY (the host could not start it).
int dos_exec_error();
// The environment entry ("NAME=value") with which a program started without dos_exec
// (a test harness's own fork and exec) sees the DOS names this one handed out as
// dos_exec's children do, though the directories changed since; "" when there is
// nothing to pass. The text stays valid until the next call.
const char* dos_names_entry();
// The command line a companion was started with through dos_exec ("program tail",
// exactly as CMDLINE would hold it), or nullptr when it was started another way (from
// a host shell: its arguments then are its line). Read once, from the descriptor
// dos_exec passed; the descriptor is closed and its variable removed, so programs this
// one starts do not inherit either. Only programs that call it are treated as
// companions by dos_exec.
const char* dos_passed_line();
