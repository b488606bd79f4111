// The list file handed to the archiver and the extractor: its name is reserved at
// start-up, the file itself is made only when a command writes it.
#pragma once

#include <cstdio>

// Creates the list file shell.list_file_name in the current directory as a new file
// and opens it for writing. Nothing already there under that name is opened, followed
// or emptied: when the name has been taken since start-up, the next free name is
// reserved instead. nullptr when no new file can be made, with the DOS error code in
// *error (DOS_FILE_EXISTS when every name tried was taken).
FILE* open_list_file(int* error);
