// How an archive specification is completed before it is opened or listed.
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "shell/shell_state.h"
#include "tests/shell/dos_fixture.h"
#include "text/text.h"

namespace {

class ShellSelection : public DosDirectory {
 protected:
  // The default parts of "*.ARC", or of no specification at all.
  void defaults(const char* name, const char* ext) {
    copy_text(shell.default_name, name);
    copy_text(shell.default_ext, ext);
  }
  std::string resolved(const std::string& spec) {
    copy_text(shell.archive_spec, spec.c_str());
    resolve_archive_spec();
    return shell.archive_spec;
  }
};

TEST_F(ShellSelection, SpecificationsCompleted) {
  write_file("ARCS.ARC", "\x1a");
  write_file("ARCS/X.ARC", "\x1a");
  write_file("SUB/Y.ARC", "\x1a");
  std::string here = dos_dir + "\\";
  defaults("*", "ARC");
  // A name without a dot that exists with the default extension is that file.
  EXPECT_EQ(here + "ARCS.ARC", resolved("ARCS"));
  EXPECT_EQ(here + "ARCS.ARC", resolved("arcs"));
  // A path to a directory without that file becomes the directory with the pattern.
  EXPECT_EQ(dos_dir + "\\SUB\\*.ARC", resolved(dos_dir + "\\SUB"));
  // A drive alone: its current directory with the default name and extension.
  std::string drive = dos_dir.substr(0, 2);
  EXPECT_EQ(here + "*.ARC", resolved(drive));
  EXPECT_EQ(here + "A*.ARC", resolved("a*"));
  EXPECT_EQ(here + "FILE.TXT", resolved("file.txt"));
}

TEST_F(ShellSelection, NoArgumentAndNoConfiguration) {
  defaults("*", "arc");  // the default parts stay in lower case
  EXPECT_EQ(dos_dir + "\\*.arc", resolved(""));
}

TEST_F(ShellSelection, FileExistsSeesNormalFilesOnly) {
  write_file("A.ARC", "");
  write_file("DIR.ARC/B", "");
  EXPECT_TRUE(file_exists("A.ARC"));
  EXPECT_TRUE(file_exists("*.ARC"));
  EXPECT_FALSE(file_exists("DIR.ARC"));
  EXPECT_FALSE(file_exists("NONE.ARC"));
}

}  // namespace
