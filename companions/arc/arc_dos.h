// What pkarc and pkxarc share on top of the engine: the command line (switch letters,
// password, scrubbing it from the process list), files through the emulated DOS,
// archives opened for reading, file specifications and list files, and messages.
#pragma once

#include "companions/arc/arc.h"
#include "platform/dos.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The command line: "-" + letters, optionally "g" + password, then the archive and
// the further words.
struct ArcCommand {
  std::string letters;             // the switch letters before any "g"
  std::string password;            // empty when none was given
  std::string archive;             // the archive's DOS path (arc_start_program adds ".ARC"
                                   // when it has no extension)
  std::vector<std::string> words;  // everything after the archive
};
// Parses argv; result false (with a message in `why`) when it has no switch or archive.
// Scrubs the password from argv and from CMDLINE in place, for a run from a host shell
// (through the emulated DOS neither holds the line: it comes by dos_passed_line).
bool arc_parse_command(int argc, char** argv, ArcCommand* command, std::string* why);
// A program's start: parses the command line (the one the emulated DOS passed, else
// argv) as above, starts the DOS world, and checks the switch letters against the
// commands the program knows (a list of letter groups). A line from a host shell holds
// host paths: the archive and every further word (a list file's after its "@") are
// taken in DOS form (dos_host_argument), and the current directory is made one DOS
// reaches. Then ".ARC" is added to an archive name without extension. On a bad line it
// prints "<program>: why" and the usage to standard error; result false then.
bool arc_start_program(int argc, char** argv, const char* program, const char* usage,
                       std::initializer_list<const char*> commands, ArcCommand* command);

// Text from an archive or a DOS name (code page 437) as the host's terminal or pipe
// gets it: in the locale's characters, control bytes made visible (host_text), blanks
// after it up to `width` columns (a character one column, a control byte's form four).
std::string arc_shown(std::string_view dos, size_t width = 0);
// The same appended to `out`: a member's name on a line of a listing.
void arc_append_shown(std::string& out, std::string_view dos, size_t width = 0);
// A comment of several lines (CR LF or LF between them) as host lines, each after
// `indent` and ended by "\n".
std::string arc_shown_lines(std::string_view dos, const char* indent = "");

// Exit statuses of both programs: everything asked was done, something failed, the
// command line was not understood.
constexpr int status_ok = 0;
constexpr int status_failed = 1;
constexpr int status_usage = 2;

// Writes a failure line, "<program>: " and the format with up to two texts, to out
// (standard output flushed first, so the lines keep their order where both meet). The
// texts are DOS text (names, paths, messages) and are shown as arc_shown shows them.
void arc_report_failure(FILE* out, const char* program, const char* format, const std::string& a,
                        const std::string& b);

// Tells what an archive's directory walk found besides members: other bytes before the
// archive (on `notes`), each stretch of damage passed over and a missing end mark (on
// `failures`, as failure lines). Result true when the archive is damaged or none.
bool arc_report_directory(FILE* failures, FILE* notes, const char* program, const std::string& archive,
                          const ArcDirectory& dir);

// A write that the disk took only in part: DOS's own "handle disk full" extended error.
constexpr int arc_disk_full = 39;

// The text of a DOS error code ("file not found", "access denied", ...).
const char* arc_dos_error_text(int code);
// The same for a failure on a path, with the reason access was denied found out: the
// path is a directory, it is read-only, its directory is read-only, or the disk is
// full.
std::string arc_path_error_text(int code, const std::string& path);

// A whole file read through DOS: its bytes and stamp. Result 0 or the DOS error.
struct ArcFileData {
  std::vector<uint8_t> bytes;
  uint16_t date = 0;
  uint16_t time = 0;
  bool whole = true;  // false: the file is longer than the limit, and nothing was kept
};
int arc_read_file(const char* path, ArcFileData* file, size_t limit = SIZE_MAX);
// Moves a handle's position to any offset up to 4 GiB (a DOS seek takes a signed
// 32-bit distance). Result 0 or the DOS error.
int arc_seek(uint16_t handle, uint64_t offset);

