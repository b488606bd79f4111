// The DOS world's start-up, its environment, console output, date and time, and the
// free-memory estimate.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_state.h"

extern char** environ;

DosWorld dos_world;

#ifndef TOVEL_BUILD_DOSBIN
#define TOVEL_BUILD_DOSBIN ""
#endif

// Copies text into a caller's buffer when it fits, else leaves "" there.
bool dos_copy_out(const std::string& text, char* buffer, size_t capacity) {
  if (buffer == nullptr || capacity == 0) return false;
  if (text.size() + 1 > capacity) {
    buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

// The real path of a directory, or "" when it is not one.
static std::string real_directory(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat st;
  if (path.empty() || realpath(path.c_str(), resolved) == nullptr) return "";
  if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  return resolved;
}

// The companion directory: beside the running program (its dosbin subdirectory, the
// program's own directory when that is dosbin, ../libexec/tovel once installed), else
// the build tree's.
static std::string find_companion_dir() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = '\0';
    std::string dir(exe);
    dir.erase(dir.find_last_of('/'));
    if (dir.empty()) dir.assign(1, '/');
    std::string found = real_directory(dir + "/dosbin");
    if (found.empty() && dir.size() >= 7 && dir.compare(dir.size() - 7, 7, "/dosbin") == 0) found = dir;
    if (found.empty()) found = real_directory(dir + "/../libexec/tovel");
    if (!found.empty()) return found;
  }
  return real_directory(TOVEL_BUILD_DOSBIN);
}

// Drives from TOVEL_DRIVES ("D=/home/ann/arcs;E=/mnt/usb"); C: is always the root.
static void set_up_drives() {
  for (DosDrive& drive : dos_world.drives) drive = DosDrive{};
  dos_world.drives[2].present = true;
  dos_world.drives[2].root.assign(1, '/');
  const char* spec = std::getenv("TOVEL_DRIVES");
  for (const std::string& item : dos_split(spec != nullptr ? spec : "", ';')) {
    if (item.size() < 3 || item[1] != '=') continue;
    char letter = char(std::toupper(static_cast<unsigned char>(item[0])));
    if (letter < 'A' || letter > 'Z' || letter == 'C') continue;
    std::string root = real_directory(item.substr(2));
    if (root.empty()) continue;
    DosDrive& drive = dos_world.drives[letter - 'A'];
    drive.present = true;
    drive.root = root;
    drive.cwd.clear();
  }
}

// The current drive and its directory from the host's current directory.
static void set_up_current() {
  char cwd[PATH_MAX];
  std::string here = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
  size_t root_length;
  dos_world.current = dos_drive_holding(here, &root_length);
  dos_world.drives[dos_world.current].cwd = dos_split_host(here, root_length);
}

// A host PATH in DOS form: existing directories only, ";" between them.
static std::string dos_path_list(const std::string& host_list) {
  std::string out;
  for (const std::string& entry : dos_split(host_list, ':')) {
    struct stat st;
    if (entry[0] != '/' || stat(entry.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    char dos[PATH_MAX];
    if (dos_path_from_host(entry.c_str(), dos, sizeof dos) != 0) continue;
    if (!out.empty()) out += ';';
    out += dos;
  }
  return out;
}

// Sets a variable in a variable list (an empty value removes it unless keep_empty).
static void put_variable(std::vector<DosVariable>* list, const std::string& name, const std::string& value,
                         bool keep_empty) {
  for (size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i].name == name) {
      if (value.empty() && !keep_empty)
        list->erase(list->begin() + long(i));
      else
        (*list)[i].value = value;
      return;
    }
  }
  if (!value.empty() || keep_empty) list->push_back(DosVariable{name, value});
}

// Whether a host PATH list holds the directory as one of its elements.
static bool path_list_has(const std::string& list, const std::string& dir) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (list.compare(start, end - start, dir) == 0) return true;
    start = end + 1;
  }
  return false;
}

// PATH and COMSPEC in DOS form take a listing of every directory above each PATH
// entry and the companion directory, so they are made when the environment is first
// asked for (most companion runs never ask).
static bool environment_pending = false;
static bool companion_pending = false;

// The DOS environment: the host's, PATH in DOS form with the companion directory
// last (once: a program started by another already has it on its PATH), COMSPEC
// naming the companion interpreter when the host has none.
static void set_up_environment() {
  dos_world.environment.clear();
  dos_world.added.clear();
  const char* path = std::getenv("PATH");
  dos_world.host_path = path != nullptr ? path : "";
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq == nullptr || eq == *e) continue;
    std::string name(*e, size_t(eq - *e));
    if (name == dos_names_variable || name == dos_directories_variable || name == dos_line_variable) continue;
    dos_world.environment.push_back(DosVariable{name, eq + 1});
  }
  dos_world.companion_host.clear();
  dos_world.companion_dos.clear();
  dos_world.companion_on_path = false;
  companion_pending = true;
  environment_pending = true;
}

