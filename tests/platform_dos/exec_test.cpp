// Starting programs: lookup order, argv and CMDLINE, environment, exit status.
#include "tests/platform_dos/dos_fixture.h"

namespace {

// Each test gets its own PATH and no COMSPEC; both are put back afterwards.
class DosExec : public DosTest {
 protected:
  std::string saved_path;
  void start() override {
    saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    unsetenv("COMSPEC");
    make_dir("bin");
    setenv("PATH", (host("bin") + ":/usr/bin:/bin").c_str(), 1);
    dos_start_plain();
  }
  void TearDown() override {
    setenv("PATH", saved_path.c_str(), 1);
    DosTest::TearDown();
  }
  std::string found(const char* name) {
    char out[dos_path_size];
    int error = dos_find_program(name, out, sizeof out);
    return error == 0 ? out : "error " + std::to_string(error);
  }
};

// A fake outside program: records its CMDLINE, its arguments and PROMPT in seen.txt
// in its current directory, and exits with the status given.
std::string recorder(int status) {
  return "printf '%s\\n' \"$CMDLINE\" > seen.txt\n"
         "for a in \"$@\"; do printf '[%s]' \"$a\" >> seen.txt; done\n"
         "printf '\\n%s\\n' \"$PROMPT\" >> seen.txt\n"
         "exit " + std::to_string(status);
}

TEST_F(DosExec, LookupOrder) {
  make_dir("cur");
  write_script("bin/TOOL.COM", "exit 0");
  write_script("bin/tool.exe", "exit 0");
  write_script("bin/tool", "exit 0");
  write_script("bin/pkarc", "exit 0");
  write_file("bin/notexec", "x", 0644);
  write_file("bin/Config.Cfg");
  dos_chdir("cur");
  EXPECT_EQ(found("tool"), "D:\\BIN\\TOOL.COM");          // .COM first
  unlink(host("bin/TOOL.COM").c_str());
  EXPECT_EQ(found("tool"), "D:\\BIN\\TOOL.EXE");          // then .EXE
  unlink(host("bin/tool.exe").c_str());
  EXPECT_EQ(found("TOOL"), "D:\\BIN\\TOOL");              // then the bare host program
  EXPECT_EQ(found("TOOL.COM"), "D:\\BIN\\TOOL");
  EXPECT_EQ(found("PKARC.EXE"), "D:\\BIN\\PKARC");
  EXPECT_EQ(found("notexec"), "error 2");                 // a bare name must be executable
  EXPECT_EQ(found("config.cfg"), "D:\\BIN\\CONFIG.CFG");  // any other file as itself
  write_script("cur/tool.exe", "exit 0");
  EXPECT_EQ(found("tool"), "D:\\CUR\\TOOL.EXE");          // the current directory first
  EXPECT_EQ(found(".\\pkarc"), "error 2");                // a directory given: only there
  EXPECT_EQ(found("\\bin\\pkarc.com"), "D:\\BIN\\PKARC");
  EXPECT_EQ(found("t*"), "error 2");
  EXPECT_EQ(found("a|b"), "error 3");
  EXPECT_EQ(found("nothing"), "error 2");
}

// The cheap check answers as the lookup does, whether the file goes by a usual
// spelling of the name or only matches it case aside.
TEST_F(DosExec, ProgramExistsAnswersAsTheLookup) {
  make_dir("cur");
  write_script("bin/pkarc", "exit 0");
  write_script("bin/Pkxarc", "exit 0");
  write_script("cur/LIST.COM", "exit 0");
  write_file("bin/notexec", "x", 0644);
  make_dir("bin/tooldir");
  dos_chdir("cur");
  const char* names[] = {"PKARC.EXE", "pkarc", "PKXARC.EXE", "list.com", "notexec", "tooldir",
                         "nothing.exe", "\\bin\\pkarc.com", "t*", ""};
  for (const char* name : names) EXPECT_EQ(dos_program_exists(name), found(name).rfind("error", 0) != 0) << name;
}

// A closing dot names the file without extension and no other: the bare host program
// beside its .COM and .EXE, or nothing.
TEST_F(DosExec, NameWithAClosingDotIsTheBareFileOnly) {
  write_script("bin/game.com", "exit 0");
  write_script("bin/game.exe", "exit 0");
  EXPECT_EQ(found("game."), "error 2");
  EXPECT_EQ(found("\\bin\\game."), "error 2");
  write_script("bin/game", "exit 0");
  write_file("bin/data", "x", 0644);
  EXPECT_EQ(found("game"), "D:\\BIN\\GAME.COM");
  EXPECT_EQ(found("game."), "D:\\BIN\\GAME");
  EXPECT_EQ(found("\\bin\\game."), "D:\\BIN\\GAME");
  EXPECT_EQ(found("data."), "error 2");  // not executable: no program
}

TEST_F(DosExec, FakeProgramSeesItsTailExactly) {
  write_script("bin/fake", recorder(7));
  dos_setenv("PROMPT", "ENTER 'EXIT' TO RETURN TO TOVEL$_$P$G");
  const char* tail = "-a  D:\\X.ARC   *.*\t@LIST ";
  EXPECT_EQ(dos_exec("FAKE.EXE", tail), 7);
  EXPECT_EQ(read_host(host("seen.txt")),
            "FAKE.EXE -a  D:\\X.ARC   *.*\t@LIST \n"
            "[-a][D:\\X.ARC][*.*][@LIST]\n"
            "ENTER 'EXIT' TO RETURN TO TOVEL$_$P$G\n");
  EXPECT_EQ(dos_exec("fake", ""), 7);
  EXPECT_EQ(read_host(host("seen.txt")), "fake \n\nENTER 'EXIT' TO RETURN TO TOVEL$_$P$G\n");
}

TEST_F(DosExec, RunsInTheCurrentDirectory) {
  make_dir("work");
  write_script("bin/where", "pwd > here.txt");
  dos_chdir("work");
  EXPECT_EQ(dos_exec("where", ""), 0);
  EXPECT_EQ(read_host(host("work/here.txt")), host("work") + "\n");
}

TEST_F(DosExec, FailuresToStartAndSignals) {
  write_file("bin/plain.exe", "not a program", 0644);
  write_script("bin/killed", "kill -TERM $$");
  EXPECT_EQ(dos_exec("missing", ""), -1);
  EXPECT_EQ(dos_exec("plain", ""), -1);
  write_script("bin/ok", "exit 0");
  EXPECT_EQ(dos_exec("ok", std::string(126, 'x').c_str()), 0);
  EXPECT_EQ(dos_exec("ok", std::string(127, 'x').c_str()), -1);  // longer than a DOS tail
  EXPECT_EQ(dos_exec("killed", ""), 128 + 15);
}

TEST_F(DosExec, ChildrenInheritDirectoriesAndNames) {
  // A started program sees the DOS names as this one handed them out, though they
  // now differ from what the directory alone would give.
  write_script("bin/show", "cat");
  write_file("longname_b.txt", "b");
  DosFind find;
  ASSERT_EQ(dos_find_first("*.txt", 0, &find), 0);
  EXPECT_STREQ(find.name, "LONGNA~1.TXT");
  write_file("longname_a.txt", "a");
  ASSERT_NE(dos_getenv("COMSPEC"), nullptr);
  std::string comspec_text = dos_getenv("COMSPEC");
  const char* comspec = comspec_text.c_str();
  EXPECT_EQ(dos_exec(comspec, "/C show < LONGNA~1.TXT > out.txt"), 0);
  EXPECT_EQ(read_host(host("out.txt")), "b");
  // And the current drive and each drive's current directory, as DOS passes them on:
  // D: current in a directory that E: holds as its root, E: in a directory below.
  make_dir("other");
  make_dir("other/sub");
  write_file("other/sub/data.txt", "sub");
  setenv("TOVEL_DRIVES", ("D=" + root + ";E=" + host("other")).c_str(), 1);
  dos_start_plain();
  ASSERT_EQ(dos_chdir("E:\\sub"), 0);
  ASSERT_EQ(dos_chdir("D:\\other"), 0);
  dos_setenv("PROMPT", "$N$G");
  EXPECT_EQ(dos_exec(comspec, "/C command /PROMPT > prompt.txt"), 0);
  EXPECT_EQ(read_host(host("other/prompt.txt")), "D>");
  EXPECT_EQ(dos_exec(comspec, "/C show < E:data.txt > copy.txt"), 0);
  EXPECT_EQ(read_host(host("other/copy.txt")), "sub");
}

TEST_F(DosExec, Environment) {
  const char* path = dos_getenv("PATH");
  ASSERT_NE(path, nullptr);
  std::string dos_path = path;
  EXPECT_EQ(dos_path.rfind("D:\\BIN;C:\\USR\\BIN;C:\\BIN", 0), 0u) << dos_path;
  std::string companion = dos_companion_dir();
  ASSERT_FALSE(companion.empty());
  EXPECT_EQ(dos_path.substr(dos_path.size() - companion.size()), companion);
  ASSERT_NE(dos_getenv("COMSPEC"), nullptr);
  EXPECT_EQ(std::string(dos_getenv("COMSPEC")), companion + "\\COMMAND.COM");
  EXPECT_EQ(dos_getenv("NO_SUCH_VARIABLE"), nullptr);
  EXPECT_EQ(dos_setenv("A=B", "x"), DOS_INVALID_FUNCTION);
  EXPECT_EQ(dos_setenv("TOVEL_X", "1"), 0);
  EXPECT_STREQ(dos_getenv("TOVEL_X"), "1");
  EXPECT_EQ(dos_setenv("TOVEL_X", ""), 0);
  EXPECT_EQ(dos_getenv("TOVEL_X"), nullptr);

  // Children get the host's PATH plus the companion directory, and what was set.
  write_script("bin/env", "printf '%s|%s|%s' \"$PATH\" \"$TOVEL_Y\" \"${HOME+set}\" > env.txt");
  dos_setenv("TOVEL_Y", "y");
  dos_setenv("HOME", "");
  char companion_host[PATH_MAX];
  ASSERT_EQ(dos_host_path(companion.c_str(), companion_host, sizeof companion_host), 0);
  EXPECT_EQ(dos_exec("env", ""), 0);
  EXPECT_EQ(read_host(host("env.txt")), host("bin") + ":/usr/bin:/bin:" + companion_host + "|y|");
}

}  // namespace
