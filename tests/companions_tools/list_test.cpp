// list: a file or standard input through the pager, as DOS text, UTF-8 text or a
// hexadecimal dump; its own page view when there is no pager.
#include "tests/companions_tools/tool_run.h"

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace {

const std::string list_program = std::string(TOVEL_DOSBIN) + "/list";
const std::string utf8 = "LC_ALL=C.UTF-8";
// Code page 437 bytes with CR LF line ends; the junk after the end mark 1A must never turn up in
// what is shown.
const std::string frame = "\xC9\xCD\xCD\xBB\r\n\xBA Hi\xBA\r\n\xC8\xCD\xCD\xBC\r\n\x1A junk";

using ListTool = ToolTest;

// The DOS name has to be worked out from the host name: the blank is dropped, README is the first
// six letters, ~1 follows, and Text is cut to TEX.
TEST_F(ListTool, ShowsAFileByItsDosNameThroughThePager) {
  write_file("Read Me.Text", "first line\nsecond line\n");
  // The numbers that cat -n puts before the lines prove that the text went through the pager and
  // was not written straight out.
  std::vector<std::string> env = {"TOVEL_DRIVES=D=" + dir, "PAGER=cat -n", utf8};
  ToolRun run = run_tool(list_program, {"D:\\README~1.TEX"}, env, "", dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "     1\tfirst line\n     2\tsecond line\n");
  // A host path works as well.
  run = run_tool(list_program, {path("Read Me.Text")}, {"PAGER=cat", utf8}, "", "");
  EXPECT_EQ(run.out, "first line\nsecond line\n");
}

TEST_F(ListTool, ShowsStandardInputWithS) {
  ToolRun run = run_tool(list_program, {"/s"}, {"PAGER=cat", utf8}, "piped text\n", dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "piped text\n");
}

TEST_F(ListTool, DosTextFromAFileAndFromStandardInput) {
  write_file("BOX.TXT", frame);
  std::vector<std::string> env = {"TOVEL_DRIVES=D=" + dir, "PAGER=cat", utf8};
  const std::string shown = "╔══╗\n║ Hi║\n╚══╝\n";
  EXPECT_EQ(run_tool(list_program, {"D:\\BOX.TXT"}, env, "", dir).out, shown);
  // The same bytes must look the same from a file and from standard input, end mark included.
  EXPECT_EQ(run_tool(list_program, {"/S"}, env, frame, dir).out, shown);
  // Without UTF-8 in the locale: the locale's own characters, '?' for what it lacks.
  env.back() = "LC_ALL=C";
  EXPECT_EQ(run_tool(list_program, {"/s"}, env, "Caf\x82 \xC9\r\n", dir).out, "Caf? ?\n");
}

TEST_F(ListTool, SwitchesForceAReading) {
  std::vector<std::string> env = {"PAGER=cat", utf8};
  // Left to itself, pure ASCII is passed on untouched. With /D the tab after column 1 is filled up
  // to column 8 with seven blanks and CR LF becomes LF. With /u the byte C9, which no continuation
  // byte follows, becomes U+FFFD.
  EXPECT_EQ(run_tool(list_program, {"/s"}, env, "a\tb\r\n", dir).out, "a\tb\r\n");
  EXPECT_EQ(run_tool(list_program, {"/D", "/s"}, env, "a\tb\r\n", dir).out, "a       b\n");
  EXPECT_EQ(run_tool(list_program, {"/s", "/u"}, env, "\xC9x\r\n", dir).out, "\uFFFDx\r\n");
  ToolRun run = run_tool(list_program, {"/?"}, env, "", dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("/D"), std::string::npos);
  EXPECT_NE(run.out.find("/U"), std::string::npos);
  EXPECT_EQ(run_tool(list_program, {"--help"}, env, "", dir).out, run.out);
  // In turn: nothing to show, a switch without a source, two sources, two files. Each must exit
  // with 1 and put the text of /? on the error stream. The first element spells out its type
  // because the others are bare braces from which none can be deduced.
  for (std::vector<std::string> wrong : {std::vector<std::string>{}, {"/d"}, {"/s", "A.TXT"}, {"A.TXT", "B.TXT"}}) {
    ToolRun bad = run_tool(list_program, wrong, env, "", dir);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, run.out);
  }
}

