// STAND-IN: no help texts yet.
#include "archive_window/help.h"

const char* const help_lines[24] = {""};

int16_t help_window() { return 0; }
