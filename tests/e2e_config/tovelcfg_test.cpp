// tovelcfg end to end: a person answers the prompts, the test reads "tovel.cfg".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/config_record.h"
#include "tests/support/e2e.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace {

// The keys typed the given number of times.
std::string repeat(const std::string& keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}
// Enter in each of the eight colour tests, the six text settings, the line count and
// the two capacities: every offered value accepted.
const std::string accept_colours = repeat("<Enter>", 8);
const std::string accept_everything = repeat("<Enter>", 17);

// A file's bytes, none when it is missing.
std::vector<uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A configuration file holding the record.
void write_record(const fs::path& path, const ConfigRecord& record) {
  uint8_t bytes[config_record_size];
  encode_config(record, bytes);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The record of a configuration file, which must be 185 bytes long.
ConfigRecord read_record(const fs::path& path) {
  std::vector<uint8_t> bytes = read_bytes(path);
  EXPECT_EQ(bytes.size(), config_record_size) << path;
  bytes.resize(config_record_size);
  ConfigRecord record{};
  decode_config(bytes.data(), record);
  return record;
}

// The fields of two records, one by one, so a failure names the field.
void expect_same(const ConfigRecord& got, const ConfigRecord& want) {
  for (int role = 0; role < colour_role_count; ++role)
    EXPECT_EQ(got.colour_words[role], want.colour_words[role]) << "role " << role;
  EXPECT_STREQ(got.archiver_name, want.archiver_name);
  EXPECT_STREQ(got.extractor_name, want.extractor_name);
  EXPECT_STREQ(got.work_drive_letter, want.work_drive_letter);
  EXPECT_EQ(got.files_per_archive, want.files_per_archive);
  EXPECT_EQ(got.files_per_directory, want.files_per_directory);
  EXPECT_STREQ(got.sort_flag, want.sort_flag);
  EXPECT_STREQ(got.default_file_spec, want.default_file_spec);
  EXPECT_STREQ(got.editor_name, want.editor_name);
  EXPECT_EQ(got.screen_lines, want.screen_lines);
  EXPECT_EQ(std::vector<uint8_t>(std::begin(got.reserved), std::end(got.reserved)),
            std::vector<uint8_t>(std::begin(want.reserved), std::end(want.reserved)));
}

// The default record with other settings (colours and reserved bytes as default).
struct Settings {
  const char *archiver, *extractor, *drive, *sort, *spec, *editor;
  int16_t lines, files_per_archive, files_per_directory;
};
ConfigRecord record_with(const Settings& settings) {
  ConfigRecord record = config_defaults();
  copy_text(record.archiver_name, settings.archiver);
  copy_text(record.extractor_name, settings.extractor);
  copy_text(record.work_drive_letter, settings.drive);
  copy_text(record.sort_flag, settings.sort);
  copy_text(record.default_file_spec, settings.spec);
  copy_text(record.editor_name, settings.editor);
  record.screen_lines = settings.lines;
  record.files_per_archive = settings.files_per_archive;
  record.files_per_directory = settings.files_per_directory;
  return record;
}

class TovelcfgE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name that is already 8.3, so its DOS name does not depend on what else is in
    // /tmp (other tests come and go there at the same time).
    char pattern[] = "/tmp/tcXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    work = root / "work";
    fs::create_directories(work);
  }
  void TearDown() override { fs::remove_all(root); }

  // Runs tovelcfg in the work directory with a PATH of its own (the directories
  // given, then the system's), so no stray "tovel.cfg" is found.
  E2eRun run(const std::string& keys, std::vector<std::string> env = {},
             const std::vector<fs::path>& path = {}) {
    std::string search;
    for (const fs::path& dir : path) search += dir.string() + ":";
    env.push_back("PATH=" + search + "/usr/bin:/bin");
    return e2e_run({.program = TOVELCFG_PATH, .env = env, .cwd = work.string(), .keys = keys});
  }

  fs::path root, work;
};

