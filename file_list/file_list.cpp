// STAND-IN: the window shows nothing of its own and gives no choice: any key leaves it
// as Esc does.
#include "file_list/file_list.h"

#include "screen/screen.h"

char list_drive[2], list_dir[67], list_name[9], list_ext[4];
char chosen_path[81];

int16_t file_list_window(DirEntry*, int16_t, int16_t, char*, int16_t) {
  read_key();
  return file_list_none;
}

void parent_dir(char*) {}
