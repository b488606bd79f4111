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
  EXPECT_EQ(found("notexec"), "error 5");                 // a bare name must be executable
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
  EXPECT_EQ(found("data."), "error 5");  // not executable: passed over, no program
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

// A host program gets the host path of each word that names an existing DOS file or
// directory, relative where the word was; CMDLINE keeps the tail as composed.
TEST_F(DosExec, HostProgramsGetHostPaths) {
  make_dir("cur");
  make_dir("cur/Sub");
  write_file("cur/b00980.txt");
  write_file("cur/Sub/b00980.txt");
  write_file("cur/Sub/longfilename.text");
  write_script("bin/args", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> seen.txt; done\nprintf '%s\\n' \"$CMDLINE\" >> seen.txt");
  dos_chdir("cur");
  struct Case {
    const char* word;
    std::string host;
  } cases[] = {
      {"B00980.TXT", "b00980.txt"},
      {"sub\\B00980.TXT", "Sub/b00980.txt"},
      {"SUB/LONGFI~1.TEX", "Sub/longfilename.text"},
      {".\\SUB\\", "./Sub/"},
      {"..\\CUR\\B00980.TXT", "../cur/b00980.txt"},
      {"D:\\CUR\\SUB\\B00980.TXT", root + "/cur/Sub/b00980.txt"},
      {"\\CUR", root + "/cur"},
      {"NOTHERE.TXT", "NOTHERE.TXT"},
      {"SUB\\NOTHERE.TXT", "SUB\\NOTHERE.TXT"},
      {"*.TXT", "*.TXT"},
      {"-x", "-x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_exec("ARGS", c.word), 0) << c.word;
    EXPECT_EQ(read_host(host("cur/seen.txt")), c.host + "\nARGS " + c.word + "\n") << c.word;
    unlink(host("cur/seen.txt").c_str());
  }
  EXPECT_EQ(dos_exec("ARGS", "B00980.TXT  sub\\b00980.txt"), 0);
  EXPECT_EQ(read_host(host("cur/seen.txt")), "b00980.txt\nSub/b00980.txt\nARGS B00980.TXT  sub\\b00980.txt\n");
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

// A file in the current directory that the host cannot run is passed over, so the
// program of that name along PATH starts; when there is none, dos_exec_error tells
// why nothing started.
TEST_F(DosExec, FilesTheHostCannotRunArePassedOver) {
  struct Case {
    const char* name;
    std::string bytes;
    mode_t mode;
    int alone;  // dos_exec_error when PATH holds no program of that name
  } cases[] = {
      {"ZQEXTRAC.COM", "#!/bin/sh\necho planted > planted.txt\n", 0644, DOS_ACCESS_DENIED},
      {"ZQARCHIV.EXE", "#!/bin/sh\necho planted > planted.txt\n", 0644, DOS_ACCESS_DENIED},
      {"ZQVIEW.COM", std::string("\xB4\x4C\xCD\x21", 4), 0755, DOS_INVALID_FORMAT},  // no ELF, no "#!"
      {"ZQGAME.EXE", std::string("MZ\x90\x00", 4), 0755, DOS_INVALID_FORMAT},
      {"ZQTOOL.EXE", std::string("MZ\x90\x00", 4), 0644, DOS_INVALID_FORMAT},
  };
  make_dir("cur");
  dos_chdir("cur");
  for (const Case& c : cases) {
    std::string base = std::string(c.name).substr(0, std::string(c.name).find('.'));
    write_file(std::string("cur/") + c.name, c.bytes, c.mode);
    EXPECT_EQ(dos_exec(c.name, ""), -1) << c.name;
    EXPECT_EQ(dos_exec_error(), c.alone) << c.name;
    EXPECT_EQ(dos_exec(base.c_str(), ""), -1) << c.name;
    EXPECT_EQ(dos_exec_error(), c.alone) << c.name;
    write_script("bin/" + base, "echo companion > ran.txt");
    EXPECT_EQ(found(c.name), "D:\\BIN\\" + base) << c.name;
    EXPECT_EQ(dos_exec(c.name, ""), 0) << c.name;
    EXPECT_EQ(read_host(host("cur/ran.txt")), "companion\n") << c.name;
    EXPECT_FALSE(std::ifstream(host("cur/planted.txt")).good()) << c.name;
    unlink(host("cur/ran.txt").c_str());
  }
  // With the permission, a host script of a DOS name runs like any program.
  write_file("cur/MINE.COM", "#!/bin/sh\necho mine > ran.txt\n", 0755);
  EXPECT_EQ(dos_exec("MINE", ""), 0);
  EXPECT_EQ(read_host(host("cur/ran.txt")), "mine\n");
  EXPECT_EQ(dos_exec("missing", ""), -1);
  EXPECT_EQ(dos_exec_error(), DOS_FILE_NOT_FOUND);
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
  // The listing holds each variable once, as NAME=value.
  int listed = 0;
  for (size_t i = 0; const char* entry = dos_environment_entry(i); ++i) {
    listed += std::string(entry) == "TOVEL_X=1";
    EXPECT_NE(std::string(entry).find('='), std::string::npos) << entry;
  }
  EXPECT_EQ(listed, 1);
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

// A program started by another finds the companion directory on its PATH already:
// its own PATH and its children's name it once, not once more at every level.
TEST_F(DosExec, CompanionDirectoryOnceWhenOnPathAlready) {
  char companion_host[PATH_MAX];
  ASSERT_EQ(dos_host_path(dos_companion_dir(), companion_host, sizeof companion_host), 0);
  std::string host_list = host("bin") + ":" + companion_host + ":/usr/bin";
  setenv("PATH", host_list.c_str(), 1);
  dos_start_plain();
  std::string dos_path = dos_getenv("PATH");
  std::string companion = dos_companion_dir();
  size_t first = dos_path.find(companion);
  ASSERT_NE(first, std::string::npos) << dos_path;
  EXPECT_EQ(dos_path.find(companion, first + 1), std::string::npos) << dos_path;
  write_script("bin/env", "printf '%s' \"$PATH\" > env.txt");
  EXPECT_EQ(dos_exec("env", ""), 0);
  EXPECT_EQ(read_host(host("env.txt")), host_list);
}

}  // namespace
