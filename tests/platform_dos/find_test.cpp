// Directory search: order, attributes, wildcards, ".", "..", and entries that vanish.
#include "tests/platform_dos/dos_fixture.h"

#include <utime.h>
#include <vector>

namespace {

using DosFinds = DosTest;

// Every match of a search, as "NAME attribute".
std::vector<std::string> search(const char* pattern, uint8_t attribute) {
  std::vector<std::string> found;
  DosFind find;
  int error = dos_find_first(pattern, attribute, &find);
  while (error == 0) {
    // Two hex digits and the terminator need three bytes, so no attribute byte is cut.
    char attr[4];
    std::snprintf(attr, sizeof attr, "%02X", find.attribute);
    found.push_back(std::string(find.name) + " " + attr);
    error = dos_find_next(&find);
  }
  // The final code tells an empty search from an exhausted one: a first look without a match gives
  // DOS_FILE_NOT_FOUND, a later one DOS_NO_MORE_FILES. Any other error fails here, so callers need
  // only compare the list.
  EXPECT_EQ(error, found.empty() ? DOS_FILE_NOT_FOUND : DOS_NO_MORE_FILES) << pattern;
  return found;
}

TEST_F(DosFinds, OrderAndAttributes) {
  make_dir("sub");
  make_dir("sub/inner");
  make_dir("sub/.hidden dir");
  write_file("sub/b.arc");
  write_file("sub/A.ARC");
  write_file("sub/locked.txt", "x", 0444);
  write_file("sub/.secret");
  write_file("sub/noext");
  // Neither the dangling link nor the pipe may turn up in the lists below.
  symlink("nowhere", host("sub/dangling").c_str());
  mkfifo(host("sub/pipe").c_str(), 0644);
  EXPECT_EQ(dos_chdir("sub"), 0);
  using V = std::vector<std::string>;
  // Read-only does not have to be asked for: LOCKED.TXT, mode 0444, shows 21, which is archive 20
  // plus read-only 01.
  EXPECT_EQ(search("*.*", DOS_ATTR_ARCHIVE), (V{"A.ARC 20", "B.ARC 20", "LOCKED.TXT 21", "NOEXT 20"}));
  EXPECT_EQ(search("*.*", DOS_ATTR_DIRECTORY),
            (V{". 10", ".. 10", "A.ARC 20", "B.ARC 20", "INNER 10", "LOCKED.TXT 21", "NOEXT 20"}));
  // Order follows the bytes of the host names, not the DOS names: ".hidden dir" and ".secret"
  // start with 2Eh and so precede "A.ARC", although their aliases begin with H and S. Hidden adds
  // 02, giving 12 for the directory and 22 for the file.
  EXPECT_EQ(search("*.*", DOS_ATTR_DIRECTORY | DOS_ATTR_HIDDEN),
            (V{". 10", ".. 10", "HIDDEN~1 12", "SECRET~1 22", "A.ARC 20", "B.ARC 20", "INNER 10", "LOCKED.TXT 21",
               "NOEXT 20"}));
  // A lone "*" leaves the extension blank, so only the name without one matches.
  EXPECT_EQ(search("*", 0), (V{"NOEXT 20"}));
  EXPECT_EQ(search("?.arc", 0), (V{"A.ARC 20", "B.ARC 20"}));
  EXPECT_EQ(search("*.", DOS_ATTR_DIRECTORY), (V{". 10", ".. 10", "INNER 10", "NOEXT 20"}));
  EXPECT_EQ(search("inner", DOS_ATTR_DIRECTORY), (V{"INNER 10"}));
  EXPECT_EQ(search("inner", 0), V{});
  EXPECT_EQ(search("*.*", DOS_ATTR_VOLUME), V{});
}

TEST_F(DosFinds, NoDotEntriesAtADriveRoot) {
  write_file("only.txt");
  using V = std::vector<std::string>;
  EXPECT_EQ(search("D:\\*.*", DOS_ATTR_DIRECTORY), (V{"ONLY.TXT 20"}));
}

TEST_F(DosFinds, SizeAndStamp) {
  write_file("data.bin", std::string(1234, 'z'));
  struct Case {
    int year, month, day, hour, minute, second;  // the host's modification time
    uint16_t date, time;                         // as DOS shows it
  };
  // The date packs years since 1980, month and day; the time packs hour, minute and half the
  // seconds. In the first row 5 seconds become 2, read back as 4. The clamped rows are 1 January
  // 1980 at midnight and 31 December 2107 at 23:59:58.
  const Case cases[] = {
      // odd seconds go down to the 2-second step
      {1988, 12, 7, 17, 1, 5, (1988 - 1980) << 9 | 12 << 5 | 7, 17 << 11 | 1 << 5 | 2},
      // times the stamp cannot hold are clamped to its range
      {1975, 6, 1, 12, 0, 0, 1 << 5 | 1, 0},
      {2200, 1, 1, 0, 0, 0, 127 << 9 | 12 << 5 | 31, 23 << 11 | 59 << 5 | 29},
  };
  for (const Case& c : cases) {
    struct tm when = {};
    when.tm_year = c.year - 1900;
    when.tm_mon = c.month - 1;
    when.tm_mday = c.day;
    when.tm_hour = c.hour;
    when.tm_min = c.minute;
    when.tm_sec = c.second;
    // A negative value lets mktime work out daylight saving for that date, so the local hour stays
    // the one in the table.
    when.tm_isdst = -1;
    struct utimbuf times = {mktime(&when), mktime(&when)};
    utime(host("data.bin").c_str(), &times);
    DosFind find;
    ASSERT_EQ(dos_find_first("DATA.BIN", 0, &find), 0);
    EXPECT_EQ(find.size, 1234u);
    EXPECT_EQ(find.date, c.date) << c.year;
    EXPECT_EQ(find.time, c.time) << c.year;
  }
}

TEST_F(DosFinds, FailuresAsDosGivesThem) {
  DosFind find;
  EXPECT_EQ(dos_find_first("nothing.*", 0, &find), DOS_FILE_NOT_FOUND);
  // A missing directory is a path error, unlike the missing file above.
  EXPECT_EQ(dos_find_first("nodir\\*.*", 0, &find), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dos_find_first("q:*.*", 0, &find), DOS_INVALID_DRIVE);
  EXPECT_EQ(dos_find_first("a|b.*", 0, &find), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dos_find_first(std::string(90, '?').c_str(), 0, &find), DOS_PATH_NOT_FOUND);
}

TEST_F(DosFinds, EntriesThatVanishArePassedOver) {
  write_file("a.txt");
  write_file("b.txt");
  write_file("c.txt");
  DosFind find;
  ASSERT_EQ(dos_find_first("*.txt", 0, &find), 0);
  EXPECT_STREQ(find.name, "A.TXT");
  // The search has already started, so the next step must skip B.TXT and not report a file that is
  // gone.
  unlink(host("b.txt").c_str());
  ASSERT_EQ(dos_find_next(&find), 0);
  EXPECT_STREQ(find.name, "C.TXT");
  uint16_t handle;
  // Opening a file between two steps must not disturb the search, which still ends normally below.
  EXPECT_EQ(dos_open("b.txt", DOS_OPEN_READ, &handle), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dos_find_next(&find), DOS_NO_MORE_FILES);
}

TEST_F(DosFinds, NamesHandedOutKeepTheirMeaning) {
  using V = std::vector<std::string>;
  write_file("longname_b.txt", "b");
  write_file("readme", "lower");
  EXPECT_EQ(search("*.*", 0), (V{"LONGNA~1.TXT 20", "README 20"}));
  // New names that sort first take free names; the names shown stay with their files.
  write_file("longname_a.txt", "a");
  write_file("README", "upper");
  // Named afresh, "README" would keep the plain name as the byte-smaller one, but "readme" was
  // already shown under it, so the newcomer gets README~1.
  EXPECT_EQ(search("*.*", 0), (V{"README~1 20", "LONGNA~2.TXT 20", "LONGNA~1.TXT 20", "README 20"}));
  uint16_t handle;
  char text[8] = {};
  // The content, not just the listing, proves that the alias still leads to longname_b.txt.
  ASSERT_EQ(dos_open("LONGNA~1.TXT", DOS_OPEN_READ, &handle), 0);
  EXPECT_EQ(dos_read(handle, text, sizeof text - 1, nullptr), 0);
  dos_close(handle);
  EXPECT_STREQ(text, "b");
  // A name that goes away frees its alias for the next new one.
  unlink(host("longname_b.txt").c_str());
  write_file("longname_c.txt", "c");
  EXPECT_EQ(search("longna*.*", 0), (V{"LONGNA~2.TXT 20", "LONGNA~1.TXT 20"}));
  // Started afresh, the names follow from the directory's content alone, the same
  // in every process.
  dos_start_plain();
  // With the earlier names forgotten, numbers follow byte order: longname_a.txt gets ~1,
  // longname_c.txt ~2, and "README" takes its plain name back from "readme".
  EXPECT_EQ(search("*.*", 0), (V{"README 20", "LONGNA~1.TXT 20", "LONGNA~2.TXT 20", "README~1 20"}));
}

TEST_F(DosFinds, ManySearchesAtOnce) {
  // Searches started and left open beyond what is kept still go on correctly.
  for (char c = 'a'; c <= 'e'; ++c) write_file(std::string(1, c) + ".txt");
  std::vector<DosFind> finds(40);
  // All forty searches start before any goes on, each standing at A.TXT. One that lost its place
  // would not give B.TXT next.
  for (DosFind& f : finds) ASSERT_EQ(dos_find_first("*.txt", 0, &f), 0);
  for (DosFind& f : finds) {
    ASSERT_EQ(dos_find_next(&f), 0);
    EXPECT_STREQ(f.name, "B.TXT");
  }
}

}  // namespace
