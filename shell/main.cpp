// tovel: the archive shell.
#include <cstdio>

#include "platform/pc.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "version/version.h"

namespace {

const char usage_text[] =
    "Usage: tovel [ARCHIVE | DIRECTORY | DRIVE: | PATTERN]\n"
    "A full-screen shell for ARC archives. Given an archive, it lists the members; given a\n"
    "directory, a drive, a pattern or nothing, it lists the matching archives (*.ARC by\n"
    "default) to pick one. F1 shows the keys, Esc leaves. Settings come from tovel.cfg\n"
    "(written by tovelcfg), looked for in the current directory, then along PATH.\n"
    "  tovel --help, -h   this text\n"
    "  tovel --version    the version\n";

}  // namespace

// The PC, the start-up, then the main loop, which ends the program; --help and
// --version answer before the PC starts.
int main(int argc, char** argv) {
  if (answer_help_or_version(argc, argv, "tovel", usage_text)) return 0;
  if (argc > 2) {
    std::fprintf(stderr, "tovel: one archive, directory, drive or pattern at most, not %d.\n%s", argc - 1,
                 usage_text);
    return 2;
  }
  pc_start(argc, argv);
  reset_shell_state();
  start_shell(argc, argv);
  main_loop();
}
