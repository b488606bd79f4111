// STAND-IN: lists the members' names under the archive's title; Esc leaves.
#include "archive_window/archive_window.h"

#include "archive/archive.h"
#include "screen/screen.h"
#include "shell/shell_state.h"

WindowState window_state;

int16_t archive_window(int16_t) {
  int16_t attr = shell.colour_words[role_main_window];
  open_window(0, 0, shell.last_screen_row, 79, attr, attr, window_plain, shell.archive_path, "");
  if (shell.last_entry < 0) put_text(shell.first_list_row, 10, attr, "NO FILES IN ARCHIVE MATCHING MASK");
  for (int16_t i = 0; i <= shell.last_entry && i < shell.page_rows; ++i)
    put_text(shell.first_list_row + i, 10, attr, shell.entry_table[i].name);
  while (read_key() != 27) {
  }
  if (!shell.wildcard_mode) return -1;
  shell.command_code = 'N';
  return 0;
}
