// tovel end to end through the headless front: the messages of a missing archive, a
// file that is not an archive, a corrupt archive, a missing archiver and start values
// that do not fit, with their exit statuses; the environment screen, the line count,
// and the user's screen back at the end. The outside programs are small fakes that
// log their command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "shell/config_record.h"
#include "tests/e2e_shell/shell_e2e.h"

namespace {

namespace fs = std::filesystem;

// A failure ends with status 1, and the message the screen showed is on standard
// error too once the terminal is given back.
TEST_F(ShellE2e, MissingArchive) {
  E2eRun result = run({"nosuch.arc"}, "<dump>x");
  EXPECT_EQ(1, result.status);
  std::string message = "File " + dos_dir + "\\NOSUCH.ARC not found.";
  EXPECT_EQ(message, shown(result).row(0)) << shown(result).to_string();
  EXPECT_EQ(message + "\n", result.output);
}

TEST_F(ShellE2e, MissingDirectoryIsAFailureWithAMessage) {
  for (const std::string& spec : {(dir / "no" / "such").string() + "/", std::string("Q:\\*.ARC")}) {
    E2eRun result = run({spec}, "<dump>x");
    EXPECT_EQ(1, result.status) << spec;
    EXPECT_NE(std::string::npos, shown(result).row(0).find(" not found.")) << shown(result).to_string();
    EXPECT_EQ(shown(result).row(0) + "\n", result.output);
  }
}

// -h answers as --help; more than one argument gets the usage and status 2; without
// TOVEL_FRONT=headless a run without a terminal says why it cannot start.
TEST_F(ShellE2e, CommandLineHelpExtraArgumentsAndNoTerminal) {
  E2eRun help = run({"-h"}, "");
  EXPECT_EQ(0, help.status);
  EXPECT_EQ(0u, help.output.rfind("Usage: tovel", 0)) << help.output;
  EXPECT_TRUE(help.dumps.empty());
  E2eRun extra = run({"a.arc", "b.arc"}, "");
  EXPECT_EQ(2, extra.status);
  EXPECT_NE(std::string::npos, extra.output.find("Usage: tovel")) << extra.output;
  EXPECT_TRUE(extra.dumps.empty());
  E2eRun plain = run({"a.arc"}, "", {"TOVEL_FRONT="});
  EXPECT_EQ(2, plain.status);
  EXPECT_NE(std::string::npos, plain.output.find("standard output is not a terminal")) << plain.output;
  EXPECT_TRUE(plain.dumps.empty());
}

TEST_F(ShellE2e, NotAnArchiveOffersTheViewerAndEndsWithStatusOne) {
  write_file("JUNK.ARC", "this is text, not an archive\n");
  E2eRun result = run({"junk"}, "<dump>v");
  EXPECT_EQ(1, result.status);
  const E2eScreen& screen = shown(result);
  EXPECT_EQ(dos_dir + "\\JUNK.ARC File is not an Archive.", screen.row(0)) << screen.to_string();
  EXPECT_EQ("Press V to view the file any other key to continue.", screen.row(1));
  EXPECT_EQ("list " + dos_dir + "\\JUNK.ARC\n", log());

  fs::remove(dir / "log");
  result = run({"JUNK.ARC"}, "<Enter>");
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("", log());  // any other key: no viewer
}

TEST_F(ShellE2e, CorruptArchive) {
  // A member header that stops after 10 of its 27 bytes.
  write_file("CUT.ARC", std::string("\x1a\x08NAME.TXT\0\0", 12));
  E2eRun result = run({"cut.arc"}, "<dump>x");
  EXPECT_EQ(1, result.status);
  const E2eScreen& screen = shown(result);
  EXPECT_EQ(dos_dir + "\\CUT.ARC Archive file is corrupt.", screen.row(0)) << screen.to_string();
  EXPECT_EQ("Press any key to Exit", screen.row(1));
  EXPECT_EQ(screen.row(0) + "\nPress any key to Exit\n", result.output);
}

TEST_F(ShellE2e, OutsideProgramChecks) {
  struct Case {
    const char *archiver, *extractor, *message;
  } cases[] = {
      {"NOARC.EXE", "PKXARC.EXE", "ARC Program NOARC.EXE not found in path."},
      {"PKARC.EXE", "NOXARC.EXE", "DEARC Program NOXARC.EXE not found in path."},
      {"PKARC", "PKXARC.EXE", "ARC Program PKARC specified incorrectly"},
      {"PKARC.EXE", "PKXARC", "DEARC Program PKXARC specified incorrectly"},
  };
  write_file("A.ARC", std::string("\x1a\x00", 2));
  for (const Case& c : cases) {
    configure(programs(c.archiver, c.extractor));
    E2eRun result = run({"a.arc"}, "<dump>x");
    EXPECT_EQ(1, result.status) << c.message;
    EXPECT_EQ(c.message, shown(result).row(0)) << shown(result).to_string();
    EXPECT_EQ(std::string(c.message) + "\n", result.output);
    EXPECT_EQ(0x0B, shown(result).attr(0, 0));  // on the cleared command screen
  }
}

TEST_F(ShellE2e, UnusableCapacityEndsInTheMemoryReport) {
  struct Case {
    int16_t files_per_archive, files_per_directory;
    const char* figures;
  } cases[] = {
      {-5, 500, "Files Per Arc to handle = -5 Files per dir=500"},
      {500, -1, "Files Per Arc to handle = 500 Files per dir=-1"},
      {500, 0, "Files Per Arc to handle = 500 Files per dir=0"},  // no room for the end mark
  };
  write_file("A.ARC", std::string("\x1a\x00", 2));
  for (const Case& c : cases) {
    ConfigRecord record = programs("PKARC.EXE", "PKXARC.EXE");
    record.files_per_archive = c.files_per_archive;
    record.files_per_directory = c.files_per_directory;
    configure(record);
    E2eRun result = run({"a.arc"}, "<dump>x");
    EXPECT_EQ(1, result.status) << c.figures;
    const E2eScreen& screen = shown(result);
    EXPECT_EQ("Insufficient memory for current allocation scheme.", screen.row(0)) << screen.to_string();
    EXPECT_EQ(c.figures, screen.row(2));
    EXPECT_EQ("Press any key to continue", screen.row(4));
  }
}

TEST_F(ShellE2e, StartValuesThatDoNotFitAreRefused) {
  ConfigRecord long_default = programs("PKARC.EXE", "PKXARC.EXE");
  std::memset(long_default.default_file_spec, 'A', 80);  // the record's 80 characters
  fs::path deep = dir;
  for (int k = 0; k < 7; ++k) deep /= "dddddddd";  // more than 63 characters under C:
  fs::create_directories(deep);
  std::string every_drive_taken = "TOVEL_DRIVES=";
  for (char letter = 'D'; letter <= 'Z'; ++letter) every_drive_taken += std::string(1, letter) + "=/tmp;";
  struct Case {
    std::vector<std::string> args, env;
    bool long_default;
    fs::path cwd;
    const char* message;
  } cases[] = {
      {{std::string(80, 'A')}, {}, false, {}, "Archive specification too long (at most 79 characters)."},
      {{}, {}, true, {}, "Default file specification too long (at most 79 characters)."},
      {{"a.arc"}, {"TOVELEX=C:\\" + std::string(76, 'T')}, false, {},
       "TOVELEX too long (at most 79 characters with its closing backslash)."},
      // Too deep, and every letter from D: on taken: no drive can be rooted there.
      {{"a.arc"}, {every_drive_taken}, false, deep, "Current directory too deep for DOS (at most 63 characters)."},
  };
  for (const Case& c : cases) {
    fs::remove(dir / "tovel.cfg");
    if (c.long_default) configure(long_default);
    E2eRun result = run(c.args, "<dump>x", c.env, c.cwd);
    EXPECT_EQ(1, result.status) << c.message;
    EXPECT_EQ(c.message, shown(result).row(0)) << shown(result).to_string();
  }
}

// An empty, cut or zero-filled tovel.cfg is no configuration: tovel says so in the
// built-in colours, waits for a key and goes on with the built-in settings (before, it
// stopped with the out-of-memory report, black on black).
TEST_F(ShellE2e, DamagedConfigurationIsToldAndNotTaken) {
  write_file("A.ARC", std::string("\x1a\x00", 2));
  struct Case {
    std::string bytes, said;
  } cases[] = {
      {"", "TOVEL.CFG is damaged: it holds 0 of its 185 bytes."},
      {std::string(40, '\0'), "TOVEL.CFG is damaged: it holds 40 of its 185 bytes."},
      {std::string(185, '\0'), "TOVEL.CFG is damaged: it names no archiver and no extractor."},
  };
  for (const Case& c : cases) {
    write_file("tovel.cfg", c.bytes);
    E2eRun result = run({"a.arc"}, "<dump told>x<dump window><Esc>");
    EXPECT_EQ(0, result.status) << result.output;
    ASSERT_GE(result.dumps.size(), 3u) << result.output;
    const E2eScreen& told = result.dumps[0];
    EXPECT_EQ(dos_dir + "\\" + c.said, told.row(0)) << told.to_string();
    EXPECT_EQ("The built-in settings are used; tovelcfg writes a new file.", told.row(1)) << told.to_string();
    EXPECT_EQ(0x0B, told.attr(0, 0));  // the command screen's built-in colour
    const E2eScreen& window = result.dumps[1];
    EXPECT_TRUE(window.contains("[" + dos_dir + "\\A.ARC]")) << window.to_string();
    EXPECT_EQ(0x1F, window.attr(0, 0));  // the main window's built-in colour
  }
}

// Ctrl-E where the list file cannot be made (the current directory has gone: T's
// extractor removed it) says so with the reason and the error line, as a failed E
// does, and runs nothing.
TEST_F(ShellE2e, TaggedExtractionWithoutAListFileIsTold) {
  write_file("T.ARC", std::string("\x1a\x02" "A.TXT\0\0\0\0\0\0\0\0" "\0\0\0\0" "\0\0\0\0\0\0" "\0\0\0\0" "\x1a\x00", 31));
  std::filesystem::create_directories(dir / "work");
  write_file("bin/pkxarc", "#!/bin/sh\necho \"$CMDLINE\" >> " + (dir / "log").string() + "\nrmdir \"$PWD\"\n");
  E2eRun result = run({"../t.arc"}, "Tx<Space><Ctrl-E><dump told>x<Esc>", {}, dir / "work");
  ASSERT_GE(result.dumps.size(), 2u) << result.output;
  const E2eScreen& told = result.dumps[0];
  EXPECT_EQ("Cannot write the list file AA.AAA: the current directory no longer exists.", told.row(0))
      << told.to_string();
  EXPECT_EQ("[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]", told.row(2)) << told.to_string();
  EXPECT_EQ(std::string::npos, log().find("@")) << log();  // the extractor ran for T only
}

// The same on a full disk (a tiny file system of its own, where the host lets a test
// mount one): the list file is made but its names do not reach it.
TEST_F(ShellE2e, TaggedExtractionOnAFullDiskIsTold) {
  write_file("T.ARC", std::string("\x1a\x02" "A.TXT\0\0\0\0\0\0\0\0" "\0\0\0\0" "\0\0\0\0\0\0" "\0\0\0\0" "\x1a\x00", 31));
  std::filesystem::create_directories(dir / "work");
  std::string mount = "mount -t tmpfs -o size=4k tmpfs work";
  if (std::system(("cd '" + dir.string() + "' && unshare -m sh -c '" + mount + "' >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no tiny file system can be mounted here";
  E2eRun result = e2e_run({.program = "/usr/bin/unshare",
                           .args = {"-m", "sh", "-c",
                                    mount + " && (dd if=/dev/zero of=work/fill bs=1k 2>/dev/null; cd work && exec '" +
                                        TOVEL_PATH + "' ../t.arc)"},
                           .env = {"PATH=" + (dir / "bin").string() + ":/usr/bin:/bin"},
                           .cwd = dir.string(),
                           .keys = "<Space><Ctrl-E><dump told>x<Esc>"});
  ASSERT_GE(result.dumps.size(), 2u) << result.output;
  const E2eScreen& told = result.dumps[0];
  EXPECT_EQ("Cannot write the list file AA.AAA: the disk is full.", told.row(0)) << told.to_string();
  EXPECT_EQ("[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]", told.row(2)) << told.to_string();
  EXPECT_EQ("", log());
}

TEST_F(ShellE2e, ArchiveNamedByAHostPath) {
  write_file("A.ARC", std::string("\x1a\x00", 2));
  E2eRun result = run({(dir / "a.arc").string()}, "<dump><Esc>");
  EXPECT_EQ(0, result.status);
  EXPECT_TRUE(shown(result).contains("[" + dos_dir + "\\A.ARC]")) << shown(result).to_string();
}

TEST_F(ShellE2e, PatternShowsTheEnvironmentScreen) {
  write_file("A.ARC", std::string("\x1a\x00", 2));
  E2eRun result = run({"*.arc"}, "<dump><Esc>", {"TOVELEX=C:\\TMP"});
  const E2eScreen& screen = shown(result);
  EXPECT_EQ("░░░░", screen.text(0, 16, 4)) << screen.to_string();  // right of the file list
  EXPECT_TRUE(screen.contains("[TOVEL 8.76]"));
  EXPECT_TRUE(screen.contains("[CURRENT TOVEL ENVIRONMENT]"));
  int row = 0, column = 0;
  ASSERT_TRUE(screen.find("Files found matching filespec:", &row, &column));
  EXPECT_EQ(15, row);
  EXPECT_EQ(34, column);
  std::string spec = dos_dir + "\\*.ARC";
  size_t left = (62 - spec.size()) / 2;
  EXPECT_EQ(spec, screen.text(16, 17 + int(left), int(spec.size())));
  EXPECT_EQ("C:\\TMP\\", screen.text(20, 17 + 27, 7));  // TOVELEX with its backslash, centred
  EXPECT_EQ(0, result.status);  // Esc in the file list
}

// The line count the program works in, and the user's screen and line count back at
// the end (the final dump, taken after the exit handler ran).
TEST_F(ShellE2e, LineCountFromTheConfigurationAndTheAdapter) {
  struct Case {
    int16_t configured;
    std::vector<std::string> env;
    int rows, startup_rows;
    uint8_t attr;
  } cases[] = {
      {43, {}, 43, 25, 0x1F},
      {50, {"TOVEL_ADAPTER=ega"}, 43, 25, 0x1F},
      {43, {"TOVEL_ADAPTER=cga"}, 25, 25, 0x1F},
      {25, {"TOVEL_ROWS=50"}, 50, 50, 0x1F},  // never fewer lines than found
      {43, {"MONO=1"}, 25, 25, 0x0F},         // monochrome colours and 25 lines
  };
  write_file("A.ARC", std::string("\x1a\x00", 2));  // so the file list has an entry
  for (const Case& c : cases) {
    ConfigRecord record = programs("PKARC.EXE", "PKXARC.EXE");
    record.screen_lines = c.configured;
    configure(record);
    E2eRun result = run({"*.arc"}, "<dump><Esc>", c.env);
    const E2eScreen& screen = shown(result);
    EXPECT_EQ(c.rows, screen.rows) << c.configured;
    EXPECT_EQ("░░░░", screen.text(c.rows - 2, 76, 4)) << c.configured;  // above the key line
    EXPECT_EQ(c.attr, screen.attr(c.rows - 2, 79)) << c.configured;
    const E2eScreen& end = result.last();
    EXPECT_EQ("exit", end.label);
    EXPECT_EQ(c.startup_rows, end.rows) << c.configured;
    EXPECT_EQ("", end.row(0)) << end.to_string();  // the (empty) screen found at start-up
    EXPECT_EQ("underline", end.cursor);
  }
}

}  // namespace
