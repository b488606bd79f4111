// Paths typed the host's way into the fields, through the real pkarc: M with
// "../danger/*.DOC" moves those files and nothing else, F with "./sub/*.TXT" freshens
// from that directory, ALT-A with "sub/*.*" hands the archiver the files with their
// directory, F2 with an absolute host directory lists its archives, and a pattern DOS
// cannot hold is refused instead of being cut into another.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e_shell/shell_e2e.h"

namespace {

namespace fs = std::filesystem;

class TypedPaths : public ShellE2e {
 protected:
  void SetUp() override {
    ShellE2e::SetUp();
    make_archive("T.ARC", {{"X.TXT", "old\n"}});
    fs::create_directories(dir / "work" / "sub");
    fs::rename(dir / "T.ARC", dir / "work" / "T.ARC");
    write_file("work/OTHER.ARC", "\x1a");
    write_file("work/KEEP.TXT", "keep\n");
    write_file("work/sub/X.TXT", std::string(1000, 'n'));
    // Newer than the member, so that freshening takes it.
    fs::last_write_time(dir / "work" / "sub" / "X.TXT", fs::file_time_type::clock::now() + std::chrono::hours(1));
    write_file("danger/A.DOC", "a\n");
    write_file("danger/B.DOC", "b\n");
    write_file("danger/KEEP.TXT", "keep\n");
    write_file("arcs/INNER.ARC", std::string("\x1a\x00", 2));
    use_real_companions();
  }
  E2eRun in_work(const std::string& keys) { return run({"t.arc"}, keys, {}, dir / "work"); }
  bool exists(const std::string& name) { return fs::exists(dir / name); }
};

TEST_F(TypedPaths, MoveTakesOnlyThePatternsFiles) {
  E2eRun result = in_work("M../danger/*.DOC<Enter><dump moved><Esc>");
  ASSERT_FALSE(result.dumps.empty()) << result.output;
  const E2eScreen& moved = result.dumps[0];
  EXPECT_TRUE(moved.contains("A.DOC") && moved.contains("B.DOC")) << moved.to_string();
  EXPECT_FALSE(moved.contains("OTHER.ARC") || moved.contains("KEEP.TXT")) << moved.to_string();
  EXPECT_FALSE(exists("danger/A.DOC") || exists("danger/B.DOC"));
  for (const char* kept : {"danger/KEEP.TXT", "work/OTHER.ARC", "work/KEEP.TXT"}) EXPECT_TRUE(exists(kept)) << kept;
}

TEST_F(TypedPaths, FreshenFromARelativeDirectory) {
  // E extracts the freshened member into the current directory.
  E2eRun result = in_work("F./sub/*.TXT<Enter>E<dump><Esc>");
  EXPECT_FALSE(result.timed_out) << result.output;
  std::string extracted = exists("work/X.TXT") ? read_file("work/X.TXT") : read_file("work/x.txt");
  EXPECT_EQ(std::string(1000, 'n'), extracted);
}

TEST_F(TypedPaths, AltAHandsTheFilesWithTheirDirectory) {
  write_file("work/sub/Y.TXT", "why\n");
  E2eRun result = in_work("<Alt-A>sub/*.*<Enter><Down><Space><Esc><dump added><Esc>");
  ASSERT_FALSE(result.dumps.empty()) << result.output;
  const E2eScreen& added = result.dumps[0];
  EXPECT_TRUE(added.contains("Y.TXT")) << added.to_string();
  EXPECT_FALSE(added.contains("[ERROR FROM PKARC")) << added.to_string();
  EXPECT_TRUE(exists("work/sub/Y.TXT"));  // added, not moved
}

TEST_F(TypedPaths, SwitchToAnAbsoluteHostDirectory) {
  E2eRun result = in_work("<F2>" + (dir / "arcs").string() + "<Enter><dump listed><Esc>");
  ASSERT_FALSE(result.dumps.empty()) << result.output;
  const E2eScreen& listed = result.dumps[0];
  EXPECT_NE(std::string::npos, listed.row(16).find(dos_dir + "\\ARCS\\*.ARC")) << listed.to_string();
  EXPECT_TRUE(listed.contains(" INNER.ARC ")) << listed.to_string();
}

// A pattern too long for 8.3 would be cut into another one (*.TEX for *.text): the
// error box says why and nothing runs.
TEST_F(TypedPaths, APatternDosCannotHoldIsRefused) {
  E2eRun result = in_work("M*.text<Enter><dump refused> <dump after><Esc>");
  ASSERT_GE(result.dumps.size(), 2u) << result.output;
  EXPECT_TRUE(result.dumps[0].contains("Name longer than DOS's 8.3")) << result.dumps[0].to_string();
  EXPECT_TRUE(result.dumps[1].contains("[" + dos_dir + "\\WORK\\T.ARC]")) << result.dumps[1].to_string();
  EXPECT_EQ("", log());
  EXPECT_TRUE(exists("work/KEEP.TXT"));
}

}  // namespace
