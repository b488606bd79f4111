// The start-up rules: line counts, TOVELEX, the program names, the list file name and
// the configuration file.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/bios.h"
#include "platform/testing.h"
#include "screen/screen.h"
#include "shell/list_file.h"
#include "shell/shell_state.h"
#include "tests/shell/dos_fixture.h"
#include "text/text.h"

namespace {

VideoState adapter(bool mono, bool ega, bool vga) {
  VideoState video{};
  video.mono = mono;
  video.colour = !mono;
  video.ega_present = ega || vga;
  video.vga_present = vga;
  return video;
}

TEST(ShellStartup, LineCountRules) {
  const VideoState vga = adapter(false, true, true), ega = adapter(false, true, false),
                   cga = adapter(false, false, false), mono = adapter(true, false, false);
  struct Case {
    int16_t requested, startup;
    const VideoState& video;
    bool mono_requested;
    int16_t expected;
  } cases[] = {
      {50, 25, vga, false, 50}, {43, 25, vga, false, 43}, {50, 25, ega, false, 43},
      {43, 25, cga, false, 25}, {50, 25, mono, false, 25}, {43, 25, vga, true, 25},
      {30, 25, vga, false, 25}, {0, 25, vga, false, 25},   {-1, 25, vga, false, 25},
      {25, 50, vga, false, 50},  // never fewer lines than found
      {43, 50, vga, false, 50},  {25, 43, vga, true, 25},   // MONO shows 25 whatever was found
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, settled_line_count(c.requested, c.startup, c.video, c.mono_requested))
        << c.requested << " lines, " << c.startup << " at start-up";
}

TEST(ShellStartup, ExtractDirectoryFromTovelex) {
  const std::string dir78 = "C:\\" + std::string(75, 'D');  // 78 characters
  const char* unset = "(unset)";
  struct Case {
    std::string value;
    std::string expected;
    bool taken;
  } cases[] = {
      {"C:\\TMP", "C:\\TMP\\", true},
      {"C:\\TMP\\", "C:\\TMP\\", true},
      {"", "", true},
      {unset, "", true},
      {"/tmp/out", "\\tmp\\out\\", true},  // slashes as DOS takes them
      {"/tmp/out/", "\\tmp\\out\\", true},
      {dir78, dir78 + "\\", true},          // 79 characters with its backslash
      {dir78 + "\\", dir78 + "\\", true},
      {dir78 + "D", "", false},             // would lose its backslash: refused, not cut
  };
  for (const Case& c : cases) {
    copy_text(shell.extract_dir, "OLD\\");
    EXPECT_EQ(c.taken, take_extract_dir(c.value == unset ? nullptr : c.value.c_str())) << c.value;
    EXPECT_EQ(c.expected, shell.extract_dir) << c.value;
  }
}

TEST(ShellStartup, ArchiveSpecificationTakenWholeOrRefused) {
  struct Case {
    std::string text;
    std::string expected;  // archive_spec afterwards
    bool taken;
  } cases[] = {
      {"ARCS", "ARCS", true},
      {"sub/x.arc", "sub\\x.arc", true},  // slashes as DOS takes them
      {"/tmp/arcs/", "\\tmp\\arcs\\", true},
      {std::string(79, 'A'), std::string(79, 'A'), true},
      {std::string(80, 'A'), "BEFORE", false},  // never cut to another name
  };
  for (const Case& c : cases) {
    copy_text(shell.archive_spec, "BEFORE");
    EXPECT_EQ(c.taken, take_archive_spec(c.text.c_str())) << c.text;
    EXPECT_EQ(c.expected, shell.archive_spec) << c.text;
  }
}

TEST(ShellStartup, ProgramBaseNamesAndNewerExtractor) {
  struct Case {
    const char *archiver, *extractor, *archiver_base, *extractor_base;
    bool newer;
  } cases[] = {
      {"PKARC.EXE", "PKXARC.EXE", "PKARC", "PKXARC", true},
      {"PKPAK.EXE", "pkxarc.exe", "PKPAK", "pkxarc", true},  // base keeps the configured case
      {"PKARC.COM", "PKUNPAK.EXE", "PKARC", "PKUNPAK", true},
      {"PKARC.EXE", "PKXARC.COM", "PKARC", "PKXARC", false},
      {"PKARC.EXE", "XARC.EXE", "PKARC", "XARC", false},
      {"LONGARCHIV.EXE", "PK.EXE", "LONGARCH", "PK", true},  // cut to 8
  };
  for (const Case& c : cases) {
    reset_shell_state();
    copy_text(shell.config.archiver_name, c.archiver);
    copy_text(shell.config.extractor_name, c.extractor);
    take_program_names();
    EXPECT_STREQ(c.archiver_base, shell.archiver_base) << c.archiver;
    EXPECT_STREQ(c.extractor_base, shell.extractor_base) << c.extractor;
    EXPECT_EQ(c.newer, shell.newer_extractor) << c.extractor;
  }
}

// Row 0 of the test machine's screen, trailing blanks removed.
std::string screen_row0() {
  const uint8_t* cells = video_memory(0xB800);
  std::string row;
  for (int c = 0; c < 80; ++c) row += static_cast<char>(cells[c * 2]);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST(ShellStartup, ExitHandlerPutsTheScreenBack) {
  pc_test_reset(AdapterKind::vga, 25);
  video_state = VideoState{};
  video_init();
  reset_shell_state();
  put_text(0, 0, 0x07, "C:\\WORK>tovel");
  set_cursor(1, 0);
  std::vector<uint8_t> image(25 * 160);
  shell.startup_screen = image.data();
  shell.startup_lines = 25;
  save_screen(0, 0, 24, 79, shell.startup_screen);
  get_cursor(&shell.startup_row, &shell.startup_column);

  ASSERT_EQ(0, set_screen_lines(43));  // the program's own line mode and screen
  clear_screen(0x1F);
  hide_cursor();
  restore_at_exit();
  EXPECT_EQ(25, video_state.rows);
  EXPECT_EQ("C:\\WORK>tovel", screen_row0());
  int16_t row = 0, column = 0;
  EXPECT_EQ(0, get_cursor(&row, &column));  // visible again
  EXPECT_EQ(1, row);
  EXPECT_EQ(0, column);
}

using ShellStartupDos = DosDirectory;

TEST_F(ShellStartupDos, ListFileNameSkipsWhatExists) {
  choose_list_file_name();
  EXPECT_STREQ("AA.AAA", shell.list_file_name);
  write_file("AA.AAA", "x");
  write_file("aa.aab", "x");             // any case
  write_file("AA.AAC/inside", "x");      // a directory of that name counts too
  choose_list_file_name();
  EXPECT_STREQ("AA.AAD", shell.list_file_name);
  EXPECT_FALSE(std::filesystem::exists(host_dir / "AA.AAD"));  // only reserved
}

TEST_F(ShellStartupDos, ListFileIsNeverAFilePlacedBefore) {
  choose_list_file_name();
  ASSERT_STREQ("AA.AAA", shell.list_file_name);
  write_file("AA.AAA", "someone else's");  // appears after the name was reserved
  int error = 0;
  FILE* list = open_list_file(&error);
  ASSERT_NE(nullptr, list);
  std::fputs("README.DOC\n", list);
  std::fclose(list);
  EXPECT_STREQ("AA.AAB", shell.list_file_name);
  std::ifstream other(host_dir / "AA.AAA");
  EXPECT_EQ("someone else's", std::string(std::istreambuf_iterator<char>(other), {}));
  std::ifstream ours(host_dir / "AA.AAB");
  EXPECT_EQ("README.DOC\n", std::string(std::istreambuf_iterator<char>(ours), {}));

  // A link left under the next name is not followed.
  ASSERT_EQ(0, dos_delete("AA.AAB"));
  std::filesystem::create_symlink(host_dir / "target", host_dir / "AA.AAB");
  list = open_list_file(&error);
  ASSERT_NE(nullptr, list);
  std::fclose(list);
  EXPECT_STRNE("AA.AAB", shell.list_file_name);
  EXPECT_FALSE(std::filesystem::exists(host_dir / "target"));
}

TEST_F(ShellStartupDos, OutsideProgramChecksInTheirOrder) {
  struct Case {
    const char *archiver, *extractor;
    std::vector<std::string> files;
    const char* message;  // "" when every check passes
  } cases[] = {
      {"PKARC.EXE", "PKXARC.EXE", {"PKARC.EXE*", "PKXARC.EXE*", "LIST.COM*"}, ""},
      {"PKARC.EXE", "PKXARC.EXE", {"PKXARC.EXE*", "LIST.COM*"}, "ARC Program PKARC.EXE not found in path."},
      {"PKARC.EXE", "PKXARC.EXE", {"PKARC.EXE*", "LIST.COM*"}, "DEARC Program PKXARC.EXE not found in path."},
      // A file the host may not execute is no program, whatever its name...
      {"PKARC.EXE", "PKXARC.EXE", {"PKARC.EXE", "PKXARC.EXE*", "LIST.COM*"}, "ARC Program PKARC.EXE not found in path."},
      // ...nor is a data file of a name without extension...
      {"PKARC", "PKXARC.EXE", {"PKARC", "PKXARC.EXE*", "LIST.COM*"}, "ARC Program PKARC not found in path."},
      // ...a host program file is found, and then the missing extension is reported.
      {"PKARC", "PKXARC.EXE", {"PKARC*", "PKXARC.EXE*", "LIST.COM*"}, "ARC Program PKARC specified incorrectly"},
      {"PKARC.EXE", "PKXARC", {"PKARC.EXE*", "PKXARC*", "LIST.COM*"}, "DEARC Program PKXARC specified incorrectly"},
      {"PKARC.EXE", "PKXARC.EXE", {"PKARC.EXE*", "PKXARC.EXE*"}, "Program list not found in path."},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string bin = "BIN" + std::to_string(n++);
    for (std::string file : c.files) {  // a trailing * makes it a host program file
      bool program = file.back() == '*';
      if (program) file.pop_back();
      write_file(bin + "/" + file, program ? "#!/bin/sh\n" : "");
      if (program) std::filesystem::permissions(host_dir / bin / file, std::filesystem::perms::owner_all);
    }
    ASSERT_EQ(0, dos_setenv("PATH", (dos_dir + "\\" + bin).c_str()));
    pc_test_reset(AdapterKind::vga, 25);
    reset_shell_state();
    copy_text(shell.config.archiver_name, c.archiver);
    copy_text(shell.config.extractor_name, c.extractor);
    EXPECT_EQ(c.message[0] == '\0', check_programs()) << c.message;
    EXPECT_EQ(c.message, screen_row0());
  }
}

// A configuration file of the given bytes in the current directory.
std::string config_bytes(const ConfigRecord& record) {
  uint8_t bytes[config_record_size];
  encode_config(record, bytes);
  return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

TEST_F(ShellStartupDos, ReadConfigWholeShortAndMissing) {
  EXPECT_EQ(-1, read_config("NOSUCH.CFG"));

  ConfigRecord record = config_defaults();
  record.colour_words[0] = 0x17;
  record.files_per_archive = 123;
  record.sort_flag[0] = '\0';
  record.default_file_spec[0] = '\0';
  write_file("tovel.cfg", config_bytes(record));
  copy_text(shell.config.archiver_name, "PKARC.EXE");
  ASSERT_EQ(0, read_config("TOVEL.CFG"));
  EXPECT_EQ(0x17, shell.config.colour_words[0]);
  EXPECT_EQ(123, shell.config.files_per_archive);
  EXPECT_STREQ("Y", shell.config.sort_flag);               // empty flag reads Y
  EXPECT_STREQ("*.ARC", shell.config.default_file_spec);   // empty spec reads *.ARC

  // 20 bytes: the colours and the first two letters of the archiver name.
  reset_shell_state();
  copy_text(shell.config.archiver_name, "PKARC.EXE");
  copy_text(shell.config.extractor_name, "PKXARC.EXE");
  record = config_defaults();
  copy_text(record.archiver_name, "ZZARC.EXE");
  write_file("short.cfg", config_bytes(record).substr(0, 20));
  ASSERT_EQ(0, read_config("SHORT.CFG"));
  EXPECT_EQ(0x1F, shell.config.colour_words[0]);
  EXPECT_STREQ("ZZARC.EXE", shell.config.archiver_name);
  EXPECT_STREQ("PKXARC.EXE", shell.config.extractor_name);
  EXPECT_EQ(0, shell.config.files_per_archive);
  EXPECT_STREQ("*.ARC", shell.config.default_file_spec);
}

TEST_F(ShellStartupDos, LoadConfigFromPathAndWorkDrive) {
  ConfigRecord record = config_defaults();
  record.colour_words[3] = 0x47;
  record.files_per_directory = 77;
  record.screen_lines = 43;
  copy_text(record.work_drive_letter, "D");
  write_file("etc/tovel.cfg", config_bytes(record));
  ASSERT_EQ(0, dos_setenv("PATH", (dos_dir + "\\ETC").c_str()));
  shell.start_drive = shell.work_drive = 2;
  load_config();
  EXPECT_EQ(0x47, shell.colour_words[3]);
  EXPECT_EQ(77, shell.files_per_directory);
  EXPECT_EQ(43, shell.screen_lines);
  EXPECT_EQ(3, shell.work_drive);

  copy_text(record.work_drive_letter, "X");
  write_file("tovel.cfg", config_bytes(record));  // the current directory comes first
  shell.work_drive = 2;
  load_config();
  EXPECT_EQ(2, shell.work_drive);
}

// A file cut short or zero-filled is not taken: the built-in settings stay, as when
// the file cannot be opened, and the report waits for a key.
TEST_F(ShellStartupDos, DamagedConfigKeepsBuiltInSettings) {
  for (const std::string& bytes : {std::string(), config_bytes(config_defaults()).substr(0, 184),
                                   std::string(config_record_size, '\0')}) {
    SCOPED_TRACE(bytes.size());
    reset_shell_state();
    copy_text(shell.config.archiver_name, "PKARC.EXE");
    copy_text(shell.config.extractor_name, "PKXARC.EXE");
    write_file("tovel.cfg", bytes);
    load_config();
    EXPECT_EQ(0x1F, shell.colour_words[0]);
    EXPECT_EQ(500, shell.files_per_archive);
    EXPECT_EQ(500, shell.files_per_directory);
    EXPECT_STREQ("PKARC.EXE", shell.config.archiver_name);
    EXPECT_STREQ("Y", shell.config.sort_flag);
    EXPECT_STREQ("*.ARC", shell.config.default_file_spec);
    pc_test_push_key(' ');
    report_damaged_config();  // what it shows: ShellE2e.DamagedConfigurationIsToldAndNotTaken
    uint16_t key = 0;
    EXPECT_EQ(0, bios_peek_key(&key));  // it waited for the key
  }
}

TEST_F(ShellStartupDos, NoConfigKeepsBuiltInSettings) {
  ASSERT_EQ(0, dos_setenv("PATH", dos_dir.c_str()));
  load_config();
  EXPECT_EQ(0x1F, shell.colour_words[0]);
  EXPECT_EQ(500, shell.files_per_archive);
  EXPECT_STREQ("", shell.config.sort_flag);
  EXPECT_STREQ("", shell.config.default_file_spec);
}

}  // namespace
