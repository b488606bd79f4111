// Arguments typed on a host command line: host paths in the DOS form that names the
// same file, what stays as typed, and drives rooted at directories too deep for DOS.
#include "tests/platform_dos/dos_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace {

using DosArguments = DosTest;

// The translation of an argument, or "=" when it stays as typed.
std::string argument(const std::string& typed) {
  char dos[dos_path_size] = "junk";
  int error = dos_host_argument(typed.c_str(), dos, sizeof dos);
  if (error != 0) {
    EXPECT_EQ(error, DOS_PATH_NOT_FOUND) << typed;
    EXPECT_STREQ(dos, "") << typed;
    return "=";
  }
  return dos;
}

// A directory path of about length characters below the root, in names of eight.
std::string deep_names(size_t length) {
  std::string dir;
  for (int k = 0; dir.size() < length; ++k) dir += (dir.empty() ? "" : "/") + std::string("deepdir") + char('a' + k);
  return dir;
}

TEST_F(DosArguments, HostPathsTable) {
  make_dir("Long Directory Name");
  make_dir("Long Directory Name/sub");
  make_dir("arc");
  make_dir("My.Dir");
  write_file("Long Directory Name/my-old-archive.arc");
  write_file("Long Directory Name/Second.Archive.ARC");
  write_file("Long Directory Name/plain.arc");
  write_file("arc/x.arc");
  write_file("A Long File Name.text");
  write_file("t.arc");
  ASSERT_EQ(chdir(host("Long Directory Name").c_str()), 0);
  dos_start_plain();
  struct Case {
    std::string typed, dos;
  };
  const Case cases[] = {
      // Existing files and directories: their full DOS form.
      {"my-old-archive.arc", "D:\\LONGDI~1\\MY-OLD~1.ARC"},                  // a long name
      {"../A Long File Name.text", "D:\\ALONGF~1.TEX"},                      // blanks
      {"Second.Archive.ARC", "D:\\LONGDI~1\\SECOND~1.ARC"},                  // several dots
      {"MY-OLD-ARCHIVE.ARC", "D:\\LONGDI~1\\MY-OLD~1.ARC"},                  // another case
      {"../long directory name/./Plain.ARC", "D:\\LONGDI~1\\PLAIN.ARC"},
      {"..", "D:\\"},
      {".", "D:\\LONGDI~1"},
      {"../arc", "D:\\ARC"},
      {"../arc/", "D:\\ARC\\"},
      {"../arc/x.arc", "D:\\ARC\\X.ARC"},
      {"./sub", "D:\\LONGDI~1\\SUB"},
      {"../My.Dir", "D:\\MY.DIR"},
      {host("Long Directory Name/my-old-archive.arc"), "D:\\LONGDI~1\\MY-OLD~1.ARC"},  // as ~ expands
      {host("t.arc"), "D:\\T.ARC"},  // absolute: "/tmp/..." is no path on the current drive
      {"/", "C:\\"},
      // Patterns: the directory in DOS form, the pattern as typed.
      {"../Long Directory Name/*.arc", "D:\\LONGDI~1\\*.arc"},
      {"../*.TEXT", "D:\\*.TEXT"},
      {"../arc/*.zzz", "D:\\ARC\\*.zzz"},  // matching nothing, in a typed directory
      // Names that do not exist: as typed, in their directory's DOS form when a
      // directory was typed that DOS cannot take as it stands.
      {"../new.arc", "D:\\new.arc"},
      {"../Long Directory Name/new.arc", "D:\\LONGDI~1\\new.arc"},
      {"sub/new dir/", "D:\\LONGDI~1\\SUB\\new dir\\"},
      {"nodir/new.arc", "="},                  // its directory does not exist
      {"nothere.arc", "="},                    // a bare name
      {"a phrase, not a path", "="},
      {"*.zzz", "="},
      {"my-old-archive.arc/", "="},            // a file is no directory
      // What DOS takes as typed stays so.
      {"plain.arc", "="},
      {"sub", "="},
      {"*.arc", "="},
      {"../t.arc", "D:\\T.ARC"},  // ".." is for DOS programs' own rules to take apart
      {"..\\T.ARC", "="},
      {"D:\\LONGDI~1\\PLAIN.ARC", "="},
      {"D:", "="},
      {"", "="},
  };
  for (const Case& c : cases) EXPECT_EQ(argument(c.typed), c.dos) << c.typed;
}

