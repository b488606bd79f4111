// The one-line file-list dialog across the bottom rows: a file specification for the
// group commands, or the extraction directory under the letter P.
#pragma once

#include <cstddef>
#include <cstdint>

// Edits shell.dialog_filespec (put into DOS form, completed into drive, directory, name
// and extension and split into dialog_drive, dialog_dir, dialog_name, dialog_ext) or,
// for P, shell.extract_dir. letter is A, F, U, M, D, E or P. Returns the key that ended
// the editing (13 for Enter); Esc (27) when a specification ended with Enter cannot be
// put into DOS form (the error box has said why; the text stays as typed).
int16_t file_list_dialog(char letter);

// A path the user typed and confirmed, put into DOS form in place (typed_dos_form, with
// in_parts when it is split into its four parts afterwards); false, after the error box
// saying why, when it cannot be.
bool take_typed_path(char* text, size_t capacity, bool in_parts);
