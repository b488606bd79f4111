// STAND-IN: no ordering yet.
#include "archive_window/sort.h"

char sort_mode = 'N';

void sort_prompt() {}
int16_t compare_entries(const ArcEntry*, const ArcEntry*) { return 0; }
void sort_entries() {}
