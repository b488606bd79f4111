// tovelcfg's entry: the emulated PC around the configuration program. Arguments are
// ignored, except a lone --help or --version, answered before the PC starts.
#include "config_tool/config_tool.h"

#include "platform/pc.h"
#include "version/version.h"

namespace {

const char usage_text[] =
    "Usage: tovelcfg\n"
    "Sets tovel's colours, outside programs, work drive, default file specification,\n"
    "editor, line count and table capacities, one step after the other on the screen,\n"
    "and writes them to tovel.cfg in the current directory.\n"
    "  tovelcfg --help       this text\n"
    "  tovelcfg --version    the version\n";

}  // namespace

int main(int argc, char** argv) {
  if (answer_help_or_version(argc, argv, "tovelcfg", usage_text)) return 0;
  pc_start(argc, argv);
  pc_exit(run_config_program());
}
