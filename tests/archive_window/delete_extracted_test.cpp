// Deleting the extracted copies: one report line per listed member, a second line for
// each that could not be deleted (missing, read-only, not a plain name), files outside
// the destination never touched, the screen cleared for the report and put back.
#include "archive_window/delete_extracted.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/archive_window/screen_at_key.h"
#include "tests/support/shell_machine.h"

namespace {

namespace fs = std::filesystem;

class DeleteExtracted : public ShellMachine {
 protected:
  // The report delete_extracted wrote (DOS console output, here standard output).
  std::string report(const std::string& keys = "x") {
    testing::internal::CaptureStdout();
    screens = screens_at_keys(host_dir / "dump", keys, [] { delete_extracted(); });
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  std::vector<DumpedScreen> screens;
};

TEST_F(DeleteExtracted, ReportsEachMemberAndTheOnesNotDeleted) {
  write_file("TMP/A.DOC", "extracted");
  write_file("B.EXE", "not in the destination");
  copy_text(shell.extract_dir, (dos_dir + "\\TMP\\").c_str());
  add_entry("A.DOC");
  add_entry("B.EXE").tag = 0xFFFF;
  std::string tmp = dos_dir + "\\TMP\\";
  EXPECT_EQ("Deleting " + tmp + "A.DOC\r\n" +
                "Deleting " + tmp + "B.EXE\r\n" +
                " Delete was unsuccessful\r\n"
                "Press any key to continue\r\n",
            report());
  EXPECT_FALSE(fs::exists(host_dir / "TMP" / "A.DOC"));
  EXPECT_TRUE(fs::exists(host_dir / "B.EXE"));  // only the destination is looked in
}

TEST_F(DeleteExtracted, CurrentDirectoryReadOnlyCopiesAndNamesWithADirectory) {
  write_file("A.TXT", "x");
  write_file("RO.TXT", "x");
  fs::permissions(host_dir / "RO.TXT", fs::perms::owner_read);
  write_file("SUB/X.TXT", "x");
  for (const char* name : {"A.TXT", "RO.TXT", "SUB\\X.TXT", "C:X.TXT", "SUB/X.TXT", "GONE.TXT"}) add_entry(name);
  EXPECT_EQ("Deleting A.TXT\r\n"
            "Deleting RO.TXT\r\n Delete was unsuccessful\r\n"
            "Deleting SUB\\X.TXT\r\n Delete was unsuccessful\r\n"
            "Deleting C:X.TXT\r\n Delete was unsuccessful\r\n"
            "Deleting SUB/X.TXT\r\n Delete was unsuccessful\r\n"
            "Deleting GONE.TXT\r\n Delete was unsuccessful\r\n"
            "Press any key to continue\r\n",
            report());
  EXPECT_FALSE(fs::exists(host_dir / "A.TXT"));
  EXPECT_TRUE(fs::exists(host_dir / "RO.TXT"));
  EXPECT_TRUE(fs::exists(host_dir / "SUB" / "X.TXT"));
}

TEST_F(DeleteExtracted, PlainScreenForTheReportThenTheWindowBack) {
  add_entry("A.TXT");
  put_text(4, 2, 0x1F, "the archive window");
  std::vector<uint8_t> before(cell(0, 0), cell(0, 0) + shell.screen_bytes);
  report("<dump>xy");
  ASSERT_EQ(1u, screens.size());
  EXPECT_EQ("", screens[0].row(4));
  EXPECT_EQ(shell.colour_words[role_command_screen], screens[0].attr(4, 2));
  EXPECT_EQ(before, std::vector<uint8_t>(cell(0, 0), cell(0, 0) + shell.screen_bytes));
  uint16_t next = 0;
  set_front_kind(FrontKind::headless);  // one key taken: y is still to come
  EXPECT_EQ(1, bios_peek_key(&next));
  set_front_kind(FrontKind::none);
  EXPECT_EQ('y', next & 0xFF);
}

}  // namespace
