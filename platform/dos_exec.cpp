// Starting programs: the DOS program lookup (current directory, then PATH; .COM
// before .EXE; an extensionless host executable for NAME, NAME.COM, NAME.EXE and
// NAME.), the child's argv, environment and CMDLINE, and the run.
#include <cctype>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/child_run.h"
#include "platform/dos_state.h"

extern char** environ;

// A program found: its host file and its full DOS name.
struct FoundProgram {
  std::string host;
  std::string dos;
};

// A DOS directory path resolved to a drive directory.
static bool resolve_directory(const std::string& path, uint8_t* drive, std::vector<std::string>* dir) {
  DosPath resolved;
  if (dos_resolve(path.c_str(), &resolved) != 0) return false;
  *drive = resolved.drive;
  *dir = resolved.dir;
  if (resolved.given.empty()) return true;
  if (resolved.host.empty() || !resolved.directory) return false;
  dir->push_back(resolved.host);
  return true;
}

// What a program file found by name is to this host.
enum class ProgramKind { runnable, not_executable, dos_image };

// A file the host may execute, one it may not, or a DOS program image (the "MZ" of an
// .EXE, or a .COM file that is no host program: neither ELF nor a "#!" script), which
// the host cannot run whatever its permissions say.
static ProgramKind program_kind(const std::string& host, const std::string& dos_name) {
  bool executable = access(host.c_str(), X_OK) == 0;
  bool com = dos_name.size() > 4 && dos_name.compare(dos_name.size() - 4, 4, ".COM") == 0;
  bool exe = dos_name.size() > 4 && dos_name.compare(dos_name.size() - 4, 4, ".EXE") == 0;
  if (!com && !exe) return executable ? ProgramKind::runnable : ProgramKind::not_executable;
  unsigned char magic[4] = {};
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  ssize_t n = fd >= 0 ? read(fd, magic, sizeof magic) : -1;
  if (fd >= 0) close(fd);
  bool mz = n >= 2 && magic[0] == 'M' && magic[1] == 'Z';
  bool elf = n >= 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
  bool script = n >= 2 && magic[0] == '#' && magic[1] == '!';
  if (mz || (com && !elf && !script)) return ProgramKind::dos_image;
  return executable ? ProgramKind::runnable : ProgramKind::not_executable;
}

// Why a search found nothing to start: DOS_INVALID_FORMAT when it passed over a DOS
// program image, DOS_ACCESS_DENIED over a file the host may not execute, else
// DOS_FILE_NOT_FOUND.
static void note_passed_over(ProgramKind kind, int* why) {
  if (kind == ProgramKind::dos_image) *why = DOS_INVALID_FORMAT;
  else if (*why != DOS_INVALID_FORMAT) *why = DOS_ACCESS_DENIED;
}

// Looks for the program in one directory; fcb is its name in block form. bare_only:
// the name was given with a closing dot ("GAME."), which names the file without
// extension and no other. Files the host cannot run are passed over (an extracted
// PKXARC.COM never stands in for the companion found along PATH), and noted in *why.
static bool find_in(uint8_t drive, const std::vector<std::string>& dir, const char fcb[11], bool bare_only,
                    FoundProgram* found, int* why) {
  std::string host_dir = dos_host_dir(drive, dir);
  std::string base(fcb, 8);
  base.erase(base.find_last_not_of(' ') + 1);
  std::string ext(fcb + 8, 3);
  std::vector<std::pair<std::string, bool>> tries;  // DOS name, must be a program the host runs
  if (bare_only) {
    tries = {{base, true}};
  } else if (ext == "   ") {
    tries = {{base + ".COM", true}, {base + ".EXE", true}, {base, true}};
  } else if (ext == "COM" || ext == "EXE") {
    tries = {{base + "." + ext, true}, {base, true}};
  } else {
    tries = {{dos_fcb_text(fcb), false}};
  }
  for (const auto& [name, program] : tries) {
    DosEntry e;
    int looked = dos_directory_entry(host_dir, DosLookup::dos_name, name, &e);
    if (looked < 0) return false;
    if (looked == 0 || e.directory) continue;
    std::string host = dos_host_join(host_dir, e.host);
    // The extensionless try is a host program under its own name: only its DOS name
    // (an 8.3 name or alias) lacks the extension.
    if (program) {
      ProgramKind kind = program_kind(host, name == base ? std::string() : name);
      if (kind != ProgramKind::runnable) {
        note_passed_over(kind, why);
        continue;
      }
    }
    std::vector<std::string> names;
    if (!dos_dir_names(drive, dir, &names)) return false;
    names.push_back(e.dos);
    found->host = host;
    found->dos = dos_path_text(drive, names);
    return true;
  }
  return false;
}

