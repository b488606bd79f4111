// command: DOS command lines with pipes and redirections, the prompt, the shell.
#include "tests/companions_tools/tool_run.h"

#include <utime.h>

#include <algorithm>
#include <ctime>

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

// A DOS program image, which the host cannot run, is said to be one, by the name of its
// file; a file the host may not execute is refused.
TEST_F(CommandTool, DosProgramsAreSaidToBeSo) {
  write_file("DOSHI.COM", std::string("\xB4\x09\xCD\x21", 4), 0755);
  write_file("GAME.EXE", std::string("MZ\x90\x00", 4), 0644);
  write_file("TOOL.COM", "#!/bin/sh\necho planted\n", 0644);
  const struct { const char* line; const char* err; } cases[] = {
      {"doshi", "DOSHI.COM is a DOS program; this system cannot run it\n"},
      {"DOSHI.COM /x", "DOSHI.COM is a DOS program; this system cannot run it\n"},
      {"game", "GAME.EXE is a DOS program; this system cannot run it\n"},
      {"tool", "Access denied\n"},
  };
  for (const auto& c : cases) {
    ToolRun run = line(c.line);
    EXPECT_EQ(run.status, 1) << c.line;
    EXPECT_EQ(run.err, c.err) << c.line;
    EXPECT_EQ(run.out, "") << c.line;
  }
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
  EXPECT_EQ(run.out, "ENTER 'EXIT' TO RETURN TO TOVEL\nD:\\ARCS>");
  e.back() = "PROMPT=$N$Q$L$B$$ab$H$X";
  EXPECT_EQ(run_tool(command_program, {"/PROMPT"}, e, "", path("arcs")).out, "D=<|$a");
}

// Without an argument: the prompt, each line read, until EXIT or the end of the input.
TEST_F(CommandTool, InteractiveLinesUntilExit) {
  std::vector<std::string> e = env;
  e.push_back("PROMPT=TYPE EXIT$_$P$G");
  for (const char* exit_line : {"exit 3", "EXIT 3", "Exit 3"}) {
    ToolRun run = run_tool(command_program, {}, e, std::string("echo marker\n") + exit_line + "\necho after\n", dir);
    EXPECT_EQ(run.status, 3) << exit_line << "\n" << run.err;
    EXPECT_EQ(run.out, "TYPE EXIT\nD:\\>echo marker\nmarker\nTYPE EXIT\nD:\\>" + std::string(exit_line) + "\n");
  }
  // With ECHO OFF neither the prompt nor the line read is shown.
  EXPECT_EQ(run_tool(command_program, {}, e, "echo off\necho quiet\necho on\n", dir).out,
            "TYPE EXIT\nD:\\>echo off\nquiet\nTYPE EXIT\nD:\\>");
  ToolRun run = run_tool(command_program, {}, e, "cd sub\nmd sub\ncd sub\ncd\n", dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "Invalid directory\n");
  EXPECT_NE(run.out.find("D:\\SUB>cd\nD:\\SUB\nTYPE EXIT\nD:\\SUB>"), std::string::npos) << run.out;
}

// The internal commands, each case's lines run as a batch file with ECHO OFF in a
// directory holding A.TXT, B.TXT, SUB\ and "long directory\inside.txt". Expected
// output and files: exact, or "~" and a part of it; "<none>" for a file that must not
// exist, "<dir>" for a directory.
struct InternalCase {
  const char* lines;
  const char* out;
  const char* err;
  std::vector<std::pair<const char*, const char*>> files;
};

