// The directory scan behind the file list window, and the order of its entries.
#pragma once

#include <cstdint>

// One directory entry: tagged and chosen flags, then the name ("<NAME>" for a
// subdirectory). An empty name ends the table; DELETED_MARK as the first name byte
// marks a file deleted from the list.
struct DirEntry {
  uint8_t tagged;
  uint8_t chosen;
  char name[15];
};
static_assert(sizeof(DirEntry) == 17);

constexpr char DELETED_MARK = 1;

// Number of entries the last scan placed in a table.
extern int16_t dir_entry_count;

// Fills the table (capacity records, the last always left empty) with the files
// matching the specification and, in mode 1, the subdirectories of its directory;
// sorted when the configuration's sort flag is Y. Mode 2: files only.
void scan_directory(DirEntry* table, int16_t capacity, const char* spec, int16_t mode);
// Subdirectories first, then by name with case folded.
int16_t compare_dir_entries(const DirEntry* a, const DirEntry* b);
