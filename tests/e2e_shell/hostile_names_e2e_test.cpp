// Members whose stored names are patterns or hold a line feed, through the real
// companions: D with Y, E, V and Ctrl-E on them are refused with the reason in the
// error box, and no other member is deleted, extracted or viewed in their place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e_shell/shell_e2e.h"

namespace {

namespace fs = std::filesystem;

class HostileNames : public ShellE2e {
 protected:
  void SetUp() override {
    ShellE2e::SetUp();
    // pkarc keeps members in name order: *.*, B.TXT, C.TXT, then "X", line feed, "*.*".
    make_archive("H.ARC", {{"AAAAA.TXT", "a\n"}, {"B.TXT", "bee\n"}, {"C.TXT", "sea\n"}, {"ZZZZZ.TXT", "z\n"}});
    rename_member("H.ARC", "AAAAA.TXT", "*.*");
    rename_member("H.ARC", "ZZZZZ.TXT", "X\n*.*");
    use_real_companions();
    // The viewer's pager keeps what it was shown.
    write_file("bin/keep", "#!/bin/sh\ncat > " + (dir / "viewed").string() + "\n");
    fs::permissions(dir / "bin" / "keep", fs::perms::owner_all);
  }
  // Gives a member another stored name, as a hostile archive would hold it (the name
  // field is 13 bytes; the data and its CRC stay as they are).
  void rename_member(const std::string& archive, const std::string& from, const std::string& to) {
    std::string bytes = read_file(archive);
    size_t at = bytes.find(from + '\0');
    ASSERT_NE(std::string::npos, at) << from;
    std::string field(13, '\0');
    field.replace(0, to.size(), to);
    bytes.replace(at, field.size(), field);
    write_file(archive, bytes);
  }
};

TEST_F(HostileNames, RefusedWithTheReasonAndNothingElseIsTouched) {
  struct Case {
    const char* keys;
    const char* reason;
  } cases[] = {
      {"D<dump>y", "Member name has a wildcard"},  // y would have confirmed "Delete *.*"
      {"E<dump>x", "Member name has a wildcard"},
      {"V<dump>x", "Member name has a wildcard"},
      {"<Down><Down><Down><Space><Ctrl-E><dump>x", "Member name has a wildcard"},  // X, line feed, *.*
  };
  std::string archive = read_file("H.ARC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    E2eRun result = run({"h.arc"}, c.keys, {"PAGER=" + (dir / "bin" / "keep").string()});
    EXPECT_FALSE(result.timed_out) << result.output;
    ASSERT_GE(result.dumps.size(), 2u) << result.output;
    const E2eScreen& box = result.dumps[0];
    EXPECT_TRUE(box.contains("AN ERROR HAS OCCURRED")) << box.to_string();
    EXPECT_TRUE(box.contains(c.reason)) << box.to_string();
    EXPECT_EQ(archive, read_file("H.ARC"));  // no member deleted
    for (const char* name : {"B.TXT", "b.txt", "C.TXT", "c.txt", "viewed"})
      EXPECT_FALSE(fs::exists(dir / name)) << name;  // none extracted, none viewed
    EXPECT_FALSE(fs::exists(dir / "AA.AAA"));
  }
}

}  // namespace
