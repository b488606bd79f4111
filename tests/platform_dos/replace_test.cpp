// Replacing a file through the DOS services: the name holds the old or the new file,
// permissions and stamps come along, refusals leave everything as it was, nothing is
// left beside the file; and owner-only scratch files.
#include "tests/platform_dos/dos_fixture.h"
#include "platform/dos_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

class DosReplace : public DosTest {
 protected:
  // Every name in the test's root, hidden ones included, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    DIR* dir = opendir(root.c_str());
    while (struct dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
  }
  static mode_t mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  // Writes text through a replacement of path; result of the commit (or the open).
  static int replace(const char* path, const std::string& text, DosFlush flush = DosFlush::now) {
    uint16_t h;
    int error = dos_replace_open(path, &h);
    if (error != 0) return error;
    uint16_t done;
    dos_write(h, text.data(), uint16_t(text.size()), &done);
    return dos_replace_commit(h, flush);
  }
};

TEST_F(DosReplace, NewContentTakesTheNameWithTheOldPermissions) {
  write_file("Data.Txt", "old", 0640);
  EXPECT_EQ(replace("DATA.TXT", "new content"), 0);
  EXPECT_EQ(read_host(host("Data.Txt")), "new content");  // the host name is kept
  EXPECT_EQ(mode_of(host("Data.Txt")), 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"Data.Txt"});
  // A name that does not exist yet is created as given.
  EXPECT_EQ(replace("Fresh.Arc", "fresh"), 0);
  EXPECT_EQ(read_host(host("Fresh.Arc")), "fresh");
  EXPECT_EQ(names(), (std::vector<std::string>{"Data.Txt", "Fresh.Arc"}));
  // Flushed only over an old file: in place at once all the same, new or replaced.
  EXPECT_EQ(replace("LATER.TXT", "later", DosFlush::replaced), 0);
  EXPECT_EQ(replace("DATA.TXT", "newer", DosFlush::replaced), 0);
  EXPECT_EQ(read_host(host("LATER.TXT")), "later");
  EXPECT_EQ(read_host(host("Data.Txt")), "newer");
  EXPECT_EQ(names(), (std::vector<std::string>{"Data.Txt", "Fresh.Arc", "LATER.TXT"}));
  EXPECT_EQ(replace("LATER.TXT", "later"), 0);
  EXPECT_EQ(replace("DATA.TXT", "new content"), 0);
  EXPECT_EQ(std::remove(host("LATER.TXT").c_str()), 0);
  // A link stands for the file it names: that file is replaced, the link stays.
  make_dir("real");
  write_file("real/target.txt", "before");
  symlink("real/target.txt", host("link.txt").c_str());
  EXPECT_EQ(replace("LINK.TXT", "after"), 0);
  EXPECT_EQ(read_host(host("real/target.txt")), "after");
  struct stat st;
  EXPECT_EQ(lstat(host("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(DosReplace, StampIsKeptAndReadingWorksBeforeTheCommit) {
  write_file("a.arc", "old");
  uint16_t h;
  ASSERT_EQ(dos_replace_open("a.arc", &h), 0);
  uint16_t done;
  EXPECT_EQ(dos_write(h, "abcdef", 6, &done), 0);
  EXPECT_EQ(read_host(host("a.arc")), "old");  // nothing visible until the commit
  const uint16_t time = 10 << 11 | 30 << 5, date = (1990 - 1980) << 9 | 5 << 5 | 17;
  EXPECT_EQ(dos_set_stamp(h, time, date), 0);
  EXPECT_EQ(dos_seek(h, 2, DOS_SEEK_START, nullptr), 0);
  char back[4] = {};
  EXPECT_EQ(dos_read(h, back, 3, &done), 0);
  EXPECT_STREQ(back, "cde");
  EXPECT_EQ(dos_replace_commit(h), 0);
  EXPECT_EQ(dos_close(h), DOS_INVALID_HANDLE);  // the commit closed it
  ASSERT_EQ(dos_open("a.arc", DOS_OPEN_READ, &h), 0);
  uint16_t read_time, read_date;
  dos_get_stamp(h, &read_time, &read_date);
  dos_close(h);
  EXPECT_EQ(read_time, time);
  EXPECT_EQ(read_date, date);
}

TEST_F(DosReplace, AbandonedReplacementLeavesTheOldFileAndNothingElse) {
  write_file("keep.txt", "old");
  uint16_t h;
  ASSERT_EQ(dos_replace_open("keep.txt", &h), 0);
  uint16_t done;
  dos_write(h, "half", 4, &done);
  EXPECT_EQ(dos_close(h), 0);
  EXPECT_EQ(read_host(host("keep.txt")), "old");
  ASSERT_EQ(dos_replace_open("new.txt", &h), 0);
  dos_close(h);
  EXPECT_EQ(names(), std::vector<std::string>{"keep.txt"});
}

TEST_F(DosReplace, RefusalsTouchNothing) {
  write_file("locked.txt", "old", 0444);
  make_dir("dir");
  mkfifo(host("fifo").c_str(), 0644);
  uint16_t h;
  EXPECT_EQ(dos_replace_open("locked.txt", &h), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_replace_open("dir", &h), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_replace_open("fifo", &h), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_replace_open("*.txt", &h), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dos_replace_open("nodir\\x.txt", &h), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(read_host(host("locked.txt")), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"dir", "fifo", "locked.txt"}));
}

// A scratch file left by a run that was killed never blocks, and the next
// replacement in its directory removes it; one of a live process stays.
TEST_F(DosReplace, StaleScratchFilesGoLiveOnesStay) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  std::string stale = ".tovel-new." + std::to_string(gone) + ".1";
  std::string live = ".tovel-new." + std::to_string(getppid()) + ".1";
  write_file(stale, "partial");
  write_file(live, "busy");
  write_file("a.arc", "old");
  EXPECT_EQ(replace("a.arc", "new"), 0);
  EXPECT_EQ(read_host(host("a.arc")), "new");
  EXPECT_EQ(names(), (std::vector<std::string>{live, "a.arc"}));
}

