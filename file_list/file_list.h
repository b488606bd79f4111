// STAND-IN until the file list window arrives: the directory table record and the
// window's interface, so the main loop can be built and run. The window itself waits
// for a key and returns "no choice".
#pragma once

#include <cstdint>

// One directory entry: tagged and chosen flags, then the name ("<NAME>" for a
// subdirectory); an empty name ends the table.
struct DirEntry {
  uint8_t tagged;
  uint8_t chosen;
  char name[15];
};
static_assert(sizeof(DirEntry) == 17);

// The full path of the file picked with Enter.
extern char chosen_path[81];

// Results of file_list_window besides a chosen file.
constexpr int16_t file_list_none = 0;       // Esc, nothing matched, or no memory
constexpr int16_t file_list_new_spec = -1;  // F2 stored a new archive_spec
constexpr int16_t file_list_create = -2;    // F7: create a new archive
constexpr int16_t file_list_chosen = 1;     // Enter on a file: chosen_path holds it

// Lists the files matching spec and lets the user pick one; see the results above.
int16_t file_list_window(DirEntry* table, int16_t capacity, int16_t scan_mode, char* spec,
                         int16_t colour);
