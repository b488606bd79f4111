// F10 end to end: the DOS shell's prompt, DIR, CD into a long-named directory, TYPE
// (a DOS text shown as DOS showed it, never working the terminal), a DOS program the
// host cannot run, and EXIT, typed into the interpreter tovel starts, as a user would.
#include <gtest/gtest.h>

#include "tests/e2e_shell/shell_e2e.h"

namespace {

class DosShellE2e : public ShellE2e {};

TEST_F(DosShellE2e, DirCdTypeAndExitAtTheF10Prompt) {
  make_archive("T.ARC", {{"ONE.TXT", "one\n"}});
  write_file("Müller.txt", "");
  write_file("DOSHI.COM", std::string("\xB4\x09\xCD\x21", 4));
  // A DOS text: code page 437 glyphs, and a sequence that would clear the screen.
  write_file("a long directory name/inside notes.txt", "the notes inside\r\n\xC9\xCD\xBB\x1b[2J\r\n");
  E2eRun result = run({"t.arc"},
                      "<dump before><F10><child><wait " + dos_dir + "<gt>>DIR<Enter><wait bytes free>"
                      "CD a long directory name<Enter><wait ALONGD~1<gt>>TYPE INSIDE~1.TXT<Enter>"
                      "<wait the notes inside>..\\DOSHI<Enter><wait cannot run it><dump shell>EXIT<Enter></child>"
                      "<dump after><Esc>");
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_EQ(4u, result.dumps.size()) << result.output;
  const E2eScreen& shell = result.dumps[1];
  std::string prompt = "ENTER 'EXIT' TO RETURN TO TOVEL";
  EXPECT_EQ(prompt, shell.text(0, 0, int(prompt.size()))) << shell.to_string();
  EXPECT_EQ(dos_dir + ">DIR", shell.text(1, 0, int(dos_dir.size()) + 4)) << shell.to_string();
  EXPECT_TRUE(shell.contains("ALONGD~1     <DIR>")) << shell.to_string();
  EXPECT_TRUE(shell.contains("T        ARC ")) << shell.to_string();
  EXPECT_TRUE(shell.contains("MüLLER   TXT         0 ")) << shell.to_string();  // code page 437 0x81
  EXPECT_TRUE(shell.contains(" File(s) ")) << shell.to_string();
  EXPECT_TRUE(shell.contains(dos_dir + "\\ALONGD~1>TYPE INSIDE~1.TXT")) << shell.to_string();
  EXPECT_TRUE(shell.contains("the notes inside")) << shell.to_string();
  EXPECT_TRUE(shell.contains("╔═╗")) << shell.to_string();
  EXPECT_TRUE(shell.contains("ALONGD~1>..\\DOSHI")) << shell.to_string();
  EXPECT_TRUE(shell.contains("DOSHI.COM is a DOS program; this system cannot run it")) << shell.to_string();
  EXPECT_FALSE(shell.contains("command not found")) << shell.to_string();
  for (int row = 0; row < 25; ++row) EXPECT_EQ(result.dumps[0].row(row), result.dumps[2].row(row)) << row;
}

}  // namespace