TEST_F(ListTool, BinaryFilesShowInHexadecimal) {
  // The length is given because a plain literal would end at its first NUL.
  write_file("GAME.EXE", std::string("MZ\x90\0\x03\0\0\0", 8));
  ToolRun run = run_tool(list_program, {"GAME.EXE"}, {"PAGER=cat", utf8}, "", dir);
  EXPECT_EQ(run.out,
            "GAME.EXE is a binary file (8 bytes), shown in hexadecimal.\n\n"
            "00000000  4D 5A 90 00 03 00 00 00                           MZ......\n");
}

TEST_F(ListTool, LessTakesColourRawBeforeTheUsersOptions) {
  // Stands in for less: it prints the LESS variable it was given, then passes its input on. It
  // needs mode 0755 to be started.
  write_file("pager", "#!/bin/sh\necho \"LESS=$LESS\"\ncat\n", 0755);
  std::vector<std::string> env = {"PAGER=" + path("pager"), utf8};
  EXPECT_EQ(run_tool(list_program, {"/s"}, env, "x\n", dir).out, "LESS=-R\nx\n");
  env.push_back("LESS=-i -x4");
  // The user's options stay behind -R. The colour comes out rewritten as a full state, 0;31, and
  // is reset before the line ends.
  EXPECT_EQ(run_tool(list_program, {"/s"}, env, "\x1B[31mred\n", dir).out, "LESS=-R -i -x4\n\x1B[0;31mred\x1B[0m\n");
}

TEST_F(ListTool, MissingFilesAndPagers) {
  ToolRun run = run_tool(list_program, {"NOSUCH.TXT"}, {"PAGER=cat"}, "", dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("NOSUCH.TXT"), std::string::npos);
  // Without a pager that starts and without a terminal, the text is still shown.
  run = run_tool(list_program, {"/S"}, {"PAGER=/nonexistent/pager", utf8}, "still seen \xDB\r\n", dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "still seen █\n");
}

// Reads the terminal's output until it holds the text (5 s at the most).
bool read_until(int master, std::string* seen, const std::string& text) {
  // Returns at once when the text is already in seen. Only rounds without output use up their 10
  // ms, and 500 of them make the 5 s.
  for (int round = 0; round < 500 && seen->find(text) == std::string::npos; ++round) {
    struct pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, 10) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    // On Linux, reading the master fails once the program has closed its side; the search below
    // still looks at what came before.
    if (n <= 0) break;
    seen->append(buffer, size_t(n));
  }
  return seen->find(text) != std::string::npos;
}

// No pager on the host: list's own view, a terminal of 10 rows, pages of 9 lines.
TEST_F(ListTool, OwnPageViewWithoutAPager) {
  std::string text;
  // The blank and bar after each number end it, so a search for one line cannot match a longer
  // number.
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + " \xB3\r\n";
  write_file("LONG.TXT", text);
  struct winsize size = {};
  size.ws_row = 10;
  size.ws_col = 80;
  int master;
  // The child gets the new terminal as its three standard streams, with the size set above.
  // Through the pipes of run_tool it would see no terminal and the page view could not be tested.
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Set after the fork, so the environment of the test process itself stays as it was.
    setenv("PAGER", "/nonexistent/pager", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(list_program.c_str(), list_program.c_str(), "LONG.TXT", nullptr);
    _exit(127);
  }
  std::string seen;
  EXPECT_TRUE(read_until(master, &seen, "Space: next page"));
  EXPECT_NE(seen.find("line 9 │"), std::string::npos);
  EXPECT_EQ(seen.find("line 10 "), std::string::npos);
  // Cleared before each key, so that the next searches see only what that key brought up.
  seen.clear();
  ASSERT_EQ(write(master, " ", 1), 1);
  EXPECT_TRUE(read_until(master, &seen, "line 18 │"));
  EXPECT_EQ(seen.find("line 9 "), std::string::npos);
  seen.clear();
  ASSERT_EQ(write(master, "b", 1), 1);
  EXPECT_TRUE(read_until(master, &seen, "line 9 │"));
  seen.clear();
  ASSERT_EQ(write(master, "   ", 3), 3);  // on to the last page: lines 22 to 30
  EXPECT_TRUE(read_until(master, &seen, "(END)"));
  EXPECT_NE(seen.find("line 22 │"), std::string::npos);
  ASSERT_EQ(write(master, "q", 1), 1);
  // Takes in the output up to the sequence that leaves the alternate screen, so the program is not
  // stuck writing when it is waited for.
  read_until(master, &seen, "\x1B[?1049l");
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Closed only after the program has ended, because closing the master hangs up its terminal.
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
