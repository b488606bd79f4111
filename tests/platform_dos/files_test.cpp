// Files on handles and by name: open, create, read, write, seek, stamps, delete,
// rename, stdio streams.
#include "tests/platform_dos/dos_fixture.h"

namespace {

using DosFiles = DosTest;

// One handle runs through write, seek, read and close, so each expected position follows from the
// call before it.
TEST_F(DosFiles, CreateWriteSeekRead) {
  uint16_t h;
  ASSERT_EQ(dos_create("D:\\New.Txt", 0, &h), 0);
  uint16_t done;
  EXPECT_EQ(dos_write(h, "hello world", 11, &done), 0);
  EXPECT_EQ(done, 11);
  uint32_t at;
  EXPECT_EQ(dos_seek(h, 6, DOS_SEEK_START, &at), 0);
  EXPECT_EQ(at, 6u);
  // The read asks for 16 bytes at offset 6 of 11, so success comes with a short count of 5. The
  // end of the file is not an error.
  char buffer[16] = {};
  EXPECT_EQ(dos_read(h, buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "world");
  // Three back from the end of 11 bytes is offset 8. The next seek would land at 8 - 100, before
  // the start, and is refused.
  EXPECT_EQ(dos_seek(h, -3, DOS_SEEK_END, &at), 0);
  EXPECT_EQ(at, 8u);
  EXPECT_EQ(dos_seek(h, -100, DOS_SEEK_CURRENT, &at), DOS_INVALID_FUNCTION);
  EXPECT_EQ(dos_close(h), 0);
  EXPECT_EQ(dos_close(h), DOS_INVALID_HANDLE);
  EXPECT_EQ(read_host(host("New.Txt")), "hello world");  // the name as given

  // The same file under another case is truncated, not duplicated.
  ASSERT_EQ(dos_create("new.txt", 0, &h), 0);
  dos_close(h);
  EXPECT_EQ(read_host(host("New.Txt")), "");
  struct stat st;
  // The lower-case spelling must not exist on the host, which shows that the create reused New.Txt
  // and left its spelling alone.
  EXPECT_NE(stat(host("new.txt").c_str(), &st), 0);
}

// A read-ahead handle reads, skips and ends as a plain one does, across its blocks.
TEST_F(DosFiles, ReadAheadReadsAndSeeksAsAPlainHandle) {
  std::string bytes;
  // Neighbouring bytes differ (a, h, o, v, c, ...), so a read that starts a few bytes off gives
  // different text.
  for (int k = 0; k < 40000; ++k) bytes += char('a' + k * 7 % 26);
  write_file("big", bytes);
  uint16_t plain, ahead;
  ASSERT_EQ(dos_open("big", DOS_OPEN_READ, &plain), 0);
  ASSERT_EQ(dos_open_read_ahead("big", &ahead), 0);
  // (seek origin, offset, bytes read then)
  const struct { uint8_t origin; int32_t offset; uint16_t count; } steps[] = {
      {DOS_SEEK_CURRENT, 0, 3},     {DOS_SEEK_CURRENT, 5, 27},    {DOS_SEEK_CURRENT, 9000, 1},
      {DOS_SEEK_START, 8190, 10},   {DOS_SEEK_CURRENT, -20, 4},   {DOS_SEEK_START, 100, 20000},
      {DOS_SEEK_END, -5, 30},       {DOS_SEEK_CURRENT, 50000, 8}, {DOS_SEEK_START, 39990, 100},
  };
  // Both handles keep their position from step to step, so the order of the table matters. The
  // first step ends at 3, the second skips 5 to offset 8 and reads 27, and the third starts at 35
  // + 9000 = 9035. Seeking 5 back from the end leaves 5 of the 30 bytes asked for, and 50000 past
  // the end is a valid seek whose read gives 0 bytes.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.offset);
    uint32_t at_plain = 0, at_ahead = 0;
    ASSERT_EQ(dos_seek(plain, step.offset, step.origin, &at_plain), 0);
    ASSERT_EQ(dos_seek(ahead, step.offset, step.origin, &at_ahead), 0);
    EXPECT_EQ(at_plain, at_ahead);
    std::string a(step.count, '\0'), b(step.count, '\0');
    uint16_t got_plain = 0, got_ahead = 0;
    ASSERT_EQ(dos_read(plain, a.data(), step.count, &got_plain), 0);
    ASSERT_EQ(dos_read(ahead, b.data(), step.count, &got_ahead), 0);
    EXPECT_EQ(got_plain, got_ahead);
    EXPECT_EQ(a.substr(0, got_plain), b.substr(0, got_ahead));
  }
  // The last step left the handle at 40000, so this would go below zero. The position pointer may
  // be null.
  EXPECT_EQ(dos_seek(ahead, -100000, DOS_SEEK_CURRENT, nullptr), DOS_INVALID_FUNCTION);
  EXPECT_EQ(dos_close(plain), 0);
  EXPECT_EQ(dos_close(ahead), 0);
  EXPECT_EQ(dos_open_read_ahead("missing", &ahead), DOS_FILE_NOT_FOUND);
}

TEST_F(DosFiles, OpenModesAndRefusals) {
  write_file("data", "abc");
  write_file("locked", "abc", 0444);
  make_dir("dir");
  // Opening a FIFO for reading normally blocks until a writer comes, so the refusal expected below
  // also keeps the test from hanging.
  mkfifo(host("fifo").c_str(), 0644);
  // The link's target does not exist. A create that followed the link would make "nowhere", which
  // the stat below rules out.
  symlink("nowhere", host("dangling").c_str());
  uint16_t h;
  EXPECT_EQ(dos_open("data", 3, &h), DOS_INVALID_ACCESS);
  EXPECT_EQ(dos_open("missing", DOS_OPEN_READ, &h), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dos_open("nodir\\data", DOS_OPEN_READ, &h), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dos_open("dir", DOS_OPEN_READ, &h), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_open("fifo", DOS_OPEN_READ, &h), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dos_open("dangling", DOS_OPEN_READ, &h), DOS_FILE_NOT_FOUND);
  // Wildcards are not expanded here, though "data" and "dir" would both match.
  EXPECT_EQ(dos_open("d*", DOS_OPEN_READ, &h), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dos_open("locked", DOS_OPEN_WRITE, &h), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_create("locked", 0, &h), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_create("dir", 0, &h), DOS_ACCESS_DENIED);
  // A name that cannot be a single DOS file name gives path not found on create, whereas opening a
  // wildcard gives file not found.
  EXPECT_EQ(dos_create("a*", 0, &h), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dos_create("a+b", 0, &h), DOS_PATH_NOT_FOUND);
  // Names the listing does not show are never written through.
  EXPECT_EQ(dos_create("dangling", 0, &h), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_create("fifo", 0, &h), DOS_ACCESS_DENIED);
  struct stat st;
  EXPECT_NE(stat(host("nowhere").c_str(), &st), 0);
  ASSERT_EQ(dos_open("locked", DOS_OPEN_READ, &h), 0);
  dos_close(h);
  // No handle 77 was opened. The bad handle is reported even with null pointers and a count of
  // zero.
  EXPECT_EQ(dos_read(77, nullptr, 0, nullptr), DOS_INVALID_HANDLE);
}

TEST_F(DosFiles, ExclusiveCreate) {
  uint16_t h;
  ASSERT_EQ(dos_create_new("once.arc", 0, &h), 0);
  dos_close(h);
  // The existing file is found whatever the case of the name, so the exclusive create fails.
  EXPECT_EQ(dos_create_new("ONCE.ARC", 0, &h), DOS_FILE_EXISTS);
  ASSERT_EQ(dos_create_new("ro.txt", DOS_ATTR_READ_ONLY, &h), 0);
  uint16_t done;
  EXPECT_EQ(dos_write(h, "x", 1, &done), 0);  // writable until closed
  dos_close(h);
  uint8_t attribute;
  EXPECT_EQ(dos_get_attributes("ro.txt", &attribute), 0);
  // The archive bit is set as well, though the create asked for read-only alone.
  EXPECT_EQ(attribute, DOS_ATTR_ARCHIVE | DOS_ATTR_READ_ONLY);
}

TEST_F(DosFiles, RunOutOfHandles) {
  write_file("f");
  std::vector<uint16_t> open;
  uint16_t h;
  // Keeps the result of the last open, the one that ended the loop. The limit of 1000 ends the
  // loop even if the handles never run out.
  int error;
  while ((error = dos_open("f", DOS_OPEN_READ, &h)) == 0 && open.size() < 1000) open.push_back(h);
  EXPECT_EQ(error, DOS_TOO_MANY_FILES);
  for (uint16_t each : open) dos_close(each);
  // Closing the handles makes them available again.
  EXPECT_EQ(dos_open("f", DOS_OPEN_READ, &h), 0);
  dos_close(h);
}

TEST_F(DosFiles, StampsRoundTrip) {
  struct Stamp {
    uint16_t time, date;  // as set
    uint16_t read_time, read_date;
  };
  // A DOS date packs the year since 1980, the month and the day as year << 9 | month << 5 | day:
  // here 8 << 9 | 12 << 5 | 7 = 4487.
  const uint16_t d1988 = (1988 - 1980) << 9 | 12 << 5 | 7;
  // Times pack as hour << 11 | minute << 5 | seconds / 2, so the first case is 17:01:04 and the
  // third ends in 58 seconds, in the year 1980 + 127 = 2107.
  const Stamp cases[] = {
      {17 << 11 | 1 << 5 | 2, d1988, 17 << 11 | 1 << 5 | 2, d1988},
      {0, 1 << 5 | 1, 0, 1 << 5 | 1},                                               // 1980-01-01
      {23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31, 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},
      {0, 0, 0, 1 << 5 | 1},  // day 0 of month 0 lies before 1980: clamped
  };
  write_file("stamped");
  // The cases share one file, so each stamp has to replace the one before it. Reading it through a
  // second handle shows what the close left on disk.
  for (const Stamp& s : cases) {
    uint16_t h;
    ASSERT_EQ(dos_open("stamped", DOS_OPEN_READ_WRITE, &h), 0);
    EXPECT_EQ(dos_set_stamp(h, s.time, s.date), 0);
    uint16_t done;
    dos_write(h, "more", 4, &done);  // the stamp set wins over later writes
    dos_close(h);
    ASSERT_EQ(dos_open("stamped", DOS_OPEN_READ, &h), 0);
    uint16_t time, date;
    EXPECT_EQ(dos_get_stamp(h, &time, &date), 0);
    EXPECT_EQ(time, s.read_time);
    EXPECT_EQ(date, s.read_date);
    dos_close(h);
  }
}

TEST_F(DosFiles, DeleteAndRename) {
  write_file("Old.Txt", "content");
  write_file("other.txt");
  write_file("locked", "x", 0444);
  make_dir("dir");
  // A rename does not overwrite another file; the case-only rename below succeeds because the name
  // it matches is the file itself.
  EXPECT_EQ(dos_rename("old.txt", "other.txt"), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_rename("missing", "x"), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dos_rename("old.txt", "C:\\tmp\\x"), DOS_NOT_SAME_DEVICE);
  EXPECT_EQ(dos_rename("old.txt", "dir\\Moved.Txt"), 0);
  EXPECT_EQ(read_host(host("dir/Moved.Txt")), "content");
  EXPECT_EQ(dos_rename("dir\\moved.txt", "dir\\MOVED.TXT"), 0);  // a change of case only
  EXPECT_EQ(read_host(host("dir/MOVED.TXT")), "content");
  EXPECT_EQ(dos_delete("dir\\moved.txt"), 0);
  EXPECT_EQ(dos_delete("dir\\moved.txt"), DOS_FILE_NOT_FOUND);
  // A POSIX host would allow this unlink, since it looks at the directory's permissions and not
  // the file's, so the refusal comes from the DOS layer.
  EXPECT_EQ(dos_delete("locked"), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_delete("dir"), DOS_ACCESS_DENIED);
  // other.txt still exists and would match, but delete takes no wildcards.
  EXPECT_EQ(dos_delete("*.txt"), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dos_delete("nodir\\x"), DOS_PATH_NOT_FOUND);
}

// No file the DOS services write becomes runnable by its name: .COM, .EXE and .BAT
// files are created, replaced and renamed without the host's execute permission;
// dos_allow_exec gives it to the owner and takes it away again.
TEST_F(DosFiles, NothingWrittenGetsTheExecutePermission) {
  // True if any of the owner, group or other execute bits is set. The name goes to the host as it
  // stands, so its case must match the file's.
  auto executable = [this](const char* name) {
    struct stat st;
    return stat(host(name).c_str(), &st) == 0 && (st.st_mode & 0111) != 0;
  };
  uint16_t h;
  ASSERT_EQ(dos_create("MADE.COM", 0, &h), 0);
  dos_close(h);
  ASSERT_EQ(dos_create_new("NEW.EXE", 0, &h), 0);
  dos_close(h);
  std::fclose(dos_fopen("RUN.BAT", "w"));
  ASSERT_EQ(dos_replace_open("PUT.EXE", &h), 0);
  ASSERT_EQ(dos_replace_commit(h), 0);
  write_file("plain.txt");
  ASSERT_EQ(dos_rename("plain.txt", "RENAMED.COM"), 0);
  for (const char* name : {"MADE.COM", "NEW.EXE", "RUN.BAT", "PUT.EXE", "RENAMED.COM"})
    EXPECT_FALSE(executable(name)) << name;
  EXPECT_EQ(dos_allow_exec("made.com"), 0);
  EXPECT_TRUE(executable("MADE.COM"));
  EXPECT_EQ(dos_allow_exec("made.com", false), 0);
  EXPECT_FALSE(executable("MADE.COM"));
  EXPECT_EQ(dos_allow_exec("missing.com"), DOS_FILE_NOT_FOUND);
}

TEST_F(DosFiles, StdioStreams) {
  // Starts at a value other than 0, so the check below shows that success stores 0 too.
  int error = -1;
  FILE* out = dos_fopen("List.Tmp", "w", &error);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(error, 0);
  std::fprintf(out, "@D:\\SRC\nA.C\n");
  std::fclose(out);
  // Line ends reach the host file as plain \n, even in text mode.
  EXPECT_EQ(read_host(host("List.Tmp")), "@D:\\SRC\nA.C\n");
  FILE* append = dos_fopen("LIST.TMP", "a");
  std::fputs("B.C\n", append);
  std::fclose(append);
  FILE* in = dos_fopen("list.tmp", "rb");
  ASSERT_NE(in, nullptr);
  char line[32];
  std::fgets(line, sizeof line, in);
  EXPECT_STREQ(line, "@D:\\SRC\n");
  std::fclose(in);
  EXPECT_EQ(read_host(host("List.Tmp")), "@D:\\SRC\nA.C\nB.C\n");
  write_file("locked", "x", 0444);
  EXPECT_EQ(dos_fopen("locked", "r+", &error), nullptr);
  EXPECT_EQ(error, DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_fopen("missing", "r", &error), nullptr);
  EXPECT_EQ(error, DOS_FILE_NOT_FOUND);
  // The file does not exist either, but the unknown mode is what gets reported.
  EXPECT_EQ(dos_fopen("x", "q", &error), nullptr);
  EXPECT_EQ(error, DOS_INVALID_ACCESS);
}

}  // namespace