TEST_F(TovelcfgE2e, AcceptingEveryDefaultWritesTheDefaultRecord) {
  E2eRun run = this->run("<dump colour>" + accept_colours + repeat("<Enter>", 5) +
                         "<dump settings>" + repeat("<Enter>", 2) + "<dump capacities>" +
                         repeat("<Enter>", 2));
  ASSERT_EQ(run.status, 0) << run.output << run.last().to_string();
  ASSERT_EQ(run.dumps.size(), 4u);

  const E2eScreen& colour = run.dumps[0];
  EXPECT_EQ(colour.text(0, 11, 19), "[COLOR TEST WINDOW]");
  EXPECT_EQ(colour.text(5, 14, 13), "[MAIN WINDOW]");
  EXPECT_EQ(colour.row(6), "Fore = 15 Back = 1");
  EXPECT_EQ(colour.row(10), "Press right/left cursor to change background color");
  EXPECT_EQ(colour.row(11), "Press up/down cursor to change forground color");
  EXPECT_EQ(colour.row(12), "Press, Enter to set new color, ESC to exit.");
  EXPECT_EQ(colour.text(18, 0, 20), "│========>ARCDOC.TXT");
  EXPECT_EQ(colour.attr(15, 0), 0x1F);
  EXPECT_EQ(colour.attr(0, 0), 0x1F);

  const E2eScreen& settings = run.dumps[1];
  EXPECT_EQ(settings.row(0), " ENTER THE NAME OF THE ARC PROGRAM TO USE ON THE LINE BELOW");
  EXPECT_EQ(settings.text(2, 1, 12), "PKARC.EXE   ");
  EXPECT_EQ(settings.attr(2, 1), 0x70);
  EXPECT_EQ(settings.attr(0, 1), 0x0F);
  EXPECT_EQ(settings.row(6), " PKXARC.EXE");
  EXPECT_EQ(settings.row(10), " X");
  EXPECT_EQ(settings.row(12), " Y");
  EXPECT_EQ(settings.row(16), " *.ARC");
  EXPECT_EQ(settings.row(18), " ENTER THE NAME OF THE EDITOR PROGRAM TO USE ON THE LINE BELOW");
  EXPECT_EQ(settings.attr(19, 8), 0x70);
  EXPECT_EQ(settings.attr(19, 9), 0x0F);

  const E2eScreen& capacities = run.dumps[2];
  EXPECT_EQ(capacities.row(1), " ENTER NUMBER OF FILES PER ARC FILE TO HANDLE:");
  EXPECT_EQ(capacities.row(2), " (MAX = 1100)");
  EXPECT_EQ(capacities.row(3), " 500");

  // The user's screen comes back when the program ends.
  EXPECT_FALSE(run.last().contains("ENTER"));

  std::vector<uint8_t> bytes = read_bytes(work / "tovel.cfg");
  ASSERT_EQ(bytes.size(), config_record_size);
  for (size_t at = 146; at < config_record_size; ++at) EXPECT_EQ(bytes[at], 0) << "byte " << at;
  expect_same(read_record(work / "tovel.cfg"), config_defaults());
}

// The eight colour tests in their order: each names its role, shows its demo screen
// and colours the test window and its region, and nothing beside them, in the colour
// tried (one Up from the default, then Esc keeps the default).
TEST_F(TovelcfgE2e, EachColourTestColoursItsRegionOnItsDemo) {
  struct Cell {
    int row, column;
  };
  struct Case {
    const char* caption;
    const char* demo_text;  // a piece of the demo screen on rows 15 to 24
    uint8_t tried;
    std::vector<Cell> inside, outside;
  } cases[] = {
      {"[MAIN WINDOW]", "SELECT   NAME", 0x10, {{15, 0}, {24, 79}}, {{14, 0}}},
      {"[MAIN WINDOW HEADER]", "SELECT   NAME", 0x5F, {{16, 0}, {17, 79}}, {{15, 0}, {18, 0}}},
      {"[HIGHLITE BAR COLOR]", "========>", 0x0D, {{18, 1}, {18, 9}}, {{18, 0}, {18, 10}, {17, 1}}},
      {"[STATUS WINDOW]", "[Press any Key to Continue]", 0x29, {{15, 0}, {21, 79}}, {{22, 0}, {14, 0}}},
      {"[FILE LIST WINDOW1]", "[FILE LIST]", 0x10, {{15, 0}, {24, 15}}, {{15, 16}, {20, 16}}},
      {"[FILE LIST WINDOW2]", "[FILE LIST]", 0x29, {{15, 0}, {24, 15}}, {{15, 16}, {24, 16}}},
      {"[DATA INPUT FIELD COLOR]", "[ENTER ARCHIVE FILE MASK BELOW:]", 0x0F, {{20, 1}, {23, 77}},
       {{20, 0}, {23, 78}, {19, 1}, {24, 1}}},
      {"[HELP WINDOW]", "[ESC | ENTER to exit help", 0x5F, {{15, 0}, {24, 79}}, {{14, 0}}},
  };
  constexpr uint8_t prompt_colour = 0x0F;  // the cleared screen around the tests
  E2eRun run = this->run(repeat("<Up><dump><Esc>", static_cast<int>(std::size(cases))));
  ASSERT_EQ(run.dumps.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const E2eScreen& screen = run.dumps[i];
    int row = 0, column = 0;
    EXPECT_TRUE(screen.find(c.caption, &row, &column) && row == 5) << c.caption << "\n" << screen.to_string();
    EXPECT_TRUE(screen.find(c.demo_text, &row, &column) && row >= 15) << c.caption;
    std::vector<Cell> inside = c.inside;
    inside.insert(inside.end(), {{0, 0}, {5, 40}});  // the test window
    EXPECT_EQ(screen.attr(0, 41), prompt_colour) << c.caption;
    for (Cell cell : inside)
      EXPECT_EQ(screen.attr(cell.row, cell.column), c.tried) << c.caption << " " << cell.row << "," << cell.column;
    for (Cell cell : c.outside)
      EXPECT_NE(screen.attr(cell.row, cell.column), c.tried) << c.caption << " " << cell.row << "," << cell.column;
  }
}