// The DOS program lookup.
static int locate_program(const char* name, FoundProgram* found) {
  dos_ensure_started();
  if (name == nullptr || name[0] == '\0') return DOS_FILE_NOT_FOUND;
  DosPath resolved;
  int error = dos_resolve(name, &resolved);
  if (error != 0) return error;
  char fcb[11];
  if (resolved.given.empty()) return DOS_FILE_NOT_FOUND;
  int kind = dos_component_fcb(dos_last_name(resolved), fcb);
  if (kind != 0) return kind > 0 ? DOS_FILE_NOT_FOUND : DOS_PATH_NOT_FOUND;
  const std::string& given = resolved.given;
  bool bare_only = given.size() > 1 && given.back() == '.' && given != "..";
  int why = DOS_FILE_NOT_FOUND;
  if (std::strpbrk(name, "\\/:") != nullptr)
    return find_in(resolved.drive, resolved.dir, fcb, bare_only, found, &why) ? 0 : why;
  if (find_in(dos_world.current, dos_world.drives[dos_world.current].cwd, fcb, bare_only, found, &why)) return 0;
  const char* path = dos_getenv("PATH");
  for (const std::string& entry : dos_split(path != nullptr ? path : "", ';')) {
    uint8_t drive;
    std::vector<std::string> dir;
    if (resolve_directory(entry, &drive, &dir) && find_in(drive, dir, fcb, bare_only, found, &why)) return 0;
  }
  return why;
}

// The program lookup, answered with the full DOS name of what it finds.
int dos_find_program(const char* name, char* buffer, size_t capacity) {
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  FoundProgram found;
  int error = locate_program(name, &found);
  if (error != 0) return error;
  return dos_copy_out(found.dos, buffer, capacity) ? 0 : DOS_PATH_NOT_FOUND;
}

// True when one of the directories the lookup searches holds a host executable under
// one of the name's usual spellings (the base name in lower case, the DOS name in upper
// or lower case). No directory is listed for it, so this costs a few host calls.
static bool usual_spelling_on_path(const char fcb[11]) {
  std::string base(fcb, 8), ext(fcb + 8, 3);
  base.erase(base.find_last_not_of(' ') + 1);
  ext.erase(ext.find_last_not_of(' ') + 1);
  auto lower = [](std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  std::vector<std::string> spellings;
  if (ext.empty() || ext == "COM" || ext == "EXE") spellings.push_back(lower(base));
  if (!ext.empty()) spellings.insert(spellings.end(), {base + "." + ext, lower(base + "." + ext)});
  // A spelling counts by the search's own rule, so a DOS image is no program here either.
  std::string bare = lower(base), dos_name = base + "." + ext;
  auto holds = [&](uint8_t drive, const std::vector<std::string>& dir) {
    std::string host_dir = dos_host_dir(drive, dir);
    for (const std::string& spelling : spellings) {
      std::string host = dos_host_join(host_dir, spelling);
      struct stat st;
      if (stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          program_kind(host, spelling == bare ? std::string() : dos_name) == ProgramKind::runnable)
        return true;
    }
    return false;
  };
  // Any order gives the same answer: PATH from its end, where the companion directory
  // is, then the current directory.
  const char* path = dos_getenv("PATH");
  std::vector<std::string> entries = dos_split(path != nullptr ? path : "", ';');
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    uint8_t drive;
    std::vector<std::string> dir;
    if (resolve_directory(*entry, &drive, &dir) && holds(drive, dir)) return true;
  }
  return holds(dos_world.current, dos_world.drives[dos_world.current].cwd);
}

// Whether the lookup finds the program: at once when a usual spelling of it is on the
// search path, else by the lookup itself (which lists the directories).
bool dos_program_exists(const char* name) {
  dos_ensure_started();
  char fcb[11];
  if (name != nullptr && std::strpbrk(name, "\\/:") == nullptr && dos_component_fcb(name, fcb) == 0 &&
      usual_spelling_on_path(fcb))
    return true;
  FoundProgram found;
  return locate_program(name, &found) == 0;
}

// A ";"-separated list of DOS directories as a ":"-separated host list.
static std::string host_path_list(const std::string& dos_list) {
  std::string out;
  for (const std::string& entry : dos_split(dos_list, ';')) {
    uint8_t drive;
    std::vector<std::string> dir;
    if (!resolve_directory(entry, &drive, &dir)) continue;
    if (!out.empty()) out += ':';
    out += dos_host_dir(drive, dir);
  }
  return out;
}

