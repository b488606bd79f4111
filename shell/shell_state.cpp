// The one ShellState of the run and its state at entry.
#include "shell/shell_state.h"

#include <cstring>

#include "text/text.h"

ShellState shell;

// Zero everything, then the values the shell starts with before anything is read.
void reset_shell_state() {
  std::memset(&shell, 0, sizeof shell);
  std::memcpy(shell.colour_words, default_colour_words, sizeof shell.colour_words);
  shell.mono_normal_colour = 0x0F;
  shell.mono_bar_colour = 0x78;
  shell.files_per_archive = 500;
  shell.files_per_directory = 500;
  shell.screen_lines = 25;
  shell.first_list_row = 3;
  shell.last_entry = -1;
  shell.rescan_directory = true;
  copy_text(shell.extract_switch, "e");
}