// Typed in lower case, stored in upper case; the line count falls back; capacities
// that are not whole numbers within their bounds are asked for again with the same
// maximum.
TEST_F(TovelcfgE2e, AnswersAreUpperCasedAndBoundsAskAgain) {
  write_record(work / "tovel.cfg", config_defaults());  // replaced in place
  std::string keys = accept_colours +
                     "<Ctrl-End>pkpak.exe<Enter>"
                     "<Ctrl-End>pkunpak.exe<Enter>"
                     "d<Enter>"
                     "n<Enter>"
                     "<Ctrl-End>c:\\arcs\\*.arc<Enter>"
                     "edlin<Enter>"
                     "43<Enter>"
                     "1101<Enter><dump archive asked again>"
                     "<Ctrl-End>-5<Enter>"
                     "<Ctrl-End>99999<Enter>"
                     "<Ctrl-End>12ab<Enter><dump archive asked again>"
                     "<Ctrl-End>1100<Enter>"
                     "957<Enter><dump directory asked again>"
                     "<Ctrl-End><Enter>"
                     "<Ctrl-End>1<Enter><dump directory asked again>"
                     "<Ctrl-End>356<Enter>";
  E2eRun run = this->run(keys);
  ASSERT_EQ(run.status, 0) << run.output << run.last().to_string();
  ASSERT_EQ(run.dumps.size(), 5u);
  for (int i : {0, 1}) EXPECT_EQ(run.dumps[i].row(3), " 500") << i;
  for (int i : {2, 3}) {
    EXPECT_EQ(run.dumps[i].row(6), " (MAX = 356)") << i;
    EXPECT_EQ(run.dumps[i].row(7), " 500") << i;
  }

  expect_same(read_record(work / "tovel.cfg"),
              record_with({"PKPAK.EXE", "PKUNPAK.EXE", "D", "N", "C:\\ARCS\\*.ARC", "EDLIN", 43,
                           1100, 356}));
  // Nothing of the replacement is left beside the file.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"tovel.cfg"});
}

// Esc keeps what each field holds, an emptied specification becomes *.ARC, a line
// count other than 25, 43 or 50 is 25, and an empty capacity 0.
TEST_F(TovelcfgE2e, EscKeepsFieldsAndEmptyAnswersFallBack) {
  std::string keys = repeat("<Up><Esc>", 8) + repeat("<Esc>", 4) +
                     "<Ctrl-End><Esc>"  // specification
                     "<Esc>"
                     "30<Esc>"
                     "<Ctrl-End><Enter><dump directory>"
                     "<Ctrl-End>1456<Esc>";
  E2eRun run = this->run(keys);
  ASSERT_EQ(run.status, 0) << run.output << run.last().to_string();
  EXPECT_EQ(run.dumps[0].row(6), " (MAX = 1456)");
  ConfigRecord want = config_defaults();
  want.files_per_archive = 0;
  want.files_per_directory = 1456;
  expect_same(read_record(work / "tovel.cfg"), want);
}

// The default specification takes as many characters as tovel does (79): the 80th
// typed takes the last place, as at the end of any full field.
TEST_F(TovelcfgE2e, DefaultSpecificationTakesWhatTovelTakes) {
  std::string spec = "C:\\" + std::string(71, 'D') + "\\*.ARC";  // 80 characters
  ASSERT_EQ(spec.size(), 80u);
  E2eRun run = this->run(accept_colours + repeat("<Enter>", 4) + "<Ctrl-End>" + spec +
                         "<Enter>" + repeat("<Enter>", 4));
  ASSERT_EQ(run.status, 0) << run.output << run.last().to_string();
  ConfigRecord want = config_defaults();
  copy_text(want.default_file_spec, (spec.substr(0, 78) + spec.back()).c_str());
  expect_same(read_record(work / "tovel.cfg"), want);
}

