// command: DOS command lines with pipes and redirections, the prompt, the shell.
#include "tests/companions_tools/tool_run.h"

#include "platform/dos.h"

namespace {

const std::string command_program = std::string(TOVEL_DOSBIN) + "/command";

// Fake programs in bin/ on PATH: "first" writes its CMDLINE and arguments; "second"
// copies its input after its CMDLINE; "fail" exits with 5.
class CommandTool : public ToolTest {
 protected:
  std::vector<std::string> env;
  void SetUp() override {
    ToolTest::SetUp();
    mkdir(path("bin").c_str(), 0755);
    write_file("bin/first", "#!/bin/sh\nprintf '%s\\n' \"$CMDLINE\"\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\necho\n",
               0755);
    write_file("bin/second", "#!/bin/sh\nprintf '%s\\n' \"$CMDLINE\"\ncat\n", 0755);
    write_file("bin/fail", "#!/bin/sh\nexit 5\n", 0755);
    env = {"TOVEL_DRIVES=D=" + dir, "PATH=" + path("bin") + ":/usr/bin:/bin"};
  }
  // command /C line, as dos_exec starts it (CMDLINE holds the line exactly).
  ToolRun line(const std::string& text, const std::string& input = "") {
    std::vector<std::string> e = env;
    e.push_back("CMDLINE=COMMAND.COM /C " + text);
    std::vector<std::string> args = {"/C"};
    std::istringstream words(text);
    for (std::string w; words >> w;) args.push_back(w);
    return run_tool(command_program, args, e, input, dir);
  }
};

TEST_F(CommandTool, PipesKeepEachTailExactly) {
  ToolRun run = line("FIRST.EXE -c  D:\\X.ARC README.DOC  | second /s");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "second /s\nFIRST.EXE -c  D:\\X.ARC README.DOC\n[-c][D:\\X.ARC][README.DOC]\n");
}

TEST_F(CommandTool, Redirections) {
  write_file("In.Txt", "input text\n");
  EXPECT_EQ(line("second < in.txt > Out.Txt").status, 0);
  EXPECT_EQ(read_file("Out.Txt"), "second \ninput text\n");  // CMDLINE: name, blank, empty tail
  EXPECT_EQ(line("first one >>OUT.TXT").status, 0);
  EXPECT_EQ(read_file("Out.Txt"), "second \ninput text\nfirst one\n[one]\n");
  ToolRun run = line("second < missing.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "File not found\n");
  EXPECT_EQ(line("first >").status, 1);
  run = line("first > nul");
  EXPECT_EQ(run.out, "");
  struct stat st;
  EXPECT_NE(stat(path("nul").c_str(), &st), 0);
}

// A password in the line is not left in the interpreter's process entry while the
// line runs ("peek" shows its parent's command line and CMDLINE).
TEST_F(CommandTool, LineIsNotLeftInTheProcessList) {
  write_file("bin/peek",
             "#!/bin/sh\ntr '\\0' ' ' < /proc/$PPID/cmdline\necho\ntr '\\0' '\\n' < /proc/$PPID/environ | grep '^CMDLINE='\n",
             0755);
  ToolRun run = line("PEEK.EXE -egSecret D:\\X.ARC");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("Secret"), std::string::npos) << run.out;
}

TEST_F(CommandTool, StatusAndUnknownPrograms) {
  EXPECT_EQ(line("fail").status, 5);
  EXPECT_EQ(line("first | fail").status, 5);
  ToolRun run = line("nosuch arg");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Bad command or file name\n");
  EXPECT_EQ(line("first || second").status, 1);
}

// A program's tail that DOS cannot pass is said to be too long, not unknown.
TEST_F(CommandTool, TooLongTailIsSaidToBeTooLong) {
  EXPECT_EQ(line("first " + std::string(126, 'x')).status, 0);
  ToolRun run = line("first " + std::string(127, 'x') + " | second");
  EXPECT_EQ(run.status, 0);  // the pipe's last program ran
  EXPECT_EQ(run.err, "Command line too long (more than 126 characters after first)\n");
}

TEST_F(CommandTool, NoHostShellSeesTheLine) {
  ToolRun run = line("first $(touch made) ; touch made2 `touch made3`");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "first $(touch made) ; touch made2 `touch made3`\n[$(touch][made)][;][touch][made2][`touch][made3`]\n");
  struct stat st;
  for (const char* name : {"made", "made2", "made3"}) EXPECT_NE(stat(path(name).c_str(), &st), 0) << name;
}

TEST_F(CommandTool, ArgumentsWithoutCmdline) {
  // Started from a host shell: the arguments, joined by blanks, are the line.
  ToolRun run = run_tool(command_program, {"/c", "first", "a", "b"}, env, "", dir);
  EXPECT_EQ(run.out, "first a b\n[a][b]\n");
}

TEST_F(CommandTool, WordsOfTheLineAreHostPathsFromAHostShell) {
  write_file("Long Name.txt", "x");
  mkdir(path("Sub Dir").c_str(), 0755);
  write_file("Sub Dir/x.txt", "x");
  // Paths in DOS form on the line; switches, bare words and names that do not exist as
  // typed. The host program started gets the files' host paths again.
  ToolRun run = run_tool(command_program, {"/c", "first", "Long Name.txt", "./Sub Dir/x.txt", "/s", "-a", "plain", "Sub Dir/*.txt"},
                         env, "", dir);
  EXPECT_EQ(run.out, "first D:\\LONGNA~1.TXT D:\\SUBDIR~1\\X.TXT /s -a plain D:\\SUBDIR~1\\*.txt\n"
                     "[" + path("Long Name.txt") + "][" + path("Sub Dir/x.txt") + "][/s][-a][plain][D:\\SUBDIR~1\\*.txt]\n");
}

TEST_F(CommandTool, PromptFollowsPrompt) {
  mkdir(path("arcs").c_str(), 0755);
  std::vector<std::string> e = env;
  e.push_back("PROMPT=ENTER 'EXIT' TO RETURN TO TOVEL$_$P$G");
  ToolRun run = run_tool(command_program, {"/PROMPT"}, e, "", path("arcs"));
  EXPECT_EQ(run.out, "ENTER 'EXIT' TO RETURN TO TOVEL\nD:\\\\ARCS>");
  e.back() = "PROMPT=$N$Q$L$B$$ab$H$X";
  EXPECT_EQ(run_tool(command_program, {"/PROMPT"}, e, "", path("arcs")).out, "D=<|$a");
}

TEST_F(CommandTool, InteractiveShellShowsThePromptAndExits) {
  std::vector<std::string> e = env;
  e.push_back("PROMPT=TYPE EXIT$_$P$G");
  // EXIT in any case, as DOS takes it, and nothing said on the way out.
  for (const char* exit_line : {"exit 3", "EXIT 3", "Exit 3"}) {
    ToolRun run = run_tool(command_program, {}, e, std::string("echo marker\n") + exit_line + "\n", dir);
    EXPECT_EQ(run.status, 3) << exit_line << "\n" << run.err;
    EXPECT_NE(run.out.find("marker"), std::string::npos);
    EXPECT_NE(run.err.find("TYPE EXIT\nD:\\>"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("exit\n"), std::string::npos) << run.err;
  }
}

}  // namespace
