// The help window: the keys of the archive window and the file list window.
#pragma once

#include <cstdint>

// The 23 help texts, ended by an empty entry.
extern const char* const help_lines[24];

// Shows the help until a key is pressed: 0 for Esc or Enter, else that key's code.
int16_t help_window();
