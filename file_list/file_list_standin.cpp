// STAND-IN: the file list window gives no choice, so a pattern ends the program.
#include "file_list/file_list.h"

char chosen_path[81];

// No window yet: nothing is picked.
int16_t file_list_window(DirEntry*, int16_t, int16_t, char*, int16_t) { return file_list_none; }
