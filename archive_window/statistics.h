// The statistics window and the archive date update.
#pragma once

#include <cstdint>

// The archive file's DOS time and date words, as last read or set in this run.
struct ArchiveStamp {
  uint16_t time;
  uint16_t date;
};
extern ArchiveStamp archive_stamp;

// Shows the archive's name, stamp, member count, totals and newest member date until a
// key is pressed.
void statistics_window();
// Sets the archive file's stamp to its newest listed member's date and time.
void update_archive_date();
