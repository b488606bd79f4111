// tovelcfg's entry: the emulated PC around the configuration program. Arguments are
// ignored.
#include "config_tool/config_tool.h"

#include "platform/pc.h"

int main(int argc, char** argv) {
  pc_start(argc, argv);
  pc_exit(run_config_program());
}