TEST_F(DosReplace, ScratchFilesAreOwnerOnlyAndUnique) {
  make_dir("temp");
  char first[dos_path_size], second[dos_path_size];
  uint16_t h1, h2;
  ASSERT_EQ(dos_create_scratch("temp", first, sizeof first, &h1), 0);
  ASSERT_EQ(dos_create_scratch("TEMP\\", second, sizeof second, &h2), 0);
  EXPECT_STRNE(first, second);
  EXPECT_EQ(std::string(first).rfind("temp\\~TV", 0), 0u) << first;  // the directory as given
  dos_close(h1);
  dos_close(h2);
  char host_path[512];
  ASSERT_EQ(dos_host_path(first, host_path, sizeof host_path), 0);
  EXPECT_EQ(mode_of(host_path), 0600u);
  EXPECT_EQ(dos_delete(first), 0);
  EXPECT_EQ(dos_delete(second), 0);
}

// Files written whole on other threads: each takes its name complete and stamped,
// an existing name is left to dos_replace_open, a name taken meanwhile stays as it is,
// and the listing knows the new names at once.
TEST_F(DosReplace, NewFilesWrittenWholeOnOtherThreads) {
  write_file("old.txt", "old");
  const uint16_t time = uint16_t(13 << 11 | 45 << 5 | 29), date = uint16_t(41 << 9 | 3 << 5 | 7);
  DosNewFile a, b, taken, existing;
  EXPECT_EQ(dos_new_file_begin("OLD.TXT", time, date, &existing), DOS_FILE_EXISTS);
  EXPECT_EQ(dos_new_file_begin("NOWHERE\\A.TXT", time, date, &a), DOS_PATH_NOT_FOUND);
  ASSERT_EQ(dos_new_file_begin("A.TXT", time, date, &a), 0);
  ASSERT_EQ(dos_new_file_begin("b.txt", time, date, &b), 0);
  ASSERT_EQ(dos_new_file_begin("C.TXT", time, date, &taken), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"old.txt"}));  // nothing made yet
  write_file("C.TXT", "someone else's");
  int results[3] = {-1, -1, -1};
  std::thread one([&] { results[0] = dos_new_file_write(a, reinterpret_cast<const uint8_t*>("first"), 5); });
  std::thread two([&] { results[1] = dos_new_file_write(b, reinterpret_cast<const uint8_t*>("second"), 6); });
  one.join();
  two.join();
  results[2] = dos_new_file_write(taken, reinterpret_cast<const uint8_t*>("mine"), 4);
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(results[2], DOS_FILE_EXISTS);
  EXPECT_EQ(read_host(host("A.TXT")), "first");
  EXPECT_EQ(read_host(host("b.txt")), "second");
  EXPECT_EQ(read_host(host("C.TXT")), "someone else's");
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "C.TXT", "b.txt", "old.txt"}));
  uint16_t h, got_time, got_date;
  ASSERT_EQ(dos_open("A.TXT", DOS_OPEN_READ, &h), 0);
  EXPECT_EQ(dos_get_stamp(h, &got_time, &got_date), 0);
  dos_close(h);
  EXPECT_EQ(got_time, time);
  EXPECT_EQ(got_date, date);
  uint8_t attribute;
  EXPECT_EQ(dos_get_attributes("B.TXT", &attribute), 0);
  EXPECT_EQ(dos_new_file_begin("B.TXT", time, date, &existing), DOS_FILE_EXISTS);
}

