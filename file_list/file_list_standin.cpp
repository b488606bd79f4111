// STAND-IN: the file list window shows nothing of its own and gives no choice: any key
// leaves it as Esc does, so a pattern ends the program.
#include "file_list/file_list.h"

#include "screen/screen.h"

char chosen_path[81];

// No window yet: waits for a key, picks nothing.
int16_t file_list_window(DirEntry*, int16_t, int16_t, char*, int16_t) {
  read_key();
  return file_list_none;
}