// Output to a handle gathered into large writes, of up to `limit` bytes.
constexpr size_t arc_output_buffer = 1 << 20;
struct ArcOutput {
  uint16_t handle = 0;
  std::vector<uint8_t> buffer;
  uint64_t written = 0;  // bytes handed in so far
  int error = 0;         // the first DOS error
  size_t limit = arc_output_buffer;
};
// Adds bytes; false once a write has failed.
bool arc_output_put(ArcOutput& out, const uint8_t* bytes, size_t size);
// Writes what is gathered; result 0 or the first DOS error.
int arc_output_flush(ArcOutput& out);
// Writes all the bytes to an open handle; result 0, the DOS error, or arc_disk_full
// when the disk took fewer.
int arc_write_all(uint16_t handle, const uint8_t* bytes, size_t size);

// An archive opened for reading: its handle, size and directory.
struct ArcOpenArchive {
  uint16_t handle = 0;
  bool open = false;
  uint64_t size = 0;
  ArcDirectory directory;
  // The stretch of the file read last, so that walking through many small members
  // takes few reads; and how much of it the reads have used, which sets how much the
  // next one takes.
  std::vector<uint8_t> window;
  uint64_t window_at = 0;
  size_t window_used = 0;
  size_t window_fill = 0;
};
// Opens the archive and reads its directory (unless `directory` is false: then
// arc_read_archive_directory reads it when it is wanted). Result 0 or the DOS error of
// the open.
int arc_open_archive(const char* path, ArcOpenArchive* archive, bool directory = true);
void arc_read_archive_directory(ArcOpenArchive& archive);
// Reads `size` bytes at `offset`; result false when they cannot all be read.
bool arc_read_at(ArcOpenArchive& archive, uint64_t offset, std::vector<uint8_t>& bytes, size_t size);
// Up to `size` bytes at `offset` into `buffer`; result the bytes read (fewer at the
// end of the file), or -1.
long long arc_read_archive(ArcOpenArchive& archive, uint64_t offset, void* buffer, size_t size);
void arc_close_archive(ArcOpenArchive& archive);

// The directory part of a DOS path, with its drive and final separator ("C:\SRC\" of
// "C:\SRC\*.C", "D:" of "D:*.C", "" of "*.C").
std::string arc_directory_part(const std::string& path);
// Joins a directory (as a list file's "@" line gives it, with or without a final
// separator) and a name.
std::string arc_join(const std::string& directory, const std::string& name);

// The names a command works on: each word is a specification, or "@" + a list file
// whose names (with its "@" directory; "@C:" is the root of C:) count as
// specifications. Result 0, or the DOS error of a list file that cannot be read (its
// name in `failed`).
int arc_expand_words(const std::vector<std::string>& words, std::vector<std::string>* specs,
                     std::string* failed);

// A file found by a specification: its DOS path, member name and what DOS tells.
struct ArcFoundFile {
  std::string path;
  char member[13] = {};
  uint16_t date = 0;
  uint16_t time = 0;
  uint32_t size = 0;
};
// The files (not directories) a specification matches, in DOS's order.
std::vector<ArcFoundFile> arc_find_files(const std::string& spec);

// Worker threads for the process: the CPUs its affinity mask allows, at most its
// cgroup's CPU quota (cgroup v2 cpu.max, on its own cgroup and each one above); at
// least 1.
unsigned arc_worker_count();
// The CPUs a cgroup v2 cpu.max text allows ("150000 100000": 2), 0 for no limit
// ("max 100000") or a text that is not one.
unsigned arc_quota_workers(std::string_view cpu_max);

// DOS date and time as "DD Mon YY" and "HH:MM" texts for listings.
std::string arc_date_text(uint16_t date);
std::string arc_time_text(uint16_t time);
// Appends `value` right-aligned in `width` columns, filled with `fill`, as printf's
// "%8u" (or "%04X" with `hex`) writes it. A listing's line for every member is put
// together with it: printf's work costs more than the rest of a large listing.
void arc_append_number(std::string& out, uint64_t value, size_t width, char fill = ' ', bool hex = false);
// Appends `text` left-aligned in `width` columns, as printf's "%-8s" writes it.
void arc_append_padded(std::string& out, std::string_view text, size_t width);
// Appends `count` blanks.
void arc_append_blanks(std::string& out, size_t count);
