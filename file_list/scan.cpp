// STAND-IN: scans nothing.
#include "file_list/scan.h"

int16_t dir_entry_count;

void scan_directory(DirEntry*, int16_t, const char*, int16_t) { dir_entry_count = 0; }
int16_t compare_dir_entries(const DirEntry*, const DirEntry*) { return 0; }