const InternalCase internal_cases[] = {
    {"TYPE A.TXT", "alpha\n", "", {}},
    {"TYPE NOPE.TXT", "", "File not found\n", {}},
    {"TYPE SUB", "", "Access denied\n", {}},
    {"COPY A.TXT C.TXT", "        1 File(s) copied\n", "", {{"C.TXT", "alpha\n"}}},
    {"COPY A.TXT+B.TXT C.TXT", "        1 File(s) copied\n", "", {{"C.TXT", "alpha\nbeta\n"}}},
    {"COPY A.TXT + B.TXT", "        1 File(s) copied\n", "", {{"A.TXT", "alpha\nbeta\n"}}},
    {"COPY *.TXT SUB", "        2 File(s) copied\n", "", {{"SUB/A.TXT", "alpha\n"}, {"SUB/B.TXT", "beta\n"}}},
    {"COPY *.TXT *.BAK", "        2 File(s) copied\n", "", {{"A.BAK", "alpha\n"}, {"B.BAK", "beta\n"}}},
    {"COPY *.TXT ALL.DOC", "        1 File(s) copied\n", "", {{"ALL.DOC", "alpha\nbeta\n"}}},
    {"COPY A.TXT A.TXT", "        0 File(s) copied\n", "File cannot be copied onto itself\n", {{"A.TXT", "alpha\n"}}},
    {"COPY NOPE.TXT SUB", "        0 File(s) copied\n", "File not found\n", {}},
    {"COPY A.TXT NODIR\\A.TXT\nCOPY A.TXT+B.TXT NODIR\\C.TXT\nCOPY A.TXT Q:", "        0 File(s) copied\n        0 File(s) copied\n        0 File(s) copied\n",
     "Invalid directory\nInvalid directory\nInvalid drive specification\n", {{"NODIR", "<none>"}}},
    {"DEL A.TXT", "", "", {{"A.TXT", "<none>"}, {"B.TXT", "beta\n"}}},
    {"ERASE *.TXT", "", "", {{"A.TXT", "<none>"}, {"B.TXT", "<none>"}}},
    {"DEL NOPE.TXT", "", "File not found\n", {}},
    {"REN A.TXT C.TXT", "", "", {{"A.TXT", "<none>"}, {"C.TXT", "alpha\n"}}},
    {"RENAME *.TXT *.DOC", "", "", {{"A.DOC", "alpha\n"}, {"B.DOC", "beta\n"}, {"A.TXT", "<none>"}}},
    {"REN A.TXT B.TXT", "", "Duplicate file name or file not found\n", {{"A.TXT", "alpha\n"}}},
    {"REN NOPE.TXT C.TXT", "", "Duplicate file name or file not found\n", {}},
    {"MD NEW\nMKDIR NEW\\DEEPER", "", "", {{"NEW/DEEPER", "<dir>"}}},
    {"MD SUB", "", "Unable to create directory\n", {}},
    {"RD SUB\nRMDIR NOPE", "", "Invalid path, not directory,\nor directory not empty\n", {{"SUB", "<none>"}}},
    {"CD SUB\nCD\nCHDIR ..\nCD", "D:\\SUB\nD:\\\n", "", {}},
    {"CD long directory\nCD\nCD \\\nCD \"long directory\"\nTYPE INSIDE.TXT", "D:\\LONGDI~1\ninner\n", "", {}},
    {"TYPE long directory\\inside.txt\nDIR long directory > LIST.TXT", "inner\n", "",
     {{"LIST.TXT", "~INSIDE   TXT         6 "}}},
    {"CD NOPE", "", "Invalid directory\n", {}},
    {"Q:\nCD Q:", "", "Invalid drive specification\nInvalid drive specification\n", {}},
    {"D:\nCD D:", "D:\\\n", "", {}},
    {"ECHO hello  there\nECHO.\nECHO\nECHO ON\nECHO", "hello  there\n\nECHO is off\nD:\\>ECHO\nECHO is on\n", "", {}},
    {"REM nothing at all", "", "", {}},
    {"SET ZZ_TEST=one two\nSET", "~\nZZ_TEST=one two\n", "", {}},
    {"SET zz_test=1\nSET ZZ_TEST=\nECHO %ZZ_TEST%.", ".\n", "", {}},
    {"PATH ;\nPATH\nPATH d:\\bin\nPATH", "No Path\nPATH=D:\\BIN\n", "", {}},
    {"PROMPT $N$G\nECHO ON\nREM", "D>REM\n", "", {}},
    {"VOL", " Volume in drive D has no label\n", "", {}},
    {"VER", "~\nTovel command version ", "", {}},
    {"DATE\nTIME", "~Current date is ", "", {}},
    {"DATE 1-1-80", "~Current date is ", "The date of this system cannot be changed here\n", {}},
    {"NOSUCH", "", "Bad command or file name\n", {}},
    {"DIR /X", "", "Invalid switch\n", {}},
    {"DIR *.TXT/W", "~\nA        TXT   B        TXT", "", {}},
    {"DIR/W/P SUB\nDIR /W/X", "~ Directory of D:\\SUB\n\n.              ..", "Invalid switch\n", {}},
    {"COPY A.TXT SUB/Z\nTYPE SUB/Z", "        1 File(s) copied\nalpha\n", "", {{"SUB/Z", "alpha\n"}}},
    {"DIR Q:", "", "Invalid drive specification\n", {}},
    {"DIR *.TXT > LIST.TXT\nDIR SUB >> LIST.TXT", "", "", {{"LIST.TXT", "~ Directory of D:\\SUB\n"}}},
    {"TYPE A.TXT | second /s", "second /s\nalpha\n", "", {}},
    {"ECHO piped| second > OUT.TXT", "", "", {{"OUT.TXT", "second \npiped\n"}}},
    {"PAUSE < B.TXT", "Press any key to continue . . .\n", "", {}},
    {"TYPE A.TXT > CON\nECHO x >> con:", "alpha\nx\n", "", {{"CON", "<none>"}}},
};