// Sets NAME=value in a host environment list (an empty value removes it when asked).
static void put(std::vector<std::string>* env, const std::string& name, const std::string& value, bool remove_empty) {
  std::string prefix = name + "=";
  for (size_t i = 0; i < env->size(); ++i) {
    if ((*env)[i].compare(0, prefix.size(), prefix) == 0) {
      if (value.empty() && remove_empty)
        env->erase(env->begin() + long(i));
      else
        (*env)[i] = prefix + value;
      return;
    }
  }
  if (!value.empty() || !remove_empty) env->push_back(prefix + value);
}

// A variable's value in a host environment list, "" when it is not set.
static std::string value_of(const std::vector<std::string>& env, const std::string& name) {
  std::string prefix = name + "=";
  for (const std::string& e : env)
    if (e.compare(0, prefix.size(), prefix) == 0) return e.substr(prefix.size());
  return "";
}

// The PC screen's terminal takes and gives UTF-8, so a child there reads and writes
// its characters in UTF-8 whatever the host's locale says: a character set that is not
// UTF-8 becomes C.UTF-8's, the locale's other parts staying as they were (LC_ALL
// passes them on as LANG).
static void utf8_character_set(std::vector<std::string>* env) {
  std::string all = value_of(*env, "LC_ALL");
  std::string ctype = !all.empty() ? all : value_of(*env, "LC_CTYPE");
  if (ctype.empty()) ctype = value_of(*env, "LANG");
  locale_t locale = newlocale(LC_CTYPE_MASK, ctype.empty() ? "C" : ctype.c_str(), locale_t(0));
  bool utf8 = locale != locale_t(0) && std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  if (locale != locale_t(0)) freelocale(locale);
  if (utf8) return;
  if (!all.empty()) {
    for (size_t i = env->size(); i-- > 0;)
      if ((*env)[i].compare(0, 3, "LC_") == 0) env->erase(env->begin() + long(i));
    put(env, "LANG", all, false);
  }
  put(env, "LC_CTYPE", "C.UTF-8", false);
}

// Room in a child's environment for the DOS names passed on.
constexpr size_t kept_names_limit = 65536;

// The child's environment: the host's own, its PATH plus the companion directory,
// what the program set, CMDLINE (for a companion instead the variable naming the
// descriptor with its line), the drives' directories and the DOS names kept, and on
// the PC screen TERM=xterm (without the outer terminal's size variables) and a UTF-8
// character set.
static std::vector<std::string> child_environment(const std::string& program, const std::string& tail,
                                                  int line_fd) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.push_back(*e);
  std::string path = dos_world.host_path;
  if (!dos_companion_host().empty() && !dos_world.companion_on_path)
    path += (path.empty() ? "" : ":") + dos_companion_host();
  put(&env, "PATH", path, false);
  for (const DosVariable& v : dos_world.added)
    put(&env, v.name, v.name == "PATH" ? host_path_list(v.value) : v.value, true);
  if (line_fd >= 0) {
    put(&env, "CMDLINE", "", true);
    put(&env, dos_line_variable, std::to_string(line_fd), false);
  } else {
    put(&env, "CMDLINE", program + " " + tail, false);
    put(&env, dos_line_variable, "", true);
  }
  // The drives' directories and the DOS names handed out, as a DOS child inherits them.
  put(&env, dos_directories_variable, dos_directories_export(), true);
  put(&env, dos_names_variable, dos_kept_names_export(kept_names_limit), true);
  if (dos_world.on_screen) {
    put(&env, "TERM", "xterm", false);
    put(&env, "LINES", "", true);
    put(&env, "COLUMNS", "", true);
    utf8_character_set(&env);
  }
  return env;
}

// The kept names as an environment entry, for programs started another way.
const char* dos_names_entry() {
  static std::string entry;
  std::string names = dos_kept_names_export(kept_names_limit);
  entry = names.empty() ? "" : std::string(dos_names_variable) + "=" + names;
  return entry.c_str();
}

// The tail's words, split at blanks and tabs.
static void split_words(const std::string& tail, std::vector<std::string>* argv) {
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    size_t j = i;
    while (j < tail.size() && tail[j] != ' ' && tail[j] != '\t') ++j;
    if (j > i) argv->push_back(tail.substr(i, j - i));
    i = j;
  }
}

// Whether a program file lies in the companion directory; real gets its real path.
static bool in_companion_dir(const std::string& host, char (&real)[PATH_MAX]) {
  if (dos_companion_host().empty()) return false;
  if (realpath(host.c_str(), real) == nullptr) return false;
  std::string dir = real;
  dir.erase(dir.find_last_of('/'));
  return dir == dos_companion_host();
}