// A file found only along PATH is offered and kept; the new file goes to the current
// directory and the one on PATH stays as it was.
TEST_F(TovelcfgE2e, FileOnPathIsReadAndWrittenToCurrentDirectory) {
  ConfigRecord on_path =
      record_with({"PKPAK.EXE", "PKUNPAK.EXE", "E", "N", "D:\\*.ARC", "VI", 50, 800, 600});
  const uint16_t colours[colour_role_count] = {0x17, 0x4E, 0x07, 0x30, 0x2F, 0x1E, 0x71, 0x3F, 0x4F};
  std::copy(std::begin(colours), std::end(colours), on_path.colour_words);
  fs::path tools = root / "tools";
  fs::create_directories(tools);
  write_record(tools / "TOVEL.CFG", on_path);
  std::vector<uint8_t> before = read_bytes(tools / "TOVEL.CFG");

  E2eRun run = this->run("<dump colour>" + accept_colours + repeat("<Enter>", 5) +
                             "<dump settings>" + repeat("<Enter>", 4),
                         {}, {tools});
  ASSERT_EQ(run.status, 0) << run.output << run.last().to_string();
  EXPECT_EQ(run.dumps[0].attr(15, 0), 0x17);
  EXPECT_EQ(run.dumps[1].row(2), " PKPAK.EXE");
  EXPECT_EQ(run.dumps[1].row(16), " D:\\*.ARC");
  expect_same(read_record(work / "tovel.cfg"), on_path);
  EXPECT_EQ(read_bytes(tools / "TOVEL.CFG"), before);
}

// On a monochrome adapter without a file every role but the bar starts white on black.
TEST_F(TovelcfgE2e, MonochromeStartsWithMonochromeColours) {
  E2eRun run = this->run(accept_everything, {"TOVEL_ADAPTER=mono"});
  ASSERT_EQ(run.status, 0) << run.output << run.last().to_string();
  ConfigRecord want = config_defaults();
  for (int role = 0; role < 8; ++role) want.colour_words[role] = 0x0F;
  want.colour_words[role_highlight_bar] = 0x70;
  expect_same(read_record(work / "tovel.cfg"), want);
}

// The user's screen comes back whole, on every line count: the program clears all the
// rows in use, not only the 25 it draws on.
TEST_F(TovelcfgE2e, ScreenComesBackOnEveryLineCount) {
  for (int rows : {25, 50}) {
    E2eRun run = this->run(accept_everything, {"TOVEL_ROWS=" + std::to_string(rows)});
    ASSERT_EQ(run.status, 0) << run.output << run.last().to_string();
    const E2eScreen& screen = run.last();
    ASSERT_EQ(screen.rows, rows);
    for (int row = 0; row < rows; ++row) {
      EXPECT_EQ(screen.row(row), "") << rows << " rows, row " << row;
      for (int column : {0, 79}) EXPECT_EQ(screen.attr(row, column), 0x07) << rows << " rows, row " << row;
    }
    EXPECT_EQ(screen.cursor, "underline");
  }
}

// The names replacing the file works through, when taken by the user's own files,
// are passed over: those files stay as they were and the new record is written.
TEST_F(TovelcfgE2e, ReplacingPassesOverTakenScratchNames) {
  ConfigRecord old_record = config_defaults();
  old_record.files_per_archive = 700;
  for (const char* taken : {"TOVELCFG.$$$", "TOVELCFG.OLD"}) {
    write_record(work / "tovel.cfg", old_record);
    fs::create_directory(work / taken);
    std::ofstream(work / taken / "KEEP");

    E2eRun run = this->run(repeat("<Enter>", 17));
    EXPECT_EQ(run.status, 0) << taken << run.output << run.last().to_string();
    EXPECT_EQ(read_record(work / "tovel.cfg").files_per_archive, 700) << taken;
    EXPECT_TRUE(fs::exists(work / taken / "KEEP")) << taken;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{taken, "tovel.cfg"})) << taken;
    fs::remove_all(work / taken);
  }
}