// DIR /P pauses before a line that would not fit on the screen (23 lines of 25),
// never after the listing's last line.
TEST_F(CommandTool, DirPausesOnlyWhenMoreFollows) {
  for (int files : {17, 18}) {  // with the header, . and .. and the total, 23 and 24 lines
    std::string sub = "P" + std::to_string(files);
    mkdir(path(sub).c_str(), 0755);
    for (int i = 0; i < files; ++i) write_file(sub + "/F" + std::to_string(i) + ".TXT", "x");
    std::string out = line("DIR " + sub + " /P", "k").out;
    size_t pause = out.find("Press any key");
    if (files == 17) {
      EXPECT_EQ(pause, std::string::npos) << out;
    } else {
      ASSERT_NE(pause, std::string::npos) << out;
      EXPECT_EQ(std::count(out.begin(), out.begin() + long(pause), '\n'), 23) << out;
      EXPECT_NE(out.find("File(s)", pause), std::string::npos) << out;
    }
  }
}

TEST_F(CommandTool, InternalCommands) {
  for (const InternalCase& c : internal_cases) {
    std::string work = path("case");
    mkdir(work.c_str(), 0755);
    write_file("case/A.TXT", "alpha\n");
    write_file("case/B.TXT", "beta\n");
    mkdir(path("case/SUB").c_str(), 0755);
    mkdir(path("case/long directory").c_str(), 0755);
    write_file("case/long directory/inside.txt", "inner\n");
    write_file("case/T.BAT", std::string("@ECHO OFF\r\n") + c.lines + "\r\n");
    std::vector<std::string> e = {"TOVEL_DRIVES=D=" + work, env[1], "CMDLINE=COMMAND.COM /C T"};
    ToolRun run = run_tool(command_program, {"/C", "T"}, e, "", work);
    std::string out = c.out;
    if (out[0] == '~')
      EXPECT_NE(run.out.find(out.substr(1)), std::string::npos) << c.lines << "\n" << run.out;
    else
      EXPECT_EQ(run.out, out) << c.lines;
    EXPECT_EQ(run.err, c.err) << c.lines;
    for (const auto& [name, content] : c.files) {
      struct stat st;
      bool exists = stat(path(std::string("case/") + name).c_str(), &st) == 0;
      std::string expected = content;
      if (expected == "<none>") {
        EXPECT_FALSE(exists) << c.lines << ": " << name;
      } else if (expected == "<dir>") {
        EXPECT_TRUE(exists && S_ISDIR(st.st_mode)) << c.lines << ": " << name;
      } else {
        std::string text = read_file(std::string("case/") + name);
        if (expected[0] == '~')
          EXPECT_NE(text.find(expected.substr(1)), std::string::npos) << c.lines << ": " << name << "\n" << text;
        else
          EXPECT_EQ(text, expected) << c.lines << ": " << name;
      }
    }
    nftw(work.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
         FTW_DEPTH | FTW_PHYS);
  }
}

