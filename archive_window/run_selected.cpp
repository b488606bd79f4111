// STAND-IN: runs nothing.
#include "archive_window/run_selected.h"

void run_selected() {}