// The companion directory in host form ("" none), found when first asked for: most
// companion runs start no program and never ask.
const std::string& dos_companion_host() {
  if (companion_pending) {
    companion_pending = false;
    dos_world.companion_host = find_companion_dir();
    dos_world.companion_on_path =
        !dos_world.companion_host.empty() && path_list_has(dos_world.host_path, dos_world.companion_host);
  }
  return dos_world.companion_host;
}

// PATH, COMSPEC and the companion directory's DOS form, once.
static void complete_environment() {
  if (!environment_pending) return;
  environment_pending = false;
  char dos[PATH_MAX];
  const std::string& companion = dos_companion_host();
  if (!companion.empty() && dos_path_from_host(companion.c_str(), dos, sizeof dos) == 0)
    dos_world.companion_dos = dos;
  std::string dos_path = dos_path_list(dos_world.host_path);
  if (!dos_world.companion_dos.empty() && !dos_world.companion_on_path) {
    if (!dos_path.empty()) dos_path += ';';
    dos_path += dos_world.companion_dos;
  }
  put_variable(&dos_world.environment, "PATH", dos_path, true);
  if (std::getenv("COMSPEC") == nullptr && !dos_world.companion_dos.empty()) {
    std::string comspec = dos_world.companion_dos;
    if (comspec.back() != '\\') comspec += '\\';
    put_variable(&dos_world.environment, "COMSPEC", comspec + "COMMAND.COM", false);
  }
}

void dos_start_world(bool on_screen) {
  dos_world.started = true;
  dos_world.on_screen = on_screen;
  set_up_drives();
  set_up_current();
  // What the program that started this one passed on (see dos_exec).
  dos_directories_start(std::getenv(dos_directories_variable));
  dos_kept_names_start(std::getenv(dos_names_variable));
  set_up_environment();
}

// The DOS world of a program on the host's standard streams (the one on the emulated
// PC, dos_start, is in dos_screen.cpp).
void dos_start_plain() { dos_start_world(false); }

// Starts the plain DOS world for a program that never called a start function.
void dos_ensure_started() {
  if (!dos_world.started) dos_start_world(false);
}

// A variable of the DOS environment.
const char* dos_getenv(const char* name) {
  dos_ensure_started();
  complete_environment();
  if (name == nullptr) return nullptr;
  for (const DosVariable& v : dos_world.environment)
    if (v.name == name) return v.value.c_str();
  return nullptr;
}

// Sets a variable of the DOS environment and remembers it for started programs.
int dos_setenv(const char* name, const char* value) {
  dos_ensure_started();
  complete_environment();
  if (name == nullptr || name[0] == '\0' || std::strchr(name, '=') != nullptr) return DOS_INVALID_FUNCTION;
  std::string text = value != nullptr ? value : "";
  put_variable(&dos_world.environment, name, text, false);
  put_variable(&dos_world.added, name, text, true);
  return 0;
}

// A variable of this program's DOS environment that started programs do not get.
void dos_put_own_variable(const char* name, const char* value) {
  dos_ensure_started();
  put_variable(&dos_world.environment, name, value, true);
}

// The companion directory in DOS form.
const char* dos_companion_dir() {
  dos_ensure_started();
  complete_environment();
  return dos_world.companion_dos.c_str();
}

// The environment's variables one by one, for a listing.
const char* dos_environment_entry(size_t index) {
  dos_ensure_started();
  static std::string entry;
  if (index >= dos_world.environment.size()) return nullptr;
  entry = dos_world.environment[index].name + "=" + dos_world.environment[index].value;
  return entry.c_str();
}

// Character output: on the PC screen through it, else to the host's standard output.
void dos_write_char(uint8_t ch) {
  dos_ensure_started();
  if (dos_world.on_screen && dos_world.screen_write) {
    dos_world.screen_write(ch);
    return;
  }
  std::fputc(ch, stdout);
  if (ch == '\n') std::fflush(stdout);
}

// The host's available memory in bytes (MemAvailable, else free pages), capped.
uint32_t dos_free_memory() {
  unsigned long long bytes = 0;
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, f) != nullptr) {
      unsigned long long kib;
      if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
        bytes = kib * 1024;
        break;
      }
    }
    std::fclose(f);
  }
  if (bytes == 0) {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) bytes = (unsigned long long)pages * (unsigned long long)size;
  }
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(bytes);
}
