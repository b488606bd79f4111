// The file list window: the narrow window at the left edge that lists the files of a
// specification (and its subdirectories) to pick an archive, or to tag the files a
// group command hands to the archiver.
#pragma once

#include <cstdint>

#include "file_list/scan.h"

// The window's current specification in four parts.
extern char list_drive[2];
extern char list_dir[67];
extern char list_name[9];
extern char list_ext[4];

// The full path of the file picked with Enter (or acted on by F3, F4, F5).
extern char chosen_path[81];

// Results of file_list_window besides a chosen file.
constexpr int16_t file_list_none = 0;       // Esc, nothing matched, or no memory
constexpr int16_t file_list_new_spec = -1;  // F2 stored a new archive_spec
constexpr int16_t file_list_create = -2;    // F7: create a new archive
constexpr int16_t file_list_chosen = 1;     // Enter on a file: chosen_path holds it

// Lists the files matching spec (scan mode 0: the table as left, 1: read files and
// subdirectories, 2: files only) in the colour and lets the user move, tag and pick;
// spec is rewritten with the directory the user moved to. See the results above.
int16_t file_list_window(DirEntry* table, int16_t capacity, int16_t scan_mode, char* spec,
                         int16_t colour);

// Removes the last component of a directory that ends in a backslash ("\" at least).
void parent_dir(char* directory);