// A directory deeper than DOS reaches gets the first free drive letter, rooted at the
// deepest directory that holds it and the current directory when both fit then; the
// drive is kept for later arguments and passed on to started programs.
TEST_F(DosArguments, DeepDirectoriesGetADriveOfTheirOwn) {
  std::string deep = deep_names(100);
  ASSERT_GT(deep.size(), dos_directory_size);
  std::filesystem::create_directories(host(deep + "/sub"));
  write_file(deep + "/archive.arc");
  write_file(deep + "/sub/inner.arc");
  EXPECT_EQ(argument(host(deep + "/" + std::string(80, 'n'))), "=");  // too long even at a root: no drive
  EXPECT_EQ(argument(host(deep + "/archive.arc")), "E:\\ARCHIVE.ARC");
  EXPECT_EQ(argument(host(deep + "/sub/inner.arc")), "E:\\SUB\\INNER.ARC");  // E: reaches it
  EXPECT_EQ(argument(host(deep + "/sub/*.arc")), "E:\\SUB\\*.arc");
  EXPECT_EQ(argument(host(deep + "/new.arc")), "E:\\new.arc");
  EXPECT_EQ(std::string(std::getenv("TOVEL_DRIVES")), "D=" + root + ";E=" + host(deep));
  char cwd[dos_directory_size];
  EXPECT_EQ(dos_get_cwd(4, cwd, sizeof cwd), 0);
  EXPECT_EQ(dos_get_drive(), 3);  // the current drive stays
}

TEST_F(DosArguments, DeepCurrentDirectory) {
  std::string deep = deep_names(100);
  struct Case {
    std::string cwd, typed, dos;
    uint8_t drive;
    const char* directory;  // the current directory after dos_reach_current_directory
  };
  const Case cases[] = {
      {deep, "", "", 4, ""},
      {deep, "archive.arc", "E:\\ARCHIVE.ARC", 4, ""},
      {deep + "/sub", "../archive.arc", "E:\\ARCHIVE.ARC", 4, "SUB"},  // rooted above both
      {deep, "sub/inner.arc", "E:\\SUB\\INNER.ARC", 4, ""},
      {deep, host("t.arc"), "D:\\T.ARC", 4, ""},  // a short path elsewhere keeps its drive
  };
  write_file("t.arc");
  for (const Case& c : cases) {
    std::filesystem::create_directories(host(deep + "/sub"));
    write_file(deep + "/archive.arc");
    write_file(deep + "/sub/inner.arc");
    setenv("TOVEL_DRIVES", ("D=" + root).c_str(), 1);
    ASSERT_EQ(chdir(host(c.cwd).c_str()), 0);
    dos_start_plain();
    if (!c.typed.empty()) {
      EXPECT_EQ(argument(c.typed), c.dos) << c.typed;
    }
    EXPECT_EQ(dos_reach_current_directory(), 0) << c.typed;
    EXPECT_EQ(dos_get_drive(), c.drive) << c.typed;
    char cwd[dos_directory_size];
    EXPECT_EQ(dos_get_cwd(c.drive, cwd, sizeof cwd), 0) << c.typed;
    EXPECT_STREQ(cwd, c.directory) << c.typed;
    EXPECT_EQ(dos_get_cwd(3, cwd, sizeof cwd), 0) << c.typed;  // D: is back at a directory DOS names
  }
}

// With C: the only drive, a name in the current directory stays as typed while DOS can
// name that directory (C:\TMP\DOS_TE~1 and up to five names of eight below it); one
// level deeper the directory gets a drive of its own.
TEST_F(DosArguments, CurrentDirectoryOnDriveCAlone) {
  std::string dir = ".";
  for (int depth = 0; depth <= 6; ++depth) {
    if (depth > 0) {
      dir += "/deepdir" + std::string(1, char('a' + depth));
      make_dir(dir);
    }
    write_file(dir + "/x.arc");
    unsetenv("TOVEL_DRIVES");
    ASSERT_EQ(chdir(host(dir).c_str()), 0);
    dos_start_plain();
    EXPECT_EQ(argument("x.arc"), depth <= 5 ? "=" : "D:\\X.ARC") << depth;
    EXPECT_EQ(dos_reach_current_directory(), 0) << depth;
    EXPECT_EQ(dos_get_drive(), depth <= 5 ? 2 : 3) << depth;
  }
}

}  // namespace
