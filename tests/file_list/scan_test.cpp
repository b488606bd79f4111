// The directory scan: files of the pattern, then the subdirectories, within the
// table's capacity, sorted when the configuration says Y; and the order of entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file_list/scan.h"
#include "platform/dos.h"
#include "shell/shell_state.h"
#include "tests/support/shell_machine.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;

// Runs scan_directory on a small host directory and checks the records it leaves in
// shell.file_table, along with dir_entry_count. A test fills the directory, sets sort_flag, scans,
// then reads the names back up to the first empty record. Mode 1 lists files and subdirectories,
// mode 2 files alone. The last test calls compare_dir_entries directly, without a scan.
class DirectoryScan : public ShellMachine {
 protected:
  // Ten archives (one host name too long for 8.3), other files, three subdirectories
  // and hidden entries that must never show.
  void make_directory() {
    // Mixed case and scrambled order, so a sorted, upper-case result cannot come from the way the
    // files were created.
    for (const char* name : {"j.arc", "B.ARC", "a.arc", "I.ARC", "c.arc", "H.ARC", "D.ARC",
                             "e.arc", "F.ARC", "longarchivename.arc"})
      write_file(name, "x");
    write_file("readme.txt", "x");
    write_file(".hidden.arc", "x");
    for (const char* name : {"sub", "A_B", "AZ", ".git"}) fs::create_directories(host_dir / name);
  }
  // The names in the table up to the first empty one.
  std::vector<std::string> names(int capacity = 500) {
    std::vector<std::string> out;
    // The capacity bound keeps the loop inside the scanned part when no empty record ends it.
    for (int k = 0; k < capacity && shell.file_table[k].name[0] != '\0'; ++k)
      out.push_back(shell.file_table[k].name);
    return out;
  }
  void scan(const std::string& pattern, int16_t mode, int16_t capacity = 500) {
    scan_directory(shell.file_table, capacity, (dos_dir + "\\" + pattern).c_str(), mode);
  }
};

TEST_F(DirectoryScan, SortedSubdirectoriesFirstThenFilesByName) {
  make_directory();
  copy_text(shell.config.sort_flag, "Y");
  scan("*.ARC", 1);
  // AZ comes before A_B because Z (0x5A) is below the underscore (0x5F); folding to lower case
  // would turn the two round.
  std::vector<std::string> expected = {"<..>", "<AZ>", "<A_B>", "<SUB>", "A.ARC", "B.ARC",
                                       "C.ARC", "D.ARC", "E.ARC", "F.ARC", "H.ARC", "I.ARC",
                                       "J.ARC", "LONGAR~1.ARC"};
  EXPECT_EQ(expected, names());
  EXPECT_EQ(14, dir_entry_count);
  for (int k = 0; k < 14; ++k) {
    EXPECT_EQ(0, shell.file_table[k].tagged);
    EXPECT_EQ(0, shell.file_table[k].chosen);
  }
}

TEST_F(DirectoryScan, UnsortedKeepsTheDirectoryOrderFilesFirst) {
  make_directory();
  // An empty flag must act like N: only Y sorts.
  for (const char* flag : {"N", ""}) {
    copy_text(shell.config.sort_flag, flag);
    scan("*.ARC", 1);
    std::vector<std::string> found = names();
    // Fatal on a mismatch, since the fixed offsets 10 and 11 below need all 14 entries: ten files,
    // the parent and three subdirectories.
    ASSERT_EQ(14u, found.size()) << flag;
    // The files as the directory search gives them, then "..", then the others.
    DosFind find;
    std::vector<std::string> listed;
    // The host decides the order of the files, so the expected list comes from the same kind of
    // search instead of being written out.
    for (int status = dos_find_first((dos_dir + "\\*.ARC").c_str(), DOS_ATTR_ARCHIVE, &find);
         status == 0; status = dos_find_next(&find))
      listed.push_back(find.name);
    EXPECT_EQ(listed, std::vector<std::string>(found.begin(), found.begin() + 10));
    EXPECT_EQ("<..>", found[10]);
    std::vector<std::string> rest(found.begin() + 11, found.end());
    // The order of the subdirectories is the host's too, so only their set is checked.
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ((std::vector<std::string>{"<AZ>", "<A_B>", "<SUB>"}), rest);
  }
}

