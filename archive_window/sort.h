// Ordering of the archive listing: by name, by extension then name, or newest first.
#pragma once

#include <cstdint>

struct ArcEntry;

// 'N', 'E' or 'D': the key of the last sort.
extern char sort_mode;

// Asks for the ordering key and sets sort_mode.
void sort_prompt();
// Negative when a comes first, positive when b does, 0 when the key does not tell.
int16_t compare_entries(const ArcEntry* a, const ArcEntry* b);
// Sorts entries 0 to last_entry of the entry table by sort_mode.
void sort_entries();