// A "tovel.cfg" that cannot be replaced (here a directory) is reported, left as it
// was, and no scratch file stays behind.
TEST_F(TovelcfgE2e, FailedWriteIsReportedAndKeepsTheOldFile) {
  fs::create_directory(work / "tovel.cfg");
  std::ofstream(work / "tovel.cfg" / "KEEP");
  E2eRun run = this->run(repeat("<Enter>", 17) + "<dump failed>x");
  EXPECT_EQ(run.status, 1) << run.output << run.last().to_string();
  ASSERT_GE(run.dumps.size(), 1u);
  EXPECT_TRUE(run.dumps[0].contains("AN ERROR HAS OCCURRED")) << run.dumps[0].to_string();
  EXPECT_TRUE(run.dumps[0].contains("CANNOT WRITE TOVEL.CFG")) << run.dumps[0].to_string();
  EXPECT_TRUE(fs::exists(work / "tovel.cfg" / "KEEP"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, (std::vector<std::string>{"tovel.cfg"}));
}

#ifdef TOVEL_PATH
// An archive of stored members of four bytes each, the end mark after them.
std::string archive_of(const std::vector<std::string>& names) {
  std::string bytes;
  auto put_word = [&](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  for (const std::string& name : names) {
    bytes += "\x1A\x02";
    std::string field = name;
    field.resize(13, '\0');
    bytes += field;
    put_word(4, 4);       // compressed size
    put_word(0x1187, 2);  // date 12/07/88
    put_word(0x8822, 2);  // time 17:01:04
    put_word(0, 2);       // CRC (not checked when the directory is read)
    put_word(4, 4);       // length
    bytes += "data";
  }
  return bytes + std::string("\x1A\x00", 2);
}

// What tovelcfg wrote is what tovel starts with: the default specification opens the
// sample archive, the archive window has the main window colour chosen, the screen
// the line count chosen, and the entry table keeps files per archive - 1 members.
TEST_F(TovelcfgE2e, TovelStartsWithTheSettingsChosen) {
  // tovel checks its outside programs at start-up: fakes that do nothing.
  fs::path bin = root / "bin";
  fs::create_directories(bin);
  for (const char* program : {"pkarc", "pkxarc", "list"}) {
    std::ofstream(bin / program) << "#!/bin/sh\nexit 0\n";
    fs::permissions(bin / program, fs::perms::owner_all);
  }
  const std::vector<std::string> members = {"ALPHA.TXT", "BRAVO.TXT", "CHARLIE.TXT", "DELTA.TXT"};
  std::ofstream(work / "SAMPLE.ARC", std::ios::binary) << archive_of(members);

  struct Case {
    std::string colour_keys;  // in the main window's colour test
    uint8_t main_window;
    std::string lines, files_per_archive;
    int rows, members_shown;
  } cases[] = {
      {"<Up><Enter>", 0x10, "43", "3", 43, 2},
      {"<Right><Enter>", 0x2F, "25", "600", 25, 4},
  };
  for (const Case& c : cases) {
    fs::remove(work / "tovel.cfg");  // each case starts from the defaults
    // The other colour tests and the first four settings as offered, the sample
    // archive as the default specification, no editor, then the line count and files
    // per archive; files per directory as offered.
    std::string keys = c.colour_keys + repeat("<Enter>", 7) + repeat("<Enter>", 4) +
                       "<Ctrl-End>sample.arc<Enter><Enter>" + c.lines + "<Enter><Ctrl-End>" +
                       c.files_per_archive + "<Enter><Enter>";
    E2eRun config_run = this->run(keys);
    ASSERT_EQ(config_run.status, 0) << config_run.output << config_run.last().to_string();

    // The archive window waits for a key: the screen is read there, before Esc ends
    // the program.
    E2eRun run = e2e_run({.program = TOVEL_PATH,
                          .env = {"PATH=" + bin.string() + ":/usr/bin:/bin"},
                          .cwd = work.string(),
                          .keys = "<dump archive window><Esc>"});
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_GE(run.dumps.size(), 2u) << run.output << run.last().to_string();
    const E2eScreen& screen = run.dumps[0];
    ASSERT_EQ(screen.label, "archive window");
    EXPECT_EQ(screen.rows, c.rows) << screen.to_string();
    EXPECT_TRUE(screen.contains("SAMPLE.ARC]")) << screen.to_string();
    EXPECT_EQ(screen.attr(0, 0), c.main_window) << screen.to_string();
    EXPECT_EQ(screen.attr(c.rows - 1, 79), c.main_window) << screen.to_string();
    for (int i = 0; i < static_cast<int>(members.size()); ++i)
      EXPECT_EQ(screen.contains(members[i]), i < c.members_shown)
          << members[i] << " with files per archive " << c.files_per_archive << "\n"
          << screen.to_string();
  }
}
#endif

}  // namespace