// Names told to the host before their files are made: nothing changes, whatever they
// are (new, existing, in a directory still to be made), and the files are made after.
TEST_F(DosReplace, NamesExpectedBeforehandChangeNothing) {
  write_file("old.txt", "old");
  make_dir("sub");
  std::vector<std::string> paths{"OLD.TXT", "NEW.TXT", "SUB\\IN.TXT", "MISSING\\X.TXT", "C:NEW2.TXT"};
  for (int i = 0; i < 600; ++i) paths.push_back("MANY" + std::to_string(i) + ".TXT");  // on several threads
  std::vector<const char*> given;
  for (const std::string& p : paths) given.push_back(p.c_str());
  dos_new_files_expect(given.data(), given.size(), 4);
  dos_new_files_expect(given.data(), 0, 4);
  EXPECT_EQ(names(), (std::vector<std::string>{"old.txt", "sub"}));
  DosNewFile file;
  ASSERT_EQ(dos_new_file_begin("NEW.TXT", 0, 0x21, &file), 0);
  EXPECT_EQ(dos_new_file_write(file, reinterpret_cast<const uint8_t*>("new"), 3), 0);
  EXPECT_EQ(read_host(host("NEW.TXT")), "new");
  EXPECT_EQ(dos_new_file_begin("OLD.TXT", 0, 0x21, &file), DOS_FILE_EXISTS);
}

// Stamps become host times as mktime makes them, in a zone with summer time too,
// across its changes and for the same hour again.
TEST(DosStamps, HostTimesAsMktimeGivesThem) {
  const char* saved = std::getenv("TZ");
  std::string kept = saved != nullptr ? saved : "";
  for (const char* zone : {"UTC0", "Europe/Berlin", "America/New_York"}) {
    setenv("TZ", zone, 1);
    tzset();
    for (int year : {1980, 1999, 2024, 2107})
      for (int month : {1, 3, 10, 12})
        for (int day : {1, 3, 10, 26, 27, 31})
          for (int hour : {0, 1, 2, 3, 23})
            for (int minute : {0, 30, 59})
              for (int second : {0, 58}) {
                uint16_t date = uint16_t((year - 1980) << 9 | month << 5 | day);
                uint16_t time = uint16_t(hour << 11 | minute << 5 | second / 2);
                struct tm p = {};
                p.tm_year = year - 1900;
                p.tm_mon = month - 1;
                p.tm_mday = day;
                p.tm_hour = hour;
                p.tm_min = minute;
                p.tm_sec = second;
                p.tm_isdst = -1;
                time_t expected = mktime(&p);
                EXPECT_EQ(dos_time_from_stamp(time, date), expected)
                    << zone << " " << year << "-" << month << "-" << day << " " << hour << ":" << minute << ":" << second;
              }
  }
  if (saved != nullptr)
    setenv("TZ", kept.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// The write lock: a second writer does not get it while the first holds it, and one
// that waits gets it on the file the first has put in place by then (or created),
// saying meanwhile that it waits.
TEST_F(DosReplace, WriteLockHoldsThroughTheReplacement) {
  write_file("X.ARC", "old");
  int first, second;
  ASSERT_EQ(dos_lock("x.arc", DosLockWait::never, &first), 0);
  EXPECT_EQ(dos_lock("X.ARC", DosLockWait::never, &second), DOS_SHARING_VIOLATION);
  dos_unlock(first);
  ASSERT_EQ(dos_lock("X.ARC", DosLockWait::never, &second), 0);
  dos_unlock(second);
  EXPECT_EQ(dos_lock("*.ARC", DosLockWait::never, &second), DOS_PATH_NOT_FOUND);
  make_dir("dir");
  EXPECT_EQ(dos_lock("dir", DosLockWait::never, &second), DOS_ACCESS_DENIED);

  struct Case {
    const char* name;
    const char* before;  // nullptr: no such file while the first writer works
  } cases[] = {{"X.ARC", "old"}, {"NEW.ARC", nullptr}};
  for (const Case& c : cases) {
    if (c.before == nullptr) unlink(host(c.name).c_str());
    ASSERT_EQ(dos_lock(c.name, DosLockWait::tell, &first), 0) << c.name;
    std::string seen = host("seen.txt");
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    pid_t pid = fork();
    if (pid == 0) {
      // The second writer (without the first one's descriptor, which a program started
      // by exec would not have): what it reads once it holds the lock.
      dos_unlock(first);
      close(told[0]);
      dup2(told[1], 2);
      int lock;
      if (dos_lock(c.name, DosLockWait::tell, &lock) != 0) _exit(2);
      std::ofstream(seen) << read_host(host(c.name));
      _exit(0);
    }
    close(told[1]);
    // Its standard error says that it waits, while the first writer still holds the lock.
    std::string waiting = std::string("Waiting for another program using ") + c.name + "\n", line;
    char ch;
    while (line.size() < waiting.size() && read(told[0], &ch, 1) == 1) line += ch;
    EXPECT_EQ(line, waiting) << c.name;
    EXPECT_EQ(replace(c.name, "new"), 0);
    dos_unlock(first);
    int status;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    EXPECT_EQ(read_host(seen), "new") << c.name;
    close(told[0]);
  }
}

}  // namespace
