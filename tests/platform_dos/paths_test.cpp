// Drives, current directories and paths translated both ways.
#include "tests/platform_dos/dos_fixture.h"

#include <set>

namespace {

using DosPaths = DosTest;

TEST_F(DosPaths, StartsOnTheDriveWhoseRootHoldsTheCurrentDirectory) {
  make_dir("arcs");
  make_dir("arcs/tools");
  ASSERT_EQ(chdir(host("arcs/tools").c_str()), 0);
  dos_start_plain();
  EXPECT_EQ(dos_get_drive(), 3);
  char cwd[dos_directory_size];
  EXPECT_EQ(dos_get_cwd(3, cwd, sizeof cwd), 0);
  EXPECT_STREQ(cwd, "ARCS\\TOOLS");
  EXPECT_EQ(dos_get_cwd(2, cwd, sizeof cwd), 0);  // C: stays at its root
  EXPECT_STREQ(cwd, "");
  EXPECT_EQ(dos_get_cwd(4, cwd, sizeof cwd), DOS_INVALID_DRIVE);
  EXPECT_EQ(dos_drive_exists(0), 0);
  EXPECT_EQ(dos_set_drive(25), DOS_INVALID_DRIVE);
  EXPECT_EQ(dos_get_drive(), 3);
}

TEST_F(DosPaths, FreeSpaceWhereAPathLies) {
  uint64_t bytes = 0;
  EXPECT_EQ(dos_disk_free("D:\\", &bytes), 0);
  EXPECT_GT(bytes, 0u);
  EXPECT_EQ(dos_disk_free("D:\\NOSUCH\\X.TXT", &bytes), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dos_disk_free("E:\\", &bytes), DOS_INVALID_DRIVE);
}

TEST_F(DosPaths, EachDriveKeepsItsDirectory) {
  make_dir("one");
  EXPECT_EQ(dos_chdir("one"), 0);
  EXPECT_EQ(dos_chdir("C:\\tmp"), 0);  // another drive's directory; D stays current
  EXPECT_EQ(dos_get_drive(), 3);
  char cwd[dos_directory_size];
  dos_get_cwd(3, cwd, sizeof cwd);
  EXPECT_STREQ(cwd, "ONE");
  dos_get_cwd(2, cwd, sizeof cwd);
  EXPECT_STREQ(cwd, "TMP");
  // The host process follows the current drive.
  char here[PATH_MAX];
  EXPECT_EQ(std::string(getcwd(here, sizeof here)), host("one"));
  EXPECT_EQ(dos_set_drive(2), 0);
  EXPECT_EQ(std::string(getcwd(here, sizeof here)), "/tmp");
}

TEST_F(DosPaths, FullPathTable) {
  make_dir("Arcs");
  make_dir("Arcs/a long directory");
  write_file("Arcs/Tools.arc");
  make_dir("Long Directory Name");
  write_file("Long Directory Name/my-old-archive.arc");
  write_file("Long Directory Name/MY-OLD-A.ARC");
  write_file("Long Directory Name/Second.Archive.ARC");
  EXPECT_EQ(dos_chdir("arcs"), 0);
  struct Case {
    const char* path;
    int error;
    const char* full;
  };
  const Case cases[] = {
      {"tools.arc", 0, "D:\\ARCS\\TOOLS.ARC"},
      {"D:tools.arc", 0, "D:\\ARCS\\TOOLS.ARC"},
      {"\\arcs\\tools.arc", 0, "D:\\ARCS\\TOOLS.ARC"},
      {"/arcs/./tools.arc", 0, "D:\\ARCS\\TOOLS.ARC"},
      {"..\\arcs\\new.arc", 0, "D:\\ARCS\\NEW.ARC"},
      {"*.arc", 0, "D:\\ARCS\\*.ARC"},
      {"alongd~1\\x", 0, "D:\\ARCS\\ALONGD~1\\X"},
      {"..", 0, "D:\\"},
      {"d:\\", 0, "D:\\"},
      {"\\..", DOS_PATH_NOT_FOUND, ""},
      {"missing\\x", DOS_PATH_NOT_FOUND, ""},
      {"tools.arc\\x", DOS_PATH_NOT_FOUND, ""},
      {"a|b", DOS_PATH_NOT_FOUND, ""},
      {"*\\x", DOS_PATH_NOT_FOUND, ""},
      {"q:x", DOS_INVALID_DRIVE, ""},
      {"", DOS_PATH_NOT_FOUND, ""},
      // A component DOS would refuse or cut that spells out a host entry (case aside)
      // is that entry; 8.3 names and aliases keep their meaning, and a long name that
      // spells out nothing is cut as DOS cuts it.
      {"\\Long Directory Name\\my-old-archive.arc", 0, "D:\\LONGDI~1\\MY-OLD~1.ARC"},
      {"/long directory name/MY-OLD-ARCHIVE.ARC", 0, "D:\\LONGDI~1\\MY-OLD~1.ARC"},
      {"\\longdi~1\\my-old-a.arc", 0, "D:\\LONGDI~1\\MY-OLD-A.ARC"},
      {"\\longdi~1\\my-old-archives.arc", 0, "D:\\LONGDI~1\\MY-OLD-A.ARC"},
      {"\\long directory name\\second.archive.arc", 0, "D:\\LONGDI~1\\SECOND~1.ARC"},
      {"\\Long Directory Name", 0, "D:\\LONGDI~1"},
      {"\\Long Directory\\x", DOS_PATH_NOT_FOUND, ""},
      {"\\long directory name\\new name.arc", DOS_PATH_NOT_FOUND, ""},  // a new name must be DOS's
  };
  for (const Case& c : cases) {
    char full[dos_path_size] = "junk";
    EXPECT_EQ(dos_full_path(c.path, full, sizeof full), c.error) << c.path;
    EXPECT_STREQ(full, c.full) << c.path;
  }
}

// A component that is no 8.3 name (DOS would refuse or cut it) but spells out a host
// entry, case aside, is that entry in every service that takes a path (the full-path
// table above has the names).
TEST_F(DosPaths, LongNamesTypedInFullAreTheirEntries) {
  make_dir("Long Directory Name");
  write_file("Long Directory Name/my-old-archive.arc", "long");
  write_file("Long Directory Name/MY-OLD-A.ARC", "cut");
  write_file("Long Directory Name/Second.Archive.ARC", "dots");
  DosFind find;
  ASSERT_EQ(dos_find_first("long directory name/my-old-archive.arc", 0, &find), 0);
  EXPECT_STREQ(find.name, "MY-OLD~1.ARC");
  EXPECT_EQ(dos_find_next(&find), DOS_NO_MORE_FILES);
  uint16_t handle;
  ASSERT_EQ(dos_open("Long Directory Name/Second.Archive.ARC", DOS_OPEN_READ, &handle), 0);
  char bytes[8] = {};
  uint16_t done = 0;
  EXPECT_EQ(dos_read(handle, bytes, sizeof bytes, &done), 0);
  EXPECT_EQ(std::string(bytes, done), "dots");
  dos_close(handle);
  uint8_t attribute = 0;
  EXPECT_EQ(dos_get_attributes("LONG DIRECTORY NAME", &attribute), 0);
  EXPECT_TRUE(attribute & DOS_ATTR_DIRECTORY);
  EXPECT_EQ(dos_chdir("long directory name"), 0);
  char cwd[dos_directory_size];
  EXPECT_EQ(dos_get_cwd(3, cwd, sizeof cwd), 0);
  EXPECT_STREQ(cwd, "LONGDI~1");
  EXPECT_EQ(dos_delete("my-old-archive.arc"), 0);
  struct stat st;
  EXPECT_NE(stat(host("Long Directory Name/my-old-archive.arc").c_str(), &st), 0);
  EXPECT_EQ(stat(host("Long Directory Name/MY-OLD-A.ARC").c_str(), &st), 0);
}

TEST_F(DosPaths, HostPathsBothWays) {
  make_dir("Arcs");
  make_dir("Arcs/a long directory");
  write_file("Arcs/a long directory/Notes.Text");
  char out[PATH_MAX];
  EXPECT_EQ(dos_host_path("D:\\ARCS\\ALONGD~1\\NOTES~1.TEX", out, sizeof out), 0);
  EXPECT_EQ(std::string(out), host("Arcs/a long directory/Notes.Text"));
  // A name that does not exist yet is taken as given.
  EXPECT_EQ(dos_host_path("d:\\arcs\\New.Arc", out, sizeof out), 0);
  EXPECT_EQ(std::string(out), host("Arcs/New.Arc"));
  EXPECT_EQ(dos_path_from_host(host("Arcs/a long directory/Notes.Text").c_str(), out, sizeof out), 0);
  EXPECT_STREQ(out, "D:\\ARCS\\ALONGD~1\\NOTES~1.TEX");
  EXPECT_EQ(dos_path_from_host(host("Arcs/new.arc").c_str(), out, sizeof out), 0);
  EXPECT_STREQ(out, "D:\\ARCS\\NEW.ARC");
  EXPECT_EQ(dos_path_from_host("/tmp", out, sizeof out), 0);
  EXPECT_STREQ(out, "C:\\TMP");
  EXPECT_EQ(dos_path_from_host("Arcs/../Arcs", out, sizeof out), 0);  // relative to the host directory
  EXPECT_STREQ(out, "D:\\ARCS");
  EXPECT_EQ(dos_path_from_host(host("Arcs/no such long name").c_str(), out, sizeof out), DOS_PATH_NOT_FOUND);
  char small[8] = "junk";
  EXPECT_EQ(dos_host_path("D:\\ARCS", small, sizeof small), DOS_PATH_NOT_FOUND);
  EXPECT_STREQ(small, "");
}

// A DOS name's bytes 80h-FFh are code page 437's characters, UTF-8 on the host, both
// ways: what DOS creates, finds, opens and names, and what host names show as.
TEST_F(DosPaths, CodePage437NamesAreTheHostsCharacters) {
  uint16_t handle;
  ASSERT_EQ(dos_create("m\x81ller.txt", 0, &handle), 0);  // müller.txt
  dos_close(handle);
  write_file("Stra\xc3\x9f" "e.txt", "street");  // Straße.txt
  write_file("Gr\xc3\xbc\xc3\x9f" "e an alle.txt", "long");  // Grüße an alle.txt
  struct stat st;
  EXPECT_EQ(stat(host("m\xc3\xbcller.txt").c_str(), &st), 0);
  std::set<std::string> names;
  DosFind find;
  for (int r = dos_find_first("*.*", 0, &find); r == 0; r = dos_find_next(&find)) names.insert(find.name);
  EXPECT_EQ(names, (std::set<std::string>{"M\x81LLER.TXT", "STRA\xe1" "E.TXT", "GR\x81\xe1" "EA~1.TXT"}));
  ASSERT_EQ(dos_open("stra\xe1" "e.txt", DOS_OPEN_READ, &handle), 0);
  dos_close(handle);
  // A long name typed in full, in code page 437, is its host entry.
  ASSERT_EQ(dos_open("Gr\x81\xe1" "e an alle.txt", DOS_OPEN_READ, &handle), 0);
  dos_close(handle);
  char out[PATH_MAX];
  EXPECT_EQ(dos_host_path("D:\\NEU\x84.TXT", out, sizeof out), 0);  // a name not there yet
  EXPECT_EQ(std::string(out), host("NEU\xc3\xa4.TXT"));
  EXPECT_EQ(dos_path_from_host(host("Stra\xc3\x9f" "e.txt").c_str(), out, sizeof out), 0);
  EXPECT_STREQ(out, "D:\\STRA\xe1" "E.TXT");
  EXPECT_EQ(dos_rename("M\x81LLER.TXT", "M\x94LLER.TXT"), 0);  // möller
  EXPECT_EQ(stat(host("M\xc3\xb6LLER.TXT").c_str(), &st), 0);
}

TEST_F(DosPaths, LimitsOfTheDosBuffers) {
  std::string long_path(80, 'A');
  char full[dos_path_size];
  EXPECT_EQ(dos_full_path(long_path.c_str(), full, sizeof full), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dos_chdir(long_path.c_str()), DOS_PATH_NOT_FOUND);
  // Directories nested past 63 characters of DOS form cannot become current.
  std::string dir, dos;
  for (int i = 0; i < 8; ++i) {
    dir += (i ? "/" : "") + std::string("DIRNAME") + char('0' + i);
    make_dir(dir);
  }
  EXPECT_EQ(dos_chdir("DIRNAME0\\DIRNAME1\\DIRNAME2\\DIRNAME3\\DIRNAME4\\DIRNAME5\\DIRNAME6"), 0);
  EXPECT_EQ(dos_chdir("DIRNAME7"), DOS_PATH_NOT_FOUND);
  // A current directory that does not fit the caller's buffer is an error, not a cut.
  char small[10] = "junk";
  EXPECT_EQ(dos_get_cwd(3, small, sizeof small), DOS_PATH_NOT_FOUND);
  EXPECT_STREQ(small, "");
}

TEST_F(DosPaths, MakeAndRemoveDirectories) {
  EXPECT_EQ(dos_mkdir("NewDir"), 0);
  struct stat st;
  EXPECT_EQ(stat(host("NewDir").c_str(), &st), 0);  // created as given
  EXPECT_EQ(dos_mkdir("newdir"), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_mkdir("no\\such"), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dos_mkdir("a*b"), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dos_chdir("newdir"), 0);
  EXPECT_EQ(dos_rmdir("\\newdir"), DOS_CURRENT_DIRECTORY);
  EXPECT_EQ(dos_chdir(".."), 0);
  write_file("NewDir/file");
  EXPECT_EQ(dos_rmdir("newdir"), DOS_ACCESS_DENIED);
  unlink(host("NewDir/file").c_str());
  EXPECT_EQ(dos_rmdir("newdir"), 0);
  EXPECT_EQ(dos_rmdir("newdir"), DOS_PATH_NOT_FOUND);
}

}  // namespace
