// ALT-D: removes the copies extracted from the listed members, one report line each.
#include "archive_window/delete_extracted.h"

#include "archive/archive.h"
#include "commands/compose.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "shell/shell_state.h"

// Every listed member, tagged or not, in the order shown. A member whose name holds a
// drive or directory part would name a file elsewhere, so it is only reported, never
// deleted.
void delete_extracted() {
  int16_t last_row = shell.last_screen_row;
  save_screen(0, 0, last_row, 79, shell.window_save);
  clear_screen(shell.colour_words[role_command_screen]);
  for (int16_t i = 0; i <= shell.last_entry; ++i) {
    const char* name = shell.entry_table[i].name;
    char full_name[sizeof shell.extract_dir + sizeof shell.entry_table[i].name];
    str_join(full_name, {shell.extract_dir, name});
    con_printf("Deleting %s\n", full_name);
    if (!is_plain_file_name(name) || dos_delete(full_name) != 0) con_printf(" Delete was unsuccessful\n");
  }
  con_printf("Press any key to continue\n");
  read_key();
  restore_screen(0, 0, last_row, 79, shell.window_save);
}
