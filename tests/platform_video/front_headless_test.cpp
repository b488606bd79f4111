// The headless front: key scripts read like typing, dumps like the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/bios.h"
#include "platform/front.h"
#include "platform/front_headless.h"
#include "platform/fronts.h"
#include "platform/testing.h"

namespace {

TEST(VideoHeadlessScript, ItemsOfAScript) {
  const char* script =
      "ab<Enter>\n<F1><ctrl-e><Alt-X><lt><0x3B00><dump after login><dump>é<child><Wait C:\\X<gt>>q</child>";
  // A key is the BIOS word, scan code high and character low: a is 0x1E61. The newline gives no
  // item, é becomes code page byte 0x82 with scan code 0, and the text of a wait is handed over
  // raw, with its <gt> still in it.
  const struct { ScriptItemKind kind; uint16_t key; const char* text; } expected[] = {
      {ScriptItemKind::key, 0x1E61, ""},    {ScriptItemKind::key, 0x3062, ""},
      {ScriptItemKind::key, 0x1C0D, ""},    {ScriptItemKind::key, 0x3B00, ""},
      {ScriptItemKind::key, 0x1205, ""},    {ScriptItemKind::key, 0x2D00, ""},
      {ScriptItemKind::key, 0x333C, ""},    {ScriptItemKind::key, 0x3B00, ""},
      {ScriptItemKind::dump, 0, "after login"}, {ScriptItemKind::dump, 0, ""},
      {ScriptItemKind::key, 0x0082, ""},    {ScriptItemKind::child_begin, 0, ""},
      {ScriptItemKind::wait, 0, "C:\\X<gt>"}, {ScriptItemKind::key, 0x1071, ""},    {ScriptItemKind::child_end, 0, ""},
      {ScriptItemKind::end, 0, ""},
  };
  // script_next keeps its place only in pos, so the same variable has to be passed on from item to
  // item.
  size_t pos = 0;
  for (const auto& e : expected) {
    ScriptItem item = script_next(script, &pos);
    EXPECT_EQ(item.kind, e.kind);
    EXPECT_EQ(item.key, e.key);
    EXPECT_EQ(std::string(item.text), e.text);
  }
}

TEST(VideoHeadlessScript, UnknownNamesAndOpenTagsAreErrors) {
  for (const char* script : {"<Entr>", "a<b", "<>", "\xFF", "<wait >", "<wait abc"}) {
    size_t pos = 0;
    ScriptItem item;
    // Good keys before the fault are passed over, such as the a of "a<b"; the first item that is
    // not a key must be the error.
    do {
      item = script_next(script, &pos);
    } while (item.kind == ScriptItemKind::key);
    EXPECT_EQ(item.kind, ScriptItemKind::error) << script;
  }
}

// Reads and deletes a file.
std::string take_file(const std::string& path) {
  // A file that cannot be opened gives an empty string, so a missing dump shows up as a failed
  // comparison in the caller.
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  unlink(path.c_str());
  return text.str();
}

std::string temp_path(const char* name) {
  // The process id keeps test processes that run side by side apart. Within one process the same
  // name gives the same path again.
  return ::testing::TempDir() + name + std::to_string(getpid());
}

TEST(VideoHeadlessDump, FormatShowsTextAttributesAndCursor) {
  pc_test_reset(AdapterKind::vga, 25);
  bios_write_cells(0, 0xC9, 0x1F, 1);
  bios_set_cursor_pos(0, 0, 1);
  bios_write_cells(0, 'A', 0x4E, 1);
  bios_set_cursor_pos(0, 3, 10);
  std::string path = temp_path("dump");
  FILE* out = std::fopen(path.c_str(), "w");
  write_screen_dump(out, 2, "start");
  std::fclose(out);
  std::istringstream dump(take_file(path));
  std::string line;
  std::getline(dump, line);
  EXPECT_EQ(line, "=== dump 2: start");
  std::getline(dump, line);
  EXPECT_EQ(line, "rows 25, mode 3, blink on, cursor 3,10 underline");
  std::getline(dump, line);
  // The literal is split before "A" because a hex escape takes in every hex digit that follows,
  // and A is one.
  EXPECT_EQ(line, "\xE2\x95\x94" "A" + std::string(78, ' '));
  // The first screen row is already read, so 24 more reads end on the last of the 25; only that
  // one is compared.
  for (int i = 1; i < 25; ++i) std::getline(dump, line);
  EXPECT_EQ(line, std::string(80, ' '));
  std::getline(dump, line);
  EXPECT_EQ(line, "--- attributes");
  std::getline(dump, line);
  std::string grey;
  // The attribute rows have two hex digits a cell: 1F and 4E for the two cells written, then 07
  // for the other 78.
  for (int i = 0; i < 78; ++i) grey += "07";
  EXPECT_EQ(line, "1F4E" + grey);
  for (int i = 1; i < 25; ++i) std::getline(dump, line);
  std::getline(dump, line);
  EXPECT_EQ(line, "=== end");
}

// A machine with the headless front on a script, dumps to a file.
struct HeadlessRun {
  std::string dump_path;
  explicit HeadlessRun(const char* script, std::string path = temp_path("run")) : dump_path(path) {
    pc_test_reset(AdapterKind::vga, 25);
    // The path is taken from the member, not from the parameter, so the pointer stays valid as
    // long as the run object lives.
    headless_start_with(script, dump_path.c_str());
    set_front_kind(FrontKind::headless);
  }
  ~HeadlessRun() {
    // The front is taken away before the file is deleted, so that later tests do not go on with
    // this script. If take_file has already removed the dump, the unlink just fails.
    set_front_kind(FrontKind::none);
    unlink(dump_path.c_str());
  }
};

TEST(VideoHeadlessFront, DumpsHappenWhenTheProgramNextWaits) {
  HeadlessRun run("x<dump one>y");
  EXPECT_EQ(bios_read_key(), 0x2D78);
  bios_teletype('!', 0);
  uint16_t key = 0;
  EXPECT_EQ(bios_peek_key(&key), 0);  // a dump comes before the next key
  EXPECT_EQ(bios_read_key(), 0x1579);
  std::string dumps = take_file(run.dump_path);
  EXPECT_EQ(dumps.rfind("=== dump 1: one\n", 0), 0u);
  // The '!' was written only after x had been read, so finding it at the start of a row shows that
  // the dump was not taken along with x.
  EXPECT_NE(dumps.find("\n!   "), std::string::npos);
}

TEST(VideoHeadlessFront, ChildSectionsGoOnlyToAChild) {
  HeadlessRun run("a<child>q<Enter></child>b<child>z</child>c");
  EXPECT_EQ(front_input_fd(), -1);
  EXPECT_EQ(front_is_headless(), 1);
  uint16_t key = 0;
  // front_take_key serves a child: 1 means a key was stored, 0 that the script has none for it at
  // this point.
  EXPECT_EQ(front_take_key(&key), 0);  // a is the program's
  EXPECT_EQ(bios_read_key(), 0x1E61);
  EXPECT_EQ(front_take_key(&key), 1);
  EXPECT_EQ(key, 0x1071);
  EXPECT_EQ(front_take_key(&key), 1);
  EXPECT_EQ(key, 0x1C0D);
  EXPECT_EQ(front_take_key(&key), 0);  // the section is over
  EXPECT_EQ(front_take_key(&key), 0);
  // The program reads b, passes over the section no child took, and reads c.
  EXPECT_EQ(bios_read_key(), 0x3062);
  EXPECT_EQ(bios_read_key(), 0x2E63);
}

// A section's keys wait until the screen shows the text; the program's own wait looks
// at the screen as it is.
TEST(VideoHeadlessFront, WaitHoldsAChildSectionUntilTheScreenShowsTheText) {
  HeadlessRun run("<child><wait a<gt>b>q</child>");
  uint16_t key = 0;
  // 2 says that the section is waiting for its text. Asking again uses nothing up, and once "a>b"
  // is on the screen the same call gives q.
  EXPECT_EQ(front_take_key(&key), 2);
  EXPECT_EQ(front_take_key(&key), 2);
  for (char c : std::string("a>b")) bios_teletype(uint8_t(c), 0);
  EXPECT_EQ(front_take_key(&key), 1);
  EXPECT_EQ(key, 0x1071);
  EXPECT_EQ(front_take_key(&key), 0);
}

TEST(VideoHeadlessFrontDeathTest, WaitForATextTheWaitingProgramDoesNotShowEndsTheRun) {
  // The program would have to write the text before it asks for a key. Nothing can change the
  // screen during bios_read_key, so the run ends at once instead of hanging.
  EXPECT_EXIT(
      {
        HeadlessRun run("<wait nowhere>x");
        bios_read_key();
      },
      ::testing::ExitedWithCode(exit_wait_not_shown), "the screen does not show \"nowhere\"");
}

TEST(VideoHeadlessFrontDeathTest, UsedUpScriptEndsWithAFinalDump) {
  // The path is made before the statement runs in a child process, since temp_path there would use
  // the child's own process id and name another file.
  std::string path = temp_path("final");
  EXPECT_EXIT(
      {
        HeadlessRun run("k<dump>", path);
        bios_read_key();
        bios_read_key();
      },
      ::testing::ExitedWithCode(exit_out_of_keys), "");
  // The child exits inside bios_read_key without unwinding, so ~HeadlessRun does not delete the
  // file. Dump 1 is the one the script asks for, dump 2 the one made when the second read finds no
  // key left.
  std::string dumps = take_file(path);
  EXPECT_NE(dumps.find("=== dump 1\n"), std::string::npos);
  EXPECT_NE(dumps.find("=== dump 2: out of keys\n"), std::string::npos);
  EXPECT_EXIT(
      {
        HeadlessRun run("<F99>");
        bios_read_key();
      },
      ::testing::ExitedWithCode(exit_bad_key_script), "cannot read \"<F99>\"");
}

}  // namespace
