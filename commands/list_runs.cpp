// STAND-IN: nothing is written or run.
#include "commands/list_runs.h"

#include "shell/shell_state.h"

int16_t run_archiver_list(char, const char*) { return shell.run_status; }
void run_extract_tagged() {}
void report_run_error() {}
