// The statistics window (totals, count, stamps, the shaded panel, the screen put back)
// and the archive date update (the newest date and, within that day, the newest time;
// only the file's stamp changes).
#include "archive_window/statistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/archive_window/screen_at_key.h"
#include "tests/support/shell_machine.h"

namespace {

// Packs a date into a DOS date word: years since 1980 from bit 9, the month from bit 5, the day
// below. 7 December 1988 gives 8 << 9 | 12 << 5 | 7 = 0x1187. Because the year is highest, a later
// date is also a larger number.
constexpr uint16_t dos_date(int year, int month, int day) {
  return uint16_t(((year - 1980) << 9) | (month << 5) | day);
}
// Seconds are stored halved in the low five bits, so an odd second is rounded down; the tests use
// even ones to get back what they wrote. 11:04:28 gives 11 << 11 | 4 << 5 | 14 = 0x588E.
constexpr uint16_t dos_time(int hours, int minutes, int seconds) {
  return uint16_t((hours << 11) | (minutes << 5) | (seconds / 2));
}

// The same archive is reached two ways: its bytes through the host path, its stamp through the DOS
// calls on shell.archive_path. Members exist only as entries in the listing, so the archive's
// bytes need not be a real archive.
class Statistics : public ShellMachine {
 protected:
  // TEST.ARC, the archive of the fixture's archive_path, with these bytes and stamp.
  void write_archive(const std::string& bytes, uint16_t time, uint16_t date) {
    write_file("TEST.ARC", bytes);
    // The stamp is set after the bytes, since writing the file would give it the current time.
    set_stamp(time, date);
  }
  // Needs a writable archive, so a test takes write permission away only after calling this. A
  // failed ASSERT leaves this helper, not the test that called it.
  void set_stamp(uint16_t time, uint16_t date) {
    uint16_t handle;
    ASSERT_EQ(0, dos_open(shell.archive_path, DOS_OPEN_READ_WRITE, &handle));
    ASSERT_EQ(0, dos_set_stamp(handle, time, date));
    ASSERT_EQ(0, dos_close(handle));
  }
  ArchiveStamp file_stamp() {
    ArchiveStamp stamp{};
    uint16_t handle;
    // Opened for reading only, so the stamp can still be read once a test has made the archive
    // read-only. EXPECT is used because ASSERT cannot return from a function that yields a value.
    EXPECT_EQ(0, dos_open(shell.archive_path, DOS_OPEN_READ, &handle));
    dos_get_stamp(handle, &stamp.time, &stamp.date);
    dos_close(handle);
    return stamp;
  }
  std::string archive_bytes() {
    std::ifstream in(host_dir / "TEST.ARC", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  DumpedScreen statistics_shown() {
    // The dump is taken at the window's key wait, then x closes the window.
    auto screens = screens_at_keys(host_dir / "dump", "<dump>x", [] { statistics_window(); });
    EXPECT_EQ(1u, screens.size());
    // With no dump, an empty screen makes the caller's comparisons fail instead of indexing an
    // empty vector.
    return screens.empty() ? DumpedScreen{} : screens[0];
  }
  std::vector<uint8_t> whole_screen() {
    const uint8_t* first = cell(0, 0);
    return std::vector<uint8_t>(first, first + shell.screen_bytes);
  }
};

TEST_F(Statistics, ShowsTheTotalsCountStampAndNewestDateOnAShadedPanel) {
  write_archive("archive bytes", dos_time(11, 4, 28), dos_date(1988, 12, 7));
  add_entry("A.TXT", 100, 300, dos_date(1987, 5, 5));
  add_entry("B.TXT", 250, 600, dos_date(1988, 12, 7));
  add_entry("C.TXT", 0, 0, dos_date(1988, 1, 2));
  // Index 1 is the last listed member, so the count is 2 and the totals are 100 + 250 = 350 and
  // 300 + 600 = 900.
  shell.last_entry = 1;  // C.TXT lies beyond the listed members
  put_text(3, 0, 0x1F, "the archive window below");
  std::vector<uint8_t> before = whole_screen();

  DumpedScreen screen = statistics_shown();
  EXPECT_NE(std::string::npos, screen.row(0).find("[STAT WINDOW]"));
  EXPECT_NE(std::string::npos, screen.row(7).find("[Press any Key to Continue]"));
  std::string title = "Statistics for Archive file " + dos_dir + "\\TEST.ARC";
  EXPECT_EQ(title, screen.text(1, 9, int(title.size())));
  EXPECT_EQ("Archive file Time=11:04:28:00 Date=12/07/88", screen.text(2, 9, 43));
  EXPECT_EQ("Number of files Archived = 2", screen.text(3, 9, 28));
  EXPECT_EQ("Total Bytes Archived = 350  Unarchived = 900", screen.text(4, 9, 44));
  EXPECT_EQ("Last update made on 12/07/88", screen.text(5, 9, 28));
  // The shade character takes several bytes in UTF-8, so it is appended as a string, once per
  // cell.
  std::string shade;
  for (int i = 0; i < 8; ++i) shade += "▒";
  for (int row = 1; row <= 6; ++row) {
    EXPECT_EQ(shade, screen.text(row, 1, 8)) << row;
    EXPECT_EQ(shade, screen.text(row, 71, 8)) << row;
  }
  // The shaded strips fill columns 1 to 8 and 71 to 78, which leaves columns 9 to 70, 62 cells,
  // for text.
  EXPECT_EQ(std::string(62, ' '), screen.text(6, 9, 62));
  for (int row = 0; row <= 7; ++row)
    for (int column = 0; column < 80; ++column)
      ASSERT_EQ(shell.colour_words[role_status_window], screen.attr(row, column)) << row << "," << column;

  EXPECT_EQ(before, whole_screen());  // the window's rows are back
  // Showing the window also loads the file's stamp into archive_stamp.
  EXPECT_EQ(dos_time(11, 4, 28), archive_stamp.time);
  EXPECT_EQ(dos_date(1988, 12, 7), archive_stamp.date);
}

TEST_F(Statistics, AnArchiveThatDoesNotOpenShowsTheStampLastHeld) {
  add_entry("A.TXT");
  archive_stamp = {};
  // An all-zero stamp has month 0 and day 0, and its year 0 counts from 1980, hence 00/00/80.
  EXPECT_EQ("Archive file Time=00:00:00:00 Date=00/00/80", statistics_shown().text(2, 9, 43));

  write_archive("archive bytes", dos_time(10, 0, 0), dos_date(1990, 3, 4));
  std::filesystem::permissions(host_dir / "TEST.ARC", std::filesystem::perms::owner_read);
  // Held and file stamps differ on purpose: 03/04/90 on the screen would mean the read-only file
  // had been opened after all.
  archive_stamp = {dos_time(8, 15, 0), dos_date(1989, 1, 2)};
  EXPECT_EQ("Archive file Time=08:15:00:00 Date=01/02/89", statistics_shown().text(2, 9, 43));
}

TEST_F(Statistics, DateUpdateTakesTheNewestDayAndItsLatestTime) {
  struct Member {
    uint16_t date, time;
  };
  struct Case {
    const char* what;
    std::vector<Member> members;
    uint16_t date, time;
  } cases[] = {
      {"latest day, latest time",
       {{dos_date(1987, 5, 5), dos_time(14, 0, 0)},
        {dos_date(1988, 12, 7), dos_time(9, 30, 2)},
        {dos_date(1988, 12, 7), dos_time(17, 1, 4)}},
       dos_date(1988, 12, 7), dos_time(17, 1, 4)},
      {"an earlier time of the newest day does not win",
       {{dos_date(1988, 12, 7), dos_time(17, 1, 4)},
        {dos_date(1988, 12, 7), dos_time(9, 30, 2)},
        {dos_date(1987, 5, 5), dos_time(14, 0, 0)}},
       dos_date(1988, 12, 7), dos_time(17, 1, 4)},
      {"a later time of an older day does not win",
       {{dos_date(1987, 5, 5), dos_time(23, 59, 58)},
        {dos_date(1988, 12, 7), dos_time(9, 0, 0)}},
       dos_date(1988, 12, 7), dos_time(9, 0, 0)},
  };
  const std::string bytes = std::string("\x1a\x08", 2) + std::string(40, '\xA5') + "end";
  for (const Case& c : cases) {
    // The starting stamp is newer than every member, so the update has to be able to move the date
    // backwards. Rewriting the file for each case also keeps one result from passing for the next.
    write_archive(bytes, dos_time(1, 2, 4), dos_date(2001, 2, 3));
    // Empties the listing, so that members of the previous case do not count.
    shell.last_entry = -1;
    for (const Member& m : c.members) add_entry("M.TXT", 10, 20, m.date, m.time);
    update_archive_date();
    EXPECT_EQ(c.date, archive_stamp.date) << c.what;
    EXPECT_EQ(c.time, archive_stamp.time) << c.what;
    // The held stamp and the file's are checked separately, as either could be right without the
    // other.
    ArchiveStamp stamp = file_stamp();
    EXPECT_EQ(c.date, stamp.date) << c.what;
    EXPECT_EQ(c.time, stamp.time) << c.what;
    EXPECT_EQ(bytes, archive_bytes()) << c.what;  // only the stamp changed
  }
}

TEST_F(Statistics, StatisticsShowTheStampTheDateUpdateWrote) {
  write_archive("archive bytes", dos_time(1, 2, 4), dos_date(2001, 2, 3));
  add_entry("A.TXT", 10, 20, dos_date(1987, 5, 5), dos_time(14, 0, 0));
  add_entry("B.TXT", 10, 20, dos_date(1988, 12, 7), dos_time(9, 30, 2));
  add_entry("C.TXT", 10, 20, dos_date(1988, 12, 7), dos_time(17, 1, 4));
  update_archive_date();
  archive_stamp = {};  // read back from the file, not kept from the update
  DumpedScreen screen = statistics_shown();
  EXPECT_EQ("Archive file Time=17:01:04:00 Date=12/07/88", screen.text(2, 9, 43));
  EXPECT_EQ("Last update made on 12/07/88", screen.text(5, 9, 28));
}

TEST_F(Statistics, DateUpdateLeavesAReadOnlyArchiveAlone) {
  write_archive("archive bytes", dos_time(1, 2, 4), dos_date(2001, 2, 3));
  std::filesystem::permissions(host_dir / "TEST.ARC", std::filesystem::perms::owner_read);
  add_entry("A.TXT", 10, 20, dos_date(1988, 12, 7), dos_time(9, 30, 2));
  update_archive_date();
  // The 2001 stamp must survive although the listing offers a 1988 date.
  ArchiveStamp stamp = file_stamp();
  EXPECT_EQ(dos_date(2001, 2, 3), stamp.date);
  EXPECT_EQ(dos_time(1, 2, 4), stamp.time);
}

// While another writer holds the archive's write lock (it is rewriting the archive,
// and a stamp on the old file would go with it), the date update does nothing.
TEST_F(Statistics, DateUpdateLeavesAnArchiveBeingRewrittenAlone) {
  write_archive("archive bytes", dos_time(1, 2, 4), dos_date(2001, 2, 3));
  add_entry("A.TXT", 10, 20, dos_date(1988, 12, 7), dos_time(9, 30, 2));
  int other_writer;
  ASSERT_EQ(0, dos_lock(shell.archive_path, DosLockWait::never, &other_writer));
  update_archive_date();
  EXPECT_EQ(dos_date(2001, 2, 3), file_stamp().date);
  dos_unlock(other_writer);
  // The same call now succeeds, which shows that the lock alone held the first one back.
  update_archive_date();
  EXPECT_EQ(dos_date(1988, 12, 7), file_stamp().date);
}

}  // namespace