// DIR's lines: the volume, the directory, one line per entry (8.3 name, size or
// <DIR>, date, time), the count and the bytes free; /W in five columns.
TEST_F(CommandTool, DirListsEntries) {
  mkdir(path("work").c_str(), 0755);
  write_file("work/readme.txt", "12345");
  write_file("work/a much longer name.text", "");
  mkdir(path("work/Sub").c_str(), 0755);
  struct tm when = {};
  when.tm_year = 126, when.tm_mon = 2, when.tm_mday = 4, when.tm_hour = 13, when.tm_min = 5, when.tm_isdst = -1;
  struct utimbuf times = {mktime(&when), mktime(&when)};
  for (const char* name : {"work/readme.txt", "work/a much longer name.text", "work/Sub"})
    utime(path(name).c_str(), &times);
  ToolRun run = line("DIR WORK");
  EXPECT_EQ(run.status, 0);
  // "." and ".." first, then the host's name order.
  std::string head = " Volume in drive D has no label\n Directory of D:\\WORK\n\n.            <DIR>     ";
  std::string entries = "\nSUB          <DIR>     03-04-26   1:05p\n"
                        "AMUCHL~1 TEX         0 03-04-26   1:05p\n"
                        "README   TXT         5 03-04-26   1:05p\n"
                        "        5 File(s) ";
  EXPECT_EQ(run.out.substr(0, head.size()), head) << run.out;
  EXPECT_NE(run.out.find(entries), std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - 12), " bytes free\n");
  run = line("DIR WORK\\*.TXT /W");
  EXPECT_NE(run.out.find("\nREADME   TXT   \n        1 File(s) "), std::string::npos) << run.out;
  run = line("DIR WORK\\*.DOC");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "File not found\n");
}

TEST_F(CommandTool, DelOfAllFilesAsksFirst) {
  write_file("A.TXT", "a");
  ToolRun run = line("DEL *.*", "x\nn\n");
  EXPECT_EQ(run.out, "All files in directory will be deleted!\nAre you sure (Y/N)?x\nAre you sure (Y/N)?n\n");
  EXPECT_EQ(read_file("A.TXT"), "a");
  line("DEL .", "y\n");
  struct stat st;
  EXPECT_NE(stat(path("A.TXT").c_str(), &st), 0);
  EXPECT_EQ(stat(path("bin/first").c_str(), &st), 0);  // files only, in that directory only
}

// Internal commands and programs in one pipe, each stage's output the next one's input.
TEST_F(CommandTool, PipesJoinInternalCommandsAndPrograms) {
  EXPECT_EQ(line("ECHO one | second | second").out, "second \nsecond \none\n");
  write_file("A.TXT", "alpha\n");
  EXPECT_EQ(line("second < A.TXT | TYPE NOPE.TXT").err, "File not found\n");
  EXPECT_EQ(line("ECHO x | fail").status, 5);
}

// The batch language, each script run as T.BAT with the parameters "a b c".
struct BatchCase {
  const char* script;
  const char* out;
  const char* err;
};

