// The help window: the keys of the archive window on the left and right, those of the
// main file list window below the heading on the right.
#include "archive_window/help.h"

#include "screen/screen.h"
#include "shell/shell_state.h"

// Each text is two columns of 37 characters around the double bar (0xBA); a "*" in
// the last place of a left column marks a command that needs the newer extractor.
const char* const help_lines[24] = {
    "CTL-X = Add archive comment          " "\xBA" "O     = Toggle overwrite for extract ",
    "CTL-C = Add file comments to archive " "\xBA" "ALT-I = Show ARC comments            ",
    "A     = Add file to archive          " "\xBA" "I     = Show info about archive file ",
    "C     = Create new archive          *" "\xBA" "ALT-S = Speed search                 ",
    "ALT-D = Delete all extracted files   " "\xBA" "F9    = Sort archive listing         ",
    "D     = Delete file from archive     " "\xBA" "F2    = Switch to another arc        ",
    "CTL-D = Delete files from archive    " "\xBA" "F10   = Temporary exit to DOS        ",
    "ALT-P = Enter drive:path for extract " "\xBA" "T     = Test archive integrity       ",
    "CTL-E = Extract all tagged files    *" "\xBA" "SPACE = Toggle tag status            ",
    "ALT-X = Extract all files            " "\xBA" "CTL-U = Untag all files              ",
    "E     = Extract the selected file    " "\xBA" "CLT-T = Update archive file time&date",
    "F     = Freshen file in archive      " "\xBA" "U     = Update file in archive       ",
    "G     = Get Password for archive     " "\xBA" "V|RET = View the file                ",
    "Z     = SPECIFY ARCHIVE FILE MASK    " "\xBA" "F1    = Show help screen             ",
    "ALT-F = List of files to freshen    *" "\xBA" "F2    = Switch to another arc        ",
    "ALT-M = List of files to move       *" "\xBA" "F10   = Temporary exit to DOS        ",
    "ALT-A = List of files to add        *" "\xBA" "F8    = EDIT SELECTED FILE           ",
    "ALT-U = List of files to update     *" "\xBA" "*******Main file window options******",
    "M     = Move files to archive file   " "\xBA" "F3    = View file                    ",
    "P     = Print the file               " "\xBA" "F4    = Delete file                  ",
    "ALT-E = Prompt for files to extract  " "\xBA" "F5    = Show statistics of file      ",
    "R     = Run the selected exe,com file" "\xBA" "F6    = Sort file display            ",
    "N     = Select new archive file      " "\xBA" "F7    = Create new archive file      ",
    "",
};

// The whole screen in the help colour, the texts from row 1 down; the key that closes
// it goes back to the caller, which may act on it as if it had been typed there. The
// screen under it is kept in a buffer of its own: the help also opens in the file list
// window of the create dialog, which keeps the archive window in window_save.
int16_t help_window() {
  int16_t attr = shell.colour_words[role_help_window];
  int16_t last_row = shell.last_screen_row;
  save_screen(0, 0, last_row, 79, shell.help_save);
  open_window(0, 0, last_row, 79, attr, attr, window_plain, "HELP WINDOW",
              "ESC | ENTER to exit help or any listed key to perform that function");
  for (int16_t i = 0; help_lines[i][0] != '\0'; ++i) print_at(int16_t(i + 1), 1, attr, "%s", help_lines[i]);
  int16_t key = read_key();
  restore_screen(0, 0, last_row, 79, shell.help_save);
  return key == key_esc || key == key_enter ? 0 : key;
}
