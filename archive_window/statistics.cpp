// The statistics window (the archive's name, stamp, member count, totals and newest
// member date) and the archive date update (the file's stamp set to its newest
// member's).
#include "archive_window/statistics.h"

#include "archive/archive.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

ArchiveStamp archive_stamp;

namespace {

// Code page 437's medium shade, the border left around the panel.
constexpr uint8_t shade_character = 177;

}  // namespace

// Totals over the listed members only (the mask decides); the stamp shown is the one
// the file has now, or the last one held when the file does not open.
void statistics_window() {
  uint32_t compressed = 0, uncompressed = 0;
  uint16_t newest_date = 0;
  for (int16_t i = 0; i <= shell.last_entry; ++i) {
    const ArcEntry& entry = shell.entry_table[i];
    compressed += entry.size;
    uncompressed += entry.length;
    if (entry.date > newest_date) newest_date = entry.date;
  }
  uint16_t handle;
  if (dos_open(shell.archive_path, DOS_OPEN_READ_WRITE, &handle) == 0) {
    dos_get_stamp(handle, &archive_stamp.time, &archive_stamp.date);
    dos_close(handle);
  }

  int16_t attr = shell.colour_words[role_status_window];
  save_screen(0, 0, 7, 79, shell.window_save);
  open_window(0, 0, 7, 79, attr, attr, window_plain, "STAT WINDOW", "Press any Key to Continue");
  fill_rows(1, 1, 6, 78, shade_character, attr);
  fill_rows(1, 9, 6, 70, ' ', attr);
  // The panel holds 62 columns, 34 of them after the text: a longer path keeps its end.
  char path[sizeof shell.archive_path];
  copy_text_end(path, shell.archive_path, 34);
  print_at(1, 9, attr, "Statistics for Archive file %s", path);
  print_at(2, 9, attr, "Archive file Time=%s Date=%s", time_text(11, archive_stamp.time),
           date_text(8, archive_stamp.date));
  int16_t listed = int16_t(shell.last_entry + 1);
  if (shell.member_count > listed) {
    // The table had no room for the rest: the figures describe the members listed.
    print_at(3, 9, attr, "Number of files Archived = %d of %ld", listed, shell.member_count);
    print_at(6, 9, attr, "Only the first %d are listed: tovelcfg raises the limit", listed);
  } else {
    print_at(3, 9, attr, "Number of files Archived = %d", listed);
  }
  print_at(4, 9, attr, "Total Bytes Archived = %ld  Unarchived = %ld", compressed, uncompressed);
  print_at(5, 9, attr, "Last update made on %s", date_text(8, newest_date));
  read_key();
  restore_screen(0, 0, 7, 79, shell.window_save);
}

// The latest date and, within that day, the latest time. Only the stamp changes: the
// file is opened, stamped and closed, its bytes untouched. A file that does not open
// (read-only, gone), or that another program is rewriting (it holds the archive's
// write lock, and the stamp would be lost with the old file), is left alone without a
// word.
void update_archive_date() {
  uint16_t newest_date = 0, newest_time = 0;
  for (int16_t i = 0; i <= shell.last_entry; ++i) {
    const ArcEntry& entry = shell.entry_table[i];
    if (entry.date > newest_date) {
      newest_date = entry.date;
      newest_time = entry.time;
    } else if (entry.date == newest_date && entry.time > newest_time) {
      newest_time = entry.time;
    }
  }
  archive_stamp.time = newest_time;
  archive_stamp.date = newest_date;
  int lock;
  if (dos_lock(shell.archive_path, DosLockWait::never, &lock) != 0) return;
  uint16_t handle;
  if (dos_open(shell.archive_path, DOS_OPEN_READ_WRITE, &handle) == 0) {
    dos_set_stamp(handle, archive_stamp.time, archive_stamp.date);
    dos_close(handle);
  }
  dos_unlock(lock);
}
