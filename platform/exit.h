// Inside the emulated PC only: the exit path.
#pragma once

// Registers pc_stop to run at exit and on SIGINT, SIGTERM, SIGHUP and SIGQUIT, and the
// terminal's restoration on abort and fault signals. Once per run; pc_start calls it.
void install_exit_handlers();
