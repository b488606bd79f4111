// The DOS side shared by pkarc and pkxarc (see arc_dos.h).
#include "companions/arc/arc_dos.h"
#include "platform/cp437.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Removes `count` bytes at `at` from a NUL-terminated text in place, padding the end
// with NULs, so the text's storage holds nothing of what was removed.
void cut_in_place(char* text, size_t at, size_t count) {
  size_t length = std::strlen(text);
  std::memmove(text + at, text + at + count, length - at - count + 1);
  std::memset(text + length - count, 0, count);
}

// The name part of a path starts after its last separator or drive colon.
size_t name_start(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? 0 : cut + 1;
}

// A word typed in a host shell (a path, or "@" and a list file's path) in the DOS form
// that names the same file; the word as typed, in code page 437, when there is none.
std::string host_word(const std::string& word) {
  size_t at = word[0] == '@' ? 1 : 0;
  char dos[dos_path_size];
  if (dos_host_argument(word.c_str() + at, dos, sizeof dos) != 0) return dos_text_from_host(word);
  return word.substr(0, at) + dos;
}

}  // namespace

// Takes the switch from argv[1]: "-" and letters up to a "g", the rest the password.
bool arc_parse_command(int argc, char** argv, ArcCommand* command, std::string* why) {
  if (argc < 2 || argv[1][0] != '-' || argv[1][1] == '\0') {
    *why = "no command switch";
    return false;
  }
  char* word = argv[1] + 1;
  char* g = word;
  while (*g && *g != 'g' && *g != 'G') ++g;
  command->letters.assign(word, static_cast<size_t>(g - word));
  for (char& c : command->letters) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (*g) {
    command->password = g + 1;
    // Out of the process list: argv's own storage, and the command line the DOS
    // layer passed in CMDLINE.
    if (char* line = std::getenv("CMDLINE")) {
      if (char* at = std::strstr(line, argv[1])) cut_in_place(line, static_cast<size_t>(at - line) + (g - argv[1]) + 1, command->password.size());
    }
    std::memset(g + 1, 0, command->password.size());
  }
  if (argc < 3) {
    *why = "no archive named";
    return false;
  }
  command->archive = argv[2];
  for (int i = 3; i < argc; ++i)
    if (argv[i][0] != '\0') command->words.emplace_back(argv[i]);
  return true;
}

// Started through the emulated DOS, the line comes through dos_passed_line and argv
// holds the program alone; the line's words (its program name first) stand in for it.
bool arc_start_program(int argc, char** argv, const char* program, const char* usage,
                       std::initializer_list<const char*> commands, ArcCommand* command) {
  std::vector<std::string> words;
  std::vector<char*> passed_argv;
  const char* line = dos_passed_line();
  if (line != nullptr) {
    std::string text = line;
    size_t at = 0;
    while (at < text.size()) {
      size_t start = text.find_first_not_of(" \t", at);
      if (start == std::string::npos) break;
      at = std::min(text.find_first_of(" \t", start), text.size());
      words.push_back(text.substr(start, at - start));
    }
    for (std::string& w : words) passed_argv.push_back(w.data());
    passed_argv.push_back(nullptr);
    argc = static_cast<int>(words.size());
    argv = passed_argv.data();
  }
  bool from_host = line == nullptr;
  std::string why;
  bool parsed = arc_parse_command(argc, argv, command, &why);
  dos_start_plain();
  host_text_start();
  if (parsed && from_host) {
    command->archive = host_word(command->archive);
    for (std::string& word : command->words) word = host_word(word);
    dos_reach_current_directory();
  }
  if (parsed && command->archive.find('.', name_start(command->archive)) == std::string::npos)
    command->archive += ".ARC";
  if (parsed &&
      std::none_of(commands.begin(), commands.end(),
                   [&](const char* letters) { return command->letters == letters; })) {
    why = "unknown command -" + command->letters;
    parsed = false;
  }
  if (!parsed) std::fprintf(stderr, "%s: %s\n%s", program, why.c_str(), usage);
  return parsed;
}

void arc_report_failure(FILE* out, const char* program, const char* format, const std::string& a,
                        const std::string& b) {
  std::fflush(stdout);  // what came before stays before it where both streams meet
  std::fprintf(out, "%s: ", program);
  std::fprintf(out, format, arc_shown(a).c_str(), arc_shown(b).c_str());
  std::fprintf(out, "\n");
}

