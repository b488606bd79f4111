// Start-up of the emulated PC: adapter kind, front, row count, DOS world.
#include "platform/pc.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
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

// The headless front with TOVEL_FRONT=headless, or without a terminal on both
// standard input and output.
static bool want_headless() {
  const char* front = std::getenv("TOVEL_FRONT");
  if (front && std::strcmp(front, "headless") == 0) return true;
  if (front && std::strcmp(front, "terminal") == 0) return false;
  return !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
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
    std::string refusal = terminal_refusal(nullptr, STDOUT_FILENO);
    if (!refusal.empty() || !terminal_start(stdout, stdin, nullptr)) {
      if (refusal.empty()) refusal = "cannot start the terminal";
      std::fprintf(stderr, "%s: %s.\n", argc > 0 ? argv[0] : "tovel", refusal.c_str());
      std::exit(2);
    }
    set_front_kind(FrontKind::terminal);
    int lines, columns;
    terminal_size(&lines, &columns);
    machine_reset(kind, fitting_rows(lines));
  }
  // A program this one starts chooses its own front.
  unsetenv("TOVEL_FRONT");
  unsetenv("TOVEL_KEYS");
  unsetenv("TOVEL_DUMP");
  dos_start();
  take_host_command_line(argc, argv);
}
