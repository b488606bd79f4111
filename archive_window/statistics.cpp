// STAND-IN: nothing shown, nothing set.
#include "archive_window/statistics.h"

ArchiveStamp archive_stamp;

void statistics_window() {}
void update_archive_date() {}
