// The prompt dialogs: small framed windows in the input-field colour that ask for one
// thing, store the answer in the shell's state and put back what they covered.
#pragma once

#include <cstdint>

// A new drive, directory and specification into shell.archive_spec; true when one was
// stored (the input ended with Enter).
bool switch_prompt();
// The member mask, normalised, into shell.entry_mask; true when a mask was stored.
bool mask_prompt();
// The password into shell.password_text and shell.password_option ("g" and the
// password, or both empty). True when the input ended with Enter.
bool password_prompt();
// Asks the question until Y or N is pressed: true for N, false for Y.
bool yes_no_prompt(const char* question);
// Reads one key and finds the first entry whose name starts with it (or the place
// where it would stand); -1 when cancelled with Esc.
int16_t first_letter_prompt();
// Asks for a new archive's name, A or M and an optional password, lets the user pick
// the files and has the archiver create it.
void create_archive_dialog();
// The file-list dialog for the letter (a, f, m or u), then the file list window in
// picking mode on its specification. True when files were offered for picking.
bool file_list_pick(char letter);