const BatchCase batch_cases[] = {
    {"@ECHO %0 %1 %2 %3 %4.", "T a b c .\n", ""},
    {"@ECHO OFF\nSHIFT\nECHO %0 %1\nSHIFT\nSHIFT\nECHO %0 [%1]", "a b\nc []\n", ""},
    {"ECHO shown\n@ECHO quiet", "D:\\>ECHO shown\nshown\nquiet\n", ""},
    {"@ECHO OFF\nREM ECHO not run\nECHO 100%% sure", "100% sure\n", ""},
    {"@ECHO OFF\nGOTO two\n:one\nECHO one\n:two\nECHO two\nGOTO :END\nECHO not\n:end", "two\n", ""},
    {"@ECHO OFF\nGOTO nowhere\nECHO not", "", "Label not found\n"},
    {"@ECHO OFF\nIF %1==a ECHO is a\nIF NOT %1==b ECHO not b\nIF %2 == b ECHO blanks", "is a\nnot b\nblanks\n", ""},
    {"@ECHO OFF\nIF EXIST T.BAT ECHO there\nIF NOT EXIST NOPE.TXT ECHO missing\nIF EXIST NOPE.TXT ECHO no",
     "there\nmissing\n", ""},
    {"@ECHO OFF\nfail\nIF ERRORLEVEL 5 ECHO five\nIF ERRORLEVEL 6 ECHO six\nIF NOT ERRORLEVEL 6 ECHO below six",
     "five\nbelow six\n", ""},
    {"@ECHO OFF\nIF %1 ECHO x", "", "Syntax error\n"},
    {"@ECHO OFF\nFOR %%X IN (one T*.BAT two) DO ECHO [%%X]", "[one]\n[T.BAT]\n[two]\n", ""},
    {"@ECHO OFF\nFOR %%X IN one DO ECHO x", "", "Syntax error\n"},
    {"@ECHO OFF\nCALL U 1\nECHO back\nU 2\nECHO not", "in U 1\nback\nin U 2\n", ""},
    {"@ECHO OFF\nPAUSE\nECHO after", "Press any key to continue . . .\nafter\n", ""},
    {"@ECHO OFF\nECHO %PATH_NOT_SET%[%ZZ%]", "[set]\n", ""},
    {"@ECHO OFF\nCALL T", "", "Batch files nested too deeply\n"},
    {"@ECHO OFF\nECHO before\nEXIT 7\nECHO not", "before\n", ""},
};

TEST_F(CommandTool, BatchLanguage) {
  write_file("U.BAT", "@ECHO in U %1\r\n");
  env.push_back("ZZ=set");
  for (const BatchCase& c : batch_cases) {
    std::string script = c.script;
    for (size_t at = 0; (at = script.find('\n', at)) != std::string::npos; at += 2) script.insert(at, "\r");
    write_file("T.BAT", script + "\r\n");
    ToolRun run = line("T a b c", "\n");
    EXPECT_EQ(run.out, c.out) << c.script;
    EXPECT_EQ(run.err, c.err) << c.script;
  }
  EXPECT_EQ(line("T").status, 7);  // the last case's EXIT
}

// Batch files are found as programs are: in the current directory, then along PATH,
// after a .COM or .EXE of the same name in the same directory, before a host program.
TEST_F(CommandTool, BatchFilesAreFoundAsPrograms) {
  write_file("bin/HELLO.BAT", "@ECHO hello from the path %1\r\n");
  EXPECT_EQ(line("hello you").out, "hello from the path you\n");
  write_file("HELLO.BAT", "@ECHO hello from here\r\n");
  EXPECT_EQ(line("HELLO").out, "hello from here\n");
  EXPECT_EQ(line("hello.bat").out, "hello from here\n");
  // Before a host program without extension in the same directory.
  write_file("bin/first.bat", "@ECHO the batch file\r\n");
  EXPECT_EQ(line("first x").out, "the batch file\n");
  EXPECT_EQ(line("first.exe x").out, "first.exe x\n[x]\n");
}

}  // namespace
