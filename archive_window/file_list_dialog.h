// The one-line file-list dialog across the bottom rows: a file specification for the
// group commands, or the extraction directory under the letter P.
#pragma once

#include <cstdint>

// Edits shell.dialog_filespec (completed into drive, directory, name and extension and
// split into dialog_drive, dialog_dir, dialog_name, dialog_ext) or, for P,
// shell.extract_dir. letter is A, F, U, M, D, E or P. Returns the key that ended the
// editing (13 for Enter).
int16_t file_list_dialog(char letter);