// What the walk found besides members: other bytes before the archive (told as a
// note), each damage and a missing end mark (told as failures).
bool arc_report_directory(FILE* failures, FILE* notes, const char* program, const std::string& archive,
                          const ArcDirectory& dir) {
  if (dir.error == arc_not_archive || dir.error == arc_read_failed) {
    arc_report_failure(failures, program, "%s: %s", archive, arc_error_text(dir.error));
    return true;
  }
  if (dir.start > 0) {
    std::fflush(stdout);
    std::fprintf(notes, "%s: the archive starts after %llu bytes of other data (a banner or a self-extracting "
                        "program), passed over\n", arc_shown(archive).c_str(), static_cast<unsigned long long>(dir.start));
  }
  for (const ArcDamage& d : dir.damage) {
    char where[96];
    std::snprintf(where, sizeof where, "damaged at offset %llu, %llu bytes passed over",
                  static_cast<unsigned long long>(d.offset), static_cast<unsigned long long>(d.skipped));
    arc_report_failure(failures, program, "%s: %s", archive, std::string(where) + " (" + arc_error_text(d.error) + ")");
  }
  if (dir.error == arc_no_end) arc_report_failure(failures, program, "%s: %s", archive, arc_error_text(dir.error));
  return dir.error != arc_ok;
}

std::string arc_shown(std::string_view dos, size_t width) {
  std::string text;
  arc_append_shown(text, dos, width);
  return text;
}

// Printable ASCII, as most names are, is its own host text.
void arc_append_shown(std::string& out, std::string_view dos, size_t width) {
  size_t columns = 0;
  bool plain = true;
  for (char c : dos) {
    auto b = static_cast<unsigned char>(c);
    columns += b < 0x20 || b == 0x7F ? 4 : 1;
    plain = plain && b >= 0x20 && b < 0x7F;
  }
  if (plain) out += dos;
  else out += host_text(dos);
  if (columns < width) arc_append_blanks(out, width - columns);
}

std::string arc_shown_lines(std::string_view dos, const char* indent) {
  std::string out;
  while (!dos.empty()) {
    size_t end = dos.find('\n');
    std::string_view line = dos.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += indent + host_text(line) + "\n";
    dos = end == std::string_view::npos ? std::string_view{} : dos.substr(end + 1);
  }
  return out;
}

// Texts for the DOS errors the programs meet.
const char* arc_dos_error_text(int code) {
  switch (code) {
    case 0: return "no error";
    case DOS_FILE_NOT_FOUND: return "file not found";
    case DOS_PATH_NOT_FOUND: return "path not found";
    case DOS_TOO_MANY_FILES: return "too many open files";
    case DOS_ACCESS_DENIED: return "access denied";
    case arc_disk_full: return "the disk is full";
    case DOS_INVALID_HANDLE: return "invalid handle";
    case DOS_INSUFFICIENT_MEMORY: return "not enough memory";
    case DOS_INVALID_DRIVE: return "no such drive";
    case DOS_NOT_SAME_DEVICE: return "not the same drive";
    case DOS_FILE_EXISTS: return "file exists";
  }
  return "DOS error";
}

std::string arc_path_error_text(int code, const std::string& path) {
  if (code != DOS_ACCESS_DENIED) return arc_dos_error_text(code);
  uint8_t attribute = 0;
  if (dos_get_attributes(path.c_str(), &attribute) == 0) {
    if (attribute & DOS_ATTR_DIRECTORY) return "it is a directory";
    if (attribute & DOS_ATTR_READ_ONLY) return "it is read-only";
  }
  std::string directory = arc_directory_part(path) + ".";
  if (dos_get_attributes(directory.c_str(), &attribute) == 0 && (attribute & DOS_ATTR_READ_ONLY))
    return "its directory is read-only";
  uint64_t free_bytes = 1;
  if (dos_disk_free(path.c_str(), &free_bytes) == 0 && free_bytes == 0) return "the disk is full";
  return "access denied by the host";
}

