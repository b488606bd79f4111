// tovel: the archive shell.
#include "platform/pc.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

// The PC, the start-up, then the main loop, which ends the program.
int main(int argc, char** argv) {
  pc_start(argc, argv);
  reset_shell_state();
  start_shell(argc, argv);
  main_loop();
}