// The host form of a word of a host program's tail that names an existing DOS file or
// directory: a relative word stays relative, component by component ("SUB\B00980.TXT"
// is "sub/b00980.txt" when those are the host names, ".." stays ".."); one with a
// drive or a leading separator becomes an absolute host path. false (word unchanged)
// for anything else: switches, patterns, names of nothing.
static bool host_word(const std::string& word, std::string* out) {
  DosPath whole;
  if (dos_resolve(word.c_str(), &whole) != 0 || (!whole.given.empty() && whole.host.empty())) return false;
  bool absolute = word[0] == '\\' || word[0] == '/' || (word.size() >= 2 && word[1] == ':');
  if (absolute) {
    std::string host = dos_host_dir(whole.drive, whole.dir);
    *out = whole.given.empty() ? host : dos_host_join(host, whole.host);
    return true;
  }
  std::string relative;
  size_t at = 0;
  while (at < word.size()) {
    size_t end = word.find_first_of("\\/", at);
    if (end == std::string::npos) end = word.size();
    std::string component = word.substr(at, end - at);
    if (component == "." || component == "..") {
      relative += component;
    } else if (!component.empty()) {
      DosPath part;
      if (dos_resolve(word.substr(0, end).c_str(), &part) != 0 || part.host.empty()) return false;
      relative += part.host;
    }
    if (end < word.size()) relative += '/';
    at = end + 1;
  }
  *out = relative;
  return true;
}

// A companion: a program file in the companion directory that carries the marker of
// dos_passed_line. The marker is looked for in upper case while this file keeps it in
// lower case, so a program that starts others does not carry it by that alone.
static bool takes_line_by_descriptor(const std::string& host) {
  char real[PATH_MAX];
  if (!in_companion_dir(host, real)) return false;
  static const char lower[] = "tovel-line-by-descriptor/1";
  char marker[sizeof lower];
  for (size_t i = 0; i < sizeof lower; ++i) marker[i] = char(std::toupper(static_cast<unsigned char>(lower[i])));
  int fd = open(real, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool found = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      found = memmem(map, size_t(st.st_size), marker, sizeof lower - 1) != nullptr;
      munmap(map, size_t(st.st_size));
    }
  }
  close(fd);
  return found;
}

// A pipe holding the companion's line ("program tail"), its read end at 3 or above
// and closed on exec (the child runner keeps it open in the child only); -1 on failure.
static int line_descriptor(const std::string& line) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  int read_end = fcntl(fds[0], F_DUPFD_CLOEXEC, 3);
  close(fds[0]);
  // A DOS line is far below a pipe's capacity, so the write never waits.
  bool written = read_end >= 0 && write(fds[1], line.data(), line.size()) == ssize_t(line.size());
  close(fds[1]);
  if (!written) {
    if (read_end >= 0) close(read_end);
    return -1;
  }
  return read_end;
}

// The DOS error of the last dos_exec that could not start its program.
static int last_exec_error = 0;

int dos_exec_error() { return last_exec_error; }

// 4Bh: finds the program, composes its argv, environment and directory, and runs it
// on the PC screen or on the host's streams.
int dos_exec(const char* program, const char* tail) {
  dos_ensure_started();
  std::string text = tail != nullptr ? tail : "";
  if (text.size() >= dos_tail_size) {
    last_exec_error = DOS_INVALID_FUNCTION;
    return -1;
  }
  FoundProgram found;
  if (int error = locate_program(program, &found)) {
    last_exec_error = error;
    return -1;
  }
  ChildSpec spec;
  spec.path = found.host;
  spec.argv.push_back(found.host);
  if (takes_line_by_descriptor(found.host)) {
    spec.keep_fd = line_descriptor(std::string(program) + " " + text);
    if (spec.keep_fd < 0) {
      last_exec_error = DOS_TOO_MANY_FILES;
      return -1;
    }
  } else {
    split_words(text, &spec.argv);
    // A host program takes host paths: each word that names a DOS file or directory
    // is given as the host names that file, so an editor opens the very file DOS named
    // (the member extracted as b00980.txt, not a new B00980.TXT). The programs of the
    // companion directory take DOS words.
    char real[PATH_MAX];
    if (!in_companion_dir(found.host, real))
      for (size_t i = 1; i < spec.argv.size(); ++i) host_word(spec.argv[i], &spec.argv[i]);
  }
  spec.env = child_environment(program, text, spec.keep_fd);
  spec.cwd = dos_host_cwd();
  int status;
  if (dos_world.on_screen && dos_world.screen_run) {
    status = dos_world.screen_run(spec);
  } else {
    std::fflush(stdout);
    status = child_run_plain(spec);
  }
  if (spec.keep_fd >= 0) close(spec.keep_fd);
  // The file was there and runnable as far as could be seen: the host refused it.
  if (status == -1) last_exec_error = DOS_ACCESS_DENIED;
  return status;
}