// Reads straight into the result, sized from the file's length first; a file that
// grows meanwhile is read on to its end, or to just past the limit.
int arc_read_file(const char* path, ArcFileData* file, size_t limit) {
  uint16_t handle;
  int error = dos_open(path, DOS_OPEN_READ, &handle);
  if (error) return error;
  error = dos_get_stamp(handle, &file->time, &file->date);
  uint32_t length = 0;
  if (dos_seek(handle, 0, DOS_SEEK_END, &length) || dos_seek(handle, 0, DOS_SEEK_START, nullptr)) length = 0;
  file->whole = length <= limit;
  file->bytes.resize(file->whole ? length : 0);
  size_t got = 0;
  while (!error && file->whole) {
    if (got == file->bytes.size()) file->bytes.resize(got + 0x8000);
    uint16_t done = 0;
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(file->bytes.size() - got, 0x8000));
    error = dos_read(handle, file->bytes.data() + got, count, &done);
    if (error || done == 0) break;
    got += done;
    if (got > limit) file->whole = false;
    if (got > 0xFFFFFFFFull) error = DOS_INSUFFICIENT_MEMORY;  // an ARC header holds 32-bit sizes
  }
  file->bytes.resize(file->whole ? got : 0);
  file->bytes.shrink_to_fit();  // the look past the end must not stay with every small file
  dos_close(handle);
  return error;
}

// DOS writes at most 65535 bytes a call.
int arc_write_all(uint16_t handle, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(size, 0x8000));
    uint16_t done = 0;
    int error = dos_write(handle, bytes, count, &done);
    if (error) return error;
    if (done < count) return arc_disk_full;
    bytes += count;
    size -= count;
  }
  return 0;
}

// From the start as far as a signed distance goes, then on from there.
int arc_seek(uint16_t handle, uint64_t offset) {
  constexpr uint64_t step = 0x7FFFFFFF;
  int error = dos_seek(handle, static_cast<int32_t>(std::min(offset, step)), DOS_SEEK_START, nullptr);
  for (uint64_t at = std::min(offset, step); !error && at < offset; at += std::min(offset - at, step))
    error = dos_seek(handle, static_cast<int32_t>(std::min(offset - at, step)), DOS_SEEK_CURRENT, nullptr);
  return error;
}

bool arc_output_put(ArcOutput& out, const uint8_t* bytes, size_t size) {
  if (out.error) return false;
  out.written += size;
  if (out.buffer.size() + size > out.limit && arc_output_flush(out)) return false;
  if (size >= out.limit) {
    out.error = arc_write_all(out.handle, bytes, size);
    return out.error == 0;
  }
  out.buffer.insert(out.buffer.end(), bytes, bytes + size);
  return true;
}

int arc_output_flush(ArcOutput& out) {
  if (!out.error && !out.buffer.empty()) out.error = arc_write_all(out.handle, out.buffer.data(), out.buffer.size());
  out.buffer.clear();
  return out.error;
}

namespace {

constexpr size_t window_size = 1 << 16;
constexpr size_t least_window = 1 << 12;

// Reads at the offset straight from the file.
long long read_direct(uint16_t handle, uint64_t offset, uint8_t* buffer, size_t size) {
  if (arc_seek(handle, offset)) return -1;
  size_t got = 0;
  while (got < size) {
    uint16_t done = 0;
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(size - got, 0x8000));
    if (dos_read(handle, buffer + got, count, &done)) return -1;
    if (done == 0) break;
    got += done;
  }
  return static_cast<long long>(got);
}

}  // namespace

// Small reads come from the window, which moves to the offset when they fall outside
// it; large ones go straight to the file. The first window takes `least_window`; one
// the reads used little of (headers far apart: large members) is followed by a smaller
// one, down to `least_window`, and one they used much of by a larger one, up to
// `window_size`: a walk over large members reads little more than their headers, one
// over tiny members the file in large pieces, and a small archive takes little memory.
long long arc_read_archive(ArcOpenArchive& archive, uint64_t offset, void* buffer, size_t size) {
  uint8_t* to = static_cast<uint8_t*>(buffer);
  if (size >= window_size) return read_direct(archive.handle, offset, to, size);
  uint64_t end = archive.window_at + archive.window.size();
  if (offset < archive.window_at || offset + size > end) {
    size_t& fill = archive.window_fill;
    if (fill == 0) {
      fill = least_window;
      archive.window.reserve(window_size);  // it grows in place: only pages it reaches are touched
    } else if (archive.window_used < fill / 16) fill = std::max(fill / 2, least_window);
    else if (archive.window_used > fill / 4) fill = std::min(fill * 2, window_size);
    archive.window_used = 0;
    size_t want = std::max(fill, size);
    archive.window.resize(want);
    long long got = read_direct(archive.handle, offset, archive.window.data(), want);
    if (got < 0) {
      archive.window.clear();
      return -1;
    }
    archive.window.resize(static_cast<size_t>(got));
    archive.window_at = offset;
    end = offset + archive.window.size();
  }
  size_t n = static_cast<size_t>(std::min<uint64_t>(size, end - offset));
  if (n > 0) std::memcpy(to, archive.window.data() + (offset - archive.window_at), n);
  archive.window_used += n;
  return static_cast<long long>(n);
}

