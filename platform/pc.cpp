// Start-up of the emulated PC: adapter kind, front, row count, DOS world.
#include "platform/pc.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_state.h"
#include "platform/exit.h"
#include "platform/front_headless.h"
#include "platform/front_terminal.h"
#include "platform/fronts.h"
#include "platform/machine.h"

// TOVEL_ADAPTER: vga (the default), ega, cga or mono.
static AdapterKind adapter_from_environment() {
  const char* name = std::getenv("TOVEL_ADAPTER");
  if (!name || !*name || std::strcmp(name, "vga") == 0) return AdapterKind::vga;
  if (std::strcmp(name, "ega") == 0) return AdapterKind::ega;
  if (std::strcmp(name, "cga") == 0) return AdapterKind::cga;
  if (std::strcmp(name, "mono") == 0) return AdapterKind::mono;
  std::fprintf(stderr, "TOVEL_ADAPTER must be vga, ega, cga or mono, not \"%s\"\n", name);
  std::exit(2);
}

// The headless front only when TOVEL_FRONT=headless asks for it.
static bool want_headless() {
  const char* front = std::getenv("TOVEL_FRONT");
  return front && std::strcmp(front, "headless") == 0;
}

// The terminal's keys: standard input when it is a terminal, else the terminal the
// program runs on (standard input may be a file or a pipe); "" and the stream, or why
// there is none (standard output, where the screen goes, must be a terminal).
static std::string key_input(FILE** in) {
  *in = stdin;
  if (!isatty(STDOUT_FILENO))
    return "standard output is not a terminal, and the PC screen is shown on one (TOVEL_FRONT=headless runs "
           "without a terminal)";
  if (isatty(STDIN_FILENO)) return "";
  int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  *in = fd >= 0 ? fdopen(fd, "r") : nullptr;
  if (*in != nullptr) return "";
  if (fd >= 0) close(fd);
  return "standard input is not a terminal, and there is no terminal to read keys from (TOVEL_FRONT=headless "
         "runs without a terminal)";
}

// The largest of 25, 43 and 50 rows within the given count.
static int fitting_rows(int lines) { return lines >= 50 ? 50 : lines >= 43 ? 43 : 25; }

// Characters reach the terminal as UTF-8 whatever the locale's character set.
static void use_utf8() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The arguments, host paths as a host shell gives them, in DOS form where one names
// them (argv's entries point to the translations from then on), then the current
// directory where DOS reaches it.
static void take_host_command_line(int argc, char** argv) {
  static std::vector<std::string> translated;
  translated.assign(argc > 0 ? size_t(argc) : 0, std::string());
  for (int i = 1; i < argc; ++i) {
    char dos[dos_path_size];
    if (dos_host_argument(argv[i], dos, sizeof dos) != 0) continue;
    translated[size_t(i)] = dos;
    argv[i] = translated[size_t(i)].data();
  }
  dos_reach_current_directory();
}

// Chooses adapter and front, sizes the screen, then starts DOS and takes the command
// line; the exit handlers come first so a failing start still restores the terminal.
void pc_start(int argc, char** argv) {
  AdapterKind kind = adapter_from_environment();
  bool monochrome = false;
  machine_reset(kind, 25);
  install_exit_handlers();
  if (want_headless()) {
    const char* rows = std::getenv("TOVEL_ROWS");
    machine_reset(kind, rows ? fitting_rows(std::atoi(rows)) : 25);
    if (!headless_start()) std::exit(2);
    set_front_kind(FrontKind::headless);
  } else {
    use_utf8();
    // A terminal that cannot show the PC screen is refused before anything is drawn.
    FILE* in = stdin;
    std::string refusal = key_input(&in);
    if (refusal.empty()) refusal = terminal_refusal(nullptr, STDOUT_FILENO);
    if (!refusal.empty() || !terminal_start(stdout, in, nullptr)) {
      if (refusal.empty()) refusal = "cannot start the terminal";
      std::fprintf(stderr, "%s: %s.\n", argc > 0 ? argv[0] : "tovel", refusal.c_str());
      std::exit(2);
    }
    set_front_kind(FrontKind::terminal);
    // A terminal without colours shows the PC as a monochrome one, as the user would
    // set it up (TOVEL_ADAPTER=mono, MONO), unless an adapter was asked for.
    const char* asked = std::getenv("TOVEL_ADAPTER");
    monochrome = terminal_colours() == 0 && (asked == nullptr || *asked == '\0');
    if (monochrome) kind = AdapterKind::mono;
    int lines, columns;
    terminal_size(&lines, &columns);
    machine_reset(kind, fitting_rows(lines));
  }
  // A program this one starts chooses its own front.
  unsetenv("TOVEL_FRONT");
  unsetenv("TOVEL_KEYS");
  unsetenv("TOVEL_DUMP");
  dos_start();
  if (monochrome) dos_put_own_variable("MONO", "terminal without colours");
  take_host_command_line(argc, argv);
}