TEST_F(DirectoryScan, CapacityLeavesTheLastRecordEmptyAndFilesComeFirst) {
  make_directory();
  copy_text(shell.config.sort_flag, "Y");
  // Old names in six records show how far the scan writes: with capacity 5, records 0 to 3 hold
  // entries, 4 becomes the empty end and 5 keeps OLD.
  for (int k = 0; k < 6; ++k) copy_text(shell.file_table[k].name, "OLD");
  scan("*.ARC", 1, 5);
  std::vector<std::string> found = names(5);
  EXPECT_EQ(4u, found.size());
  EXPECT_EQ(4, dir_entry_count);
  // Sorting would put subdirectories in front, so their absence shows that files took the four
  // places first.
  for (const std::string& name : found) EXPECT_NE('<', name[0]) << name;
  EXPECT_EQ('\0', shell.file_table[4].name[0]);
  EXPECT_STREQ("OLD", shell.file_table[5].name);  // past the capacity: untouched
}

TEST_F(DirectoryScan, ModeTwoListsFilesOnly) {
  make_directory();
  copy_text(shell.config.sort_flag, "Y");
  scan("*.*", 2);
  std::vector<std::string> expected = {"A.ARC", "B.ARC", "C.ARC", "D.ARC", "E.ARC", "F.ARC",
                                       "H.ARC", "I.ARC", "J.ARC", "LONGAR~1.ARC", "README.TXT"};
  EXPECT_EQ(expected, names());
}

TEST_F(DirectoryScan, EveryPatternListsEverySubdirectoryButNoneInTheRoot) {
  make_directory();
  copy_text(shell.config.sort_flag, "Y");
  // No file matches, yet the subdirectories appear: the pattern selects files only.
  scan("NOTHING.*", 1);
  EXPECT_EQ((std::vector<std::string>{"<..>", "<AZ>", "<A_B>", "<SUB>"}), names());

  // The test directory as the root of drive D: no "<..>".
  setenv("TOVEL_DRIVES", ("D=" + host_dir.string()).c_str(), 1);
  // The drives are set up at this start, so D: still works once the variable is unset; the second
  // start then runs without it.
  dos_start_plain();
  unsetenv("TOVEL_DRIVES");
  scan_directory(shell.file_table, 500, "D:\\*.TXT", 1);
  dos_start_plain();
  EXPECT_EQ((std::vector<std::string>{"<AZ>", "<A_B>", "<SUB>", "README.TXT"}), names());
}

TEST_F(DirectoryScan, NothingFoundGivesAnEmptyTable) {
  scan_directory(shell.file_table, 500, "C:\\NO\\SUCH\\DIR\\*.ARC", 1);
  EXPECT_EQ(0, dir_entry_count);
  EXPECT_EQ('\0', shell.file_table[0].name[0]);
}

TEST_F(DirectoryScan, CompareFoldsCaseAndPutsSubdirectoriesFirst) {
  struct Case {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"<..>", "<AB>", -1}, {"<ZZ>", "AAA.ARC", -1}, {"AAA.ARC", "<ZZ>", 1},
      {"<AZ>", "<A_B>", -1}, {"abc.arc", "ABC.ARC", 0}, {"abd", "ABC", 1},
      {"AB", "ABC", -1},    {"_X", "ZZ", 1},
  };
  for (const Case& c : cases) {
    DirEntry a{}, b{};
    copy_text(a.name, c.a);
    copy_text(b.name, c.b);
    int result = compare_dir_entries(&a, &b);
    // Reduces the result to -1, 0 or 1, as only its sign matters: 5 gives 1 - 0 = 1.
    EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << c.a << " " << c.b;
  }
}

}  // namespace