// Finds the size by seeking to the end, then walks the directory.
int arc_open_archive(const char* path, ArcOpenArchive* archive, bool directory) {
  int error = dos_open(path, DOS_OPEN_READ, &archive->handle);
  if (error) return error;
  archive->open = true;
  uint32_t end = 0;
  dos_seek(archive->handle, 0, DOS_SEEK_END, &end);
  archive->size = end;
  if (directory) arc_read_archive_directory(*archive);
  return 0;
}

void arc_read_archive_directory(ArcOpenArchive& archive) {
  archive.window.clear();
  archive.window_used = archive.window_fill = 0;
  ArcOpenArchive* at = &archive;
  ArcReadAt read_at = [at](uint64_t offset, void* buffer, size_t size) { return arc_read_archive(*at, offset, buffer, size); };
  archive.directory = arc_read_directory(read_at, archive.size);
}

// One member's data (or any stretch of the archive) into memory.
bool arc_read_at(ArcOpenArchive& archive, uint64_t offset, std::vector<uint8_t>& bytes, size_t size) {
  bytes.resize(size);
  return arc_read_archive(archive, offset, bytes.data(), size) == static_cast<long long>(size);
}

void arc_close_archive(ArcOpenArchive& archive) {
  if (archive.open) dos_close(archive.handle);
  archive.open = false;
}

std::string arc_directory_part(const std::string& path) { return path.substr(0, name_start(path)); }

// A directory ending in a separator or drive colon takes the name directly.
std::string arc_join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  char last = directory.back();
  if (last == '\\' || last == '/' || last == ':') return directory + name;
  return directory + "\\" + name;
}

// List files are read through DOS like any file; their names join their directory.
int arc_expand_words(const std::vector<std::string>& words, std::vector<std::string>* specs,
                     std::string* failed) {
  for (const std::string& word : words) {
    if (word[0] != '@') {
      specs->push_back(word);
      continue;
    }
    ArcFileData file;
    int error = arc_read_file(word.c_str() + 1, &file);
    if (error) {
      *failed = word.substr(1);
      return error;
    }
    ArcListFile list = arc_parse_list(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    // A list's directory comes without its final backslash, so a drive's root is
    // written "@C:": that is C:\, not the drive's current directory.
    if (list.directory.size() == 2 && list.directory[1] == ':') list.directory += '\\';
    for (const std::string& name : list.names) specs->push_back(arc_join(list.directory, name));
  }
  return 0;
}

// Every file entry DOS finds for the pattern.
std::vector<ArcFoundFile> arc_find_files(const std::string& spec) {
  std::vector<ArcFoundFile> found;
  std::string directory = arc_directory_part(spec);
  DosFind find;
  for (int error = dos_find_first(spec.c_str(), 0, &find); error == 0; error = dos_find_next(&find)) {
    if (find.attribute & DOS_ATTR_DIRECTORY) continue;
    ArcFoundFile file;
    file.path = directory + find.name;
    arc_member_name(find.name, file.member);
    file.date = find.date;
    file.time = find.time;
    file.size = find.size;
    found.push_back(file);
  }
  return found;
}

// "22 Dec 88", as listings show dates.
std::string arc_date_text(uint16_t date) {
  static const char* months[] = {"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int day = date & 31, month = (date >> 5) & 15, year = (1980 + (date >> 9)) % 100;
  std::string text;
  arc_append_number(text, static_cast<uint64_t>(day), 2);
  text.append(" ").append(months[month <= 12 ? month : 0]).append(" ");
  arc_append_number(text, static_cast<uint64_t>(year), 2, '0');
  return text;
}

// "13:05".
std::string arc_time_text(uint16_t time) {
  std::string text;
  arc_append_number(text, (time >> 11) & 31, 2, '0');
  text += ':';
  arc_append_number(text, (time >> 5) & 63, 2, '0');
  return text;
}

void arc_append_number(std::string& out, uint64_t value, size_t width, char fill, bool hex) {
  char digits[24];
  size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value, hex ? 16 : 10).ptr - digits);
  if (hex)
    for (size_t i = 0; i < n; ++i) digits[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(digits[i])));
  if (n < width) out.append(width - n, fill);
  out.append(digits, n);
}

void arc_append_padded(std::string& out, std::string_view text, size_t width) {
  out += text;
  if (text.size() < width) arc_append_blanks(out, width - text.size());
}

void arc_append_blanks(std::string& out, size_t count) { out.append(count, ' '); }
