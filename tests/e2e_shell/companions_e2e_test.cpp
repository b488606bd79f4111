// tovel with the real companions: in one run a member is extracted, one deleted, one
// commented, the archive tested and a member viewed through the interpreter pipe; the
// archive on disk and the extracted file are then checked byte for byte, with the
// peer ARC programs where they are installed. Files picked with ALT-A are added, and a
// password set with G opens a garbled member.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/companions/arc_samples.h"
#include "tests/e2e_shell/shell_e2e.h"

namespace {

namespace fs = std::filesystem;

// Runs a host command line and keeps its standard output; true when it exited with 0.
bool capture(const std::string& command, std::string* out) {
  out->clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out->append(buffer, n);
  return pclose(pipe) == 0;
}

bool installed(const char* program) {
  std::string ignored;
  return capture(std::string("command -v ") + program + " 2>/dev/null", &ignored);
}

class Companions : public ShellE2e {
 protected:
  // The host name of a file in the test directory, found without regard to case.
  std::string host_name(const std::string& dos_name) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      if (name.size() == dos_name.size() &&
          std::equal(name.begin(), name.end(), dos_name.begin(),
                     [](char a, char b) { return std::toupper(uint8_t(a)) == std::toupper(uint8_t(b)); }))
        return name;
    }
    return dos_name;
  }
};

TEST_F(Companions, ExtractDeleteCommentTestAndView) {
  std::string readme, bee, sea;
  for (int k = 0; k < 200; ++k) readme += "Line " + std::to_string(k) + " of the read-me text.\r\n";
  for (int k = 0; k < 300; ++k) bee += "bee" + std::string(k % 7, 'e') + "\n";
  for (int k = 0; k < 512; ++k) sea += char((k * 37 + k / 3) & 0xFF);
  make_archive("T.ARC", {{"README.DOC", readme}, {"B.TXT", bee}, {"C.TXT", sea}});
  use_real_companions();
  // The viewer's pager keeps what it was shown.
  write_file("bin/keep", "#!/bin/sh\ncat > " + (dir / "viewed").string() + "\n");
  fs::permissions(dir / "bin" / "keep", fs::perms::owner_all);

  E2eRun result = run({"t.arc"},
                      "E"                                                 // B.TXT, into the current directory
                      "<Down>Dy<dump deleted>"                            // C.TXT
                      "<Ctrl-C><child>bee comment<Enter><Enter></child>"  // B.TXT, README.DOC kept
                      "T<dump tested> "
                      "V",  // the script ends in the window that follows
                      {"PAGER=" + (dir / "bin" / "keep").string()});
  EXPECT_EQ(124, result.status) << result.output;
  ASSERT_EQ(3u, result.dumps.size()) << result.output;
  const E2eScreen& deleted = result.dumps[0];
  EXPECT_EQ("════════>B.TXT", deleted.text(3, 1, 14)) << deleted.to_string();
  EXPECT_TRUE(deleted.text(4, 10, 10) == "README.DOC") << deleted.to_string();
  EXPECT_FALSE(deleted.contains("C.TXT"));
  const E2eScreen& tested = result.dumps[1];
  EXPECT_TRUE(tested.contains("Press any key to continue")) << tested.to_string();
  EXPECT_FALSE(tested.contains("ERROR FROM PKARC")) << tested.to_string();

  EXPECT_TRUE(result.last().contains("[" + dos_dir + "\\T.ARC]")) << result.last().to_string();

  EXPECT_EQ(bee, read_file(host_name("B.TXT")));  // extracted
  EXPECT_EQ(bee, read_file("viewed"));            // viewed through pkxarc -c | list /s
  EXPECT_FALSE(fs::exists(dir / "AA.AAA"));

  // The comment, as the archiver lists it.
  std::string listing;
  ASSERT_TRUE(
      capture("'" + std::string(TOVEL_DOSBIN) + "/pkarc' -vc '" + (dir / "T.ARC").string() + "'", &listing));
  EXPECT_NE(std::string::npos, listing.find("bee comment")) << listing;
  EXPECT_EQ(std::string::npos, listing.find("C.TXT")) << listing;

  // The archive as the peers read it: the two members left, byte for byte.
  std::string archive = "'" + (dir / "T.ARC").string() + "'";
  bool checked = false;
  if (installed("nomarch")) {
    checked = true;
    ASSERT_TRUE(capture("nomarch -lU " + archive, &listing));
    EXPECT_EQ(std::string::npos, listing.find("C.TXT")) << listing;
    std::string bytes;
    ASSERT_TRUE(capture("nomarch -pU " + archive + " B.TXT", &bytes));
    EXPECT_EQ(bee, bytes);
    ASSERT_TRUE(capture("nomarch -pU " + archive + " README.DOC", &bytes));
    EXPECT_EQ(readme, bytes);
  }
  if (installed("arc")) {
    checked = true;
    fs::create_directories(dir / "peer");
    ASSERT_TRUE(
        capture("cd '" + (dir / "peer").string() + "' && arc xn " + archive + " >/dev/null", &listing));
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "peer"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"B.TXT", "README.DOC"}), names);
    EXPECT_EQ(bee, read_file("peer/B.TXT"));
    EXPECT_EQ(readme, read_file("peer/README.DOC"));
  }
  if (!checked) GTEST_SKIP() << "neither nomarch nor arc is installed: no peer read the archive";
}

// ALT-A: the files picked in the file list window go to pkarc in a list file; the
// archive read again holds them and not the file left unpicked.
TEST_F(Companions, AltAAddsThePickedFiles) {
  make_archive("T.ARC", {{"A.TXT", "alpha\n"}});
  use_real_companions();
  write_file("P.TXT", "picked\n");
  write_file("Q.TXT", "also picked\n");
  write_file("R.TXT", "left out\n");
  E2eRun result = run({"t.arc"}, "<Alt-A>*.TXT<Enter><dump pick><Space><Space><Esc><dump added><Esc>");
  ASSERT_EQ(0, result.status) << result.output;
  ASSERT_GE(result.dumps.size(), 2u) << result.output;  // and the picture at the end
  EXPECT_TRUE(result.dumps[0].contains("R.TXT")) << result.dumps[0].to_string();
  const E2eScreen& added = result.dumps[1];
  for (const char* name : {"A.TXT", "P.TXT", "Q.TXT"}) EXPECT_TRUE(added.contains(name)) << name << added.to_string();
  EXPECT_FALSE(added.contains("R.TXT")) << added.to_string();
  EXPECT_FALSE(fs::exists(dir / "AA.AAA"));

  std::string listing;
  ASSERT_TRUE(capture("'" + std::string(TOVEL_DOSBIN) + "/pkxarc' -t '" + (dir / "T.ARC").string() + "'", &listing))
      << listing;
}

// G: the password typed once garbles nothing on screen and opens a garbled member for
// extraction; without it the same extraction fails with the error line.
TEST_F(Companions, PasswordFromGExtractsAGarbledMember) {
  std::string text;
  for (int k = 0; k < 100; ++k) text += "Secret line " + std::to_string(k) + "\r\n";
  make_archive("S.ARC", {{"PLAN.TXT", text}}, "agSESAME");
  use_real_companions();

  E2eRun without = run({"s.arc"}, "e<dump>x<Esc>");
  ASSERT_FALSE(without.dumps.empty()) << without.output;
  EXPECT_TRUE(without.dumps[0].contains("[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]"))
      << without.dumps[0].to_string();
  fs::remove(dir / host_name("PLAN.TXT"));

  E2eRun with = run({"s.arc"}, "gSESAME<dump typed><Enter><dump set>e<Esc>");
  EXPECT_EQ(0, with.status) << with.output;
  ASSERT_GE(with.dumps.size(), 2u) << with.output;
  EXPECT_FALSE(with.dumps[0].contains("SESAME")) << with.dumps[0].to_string();
  EXPECT_TRUE(with.dumps[0].contains("******")) << with.dumps[0].to_string();
  EXPECT_TRUE(with.dumps[1].contains("[Password being used]")) << with.dumps[1].to_string();
  EXPECT_EQ(text, read_file(host_name("PLAN.TXT")));
}

// Names from the archive on the PC screen: ALT-X extracts a code page 437 name under
// its own characters, refuses by name a member DOS cannot hold and one made to act on
// a terminal, in lines the user can read; a comment typed through Ctrl-X in UTF-8 is
// kept in code page 437, with the cursor shown while it is typed.
TEST_F(Companions, ArchiveNamesAndTypedCommentsOnThePcScreen) {
  std::vector<uint8_t> archive = arc_stored_archive({{"M\x81LLER.TXT", "mu"},
                                                     {"README.TXT", "first"},
                                                     {"README.TXT1", "second"},
                                                     {"X\x1b]0;PWN\x07", "evil"}});
  write_file("T.ARC", std::string(archive.begin(), archive.end()));
  use_real_companions();
  E2eRun result = run({"t.arc"},
                      "<Alt-X><dump extracted> "
                      "<Ctrl-X><child><dump typing>\xc3\x84\xc3\x96\xc3\x9c \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"
                      "<Enter><Enter></child><dump commented><Esc>");
  ASSERT_GE(result.dumps.size(), 3u) << result.output;
  const E2eScreen& extracted = result.dumps[0];
  EXPECT_TRUE(extracted.contains("Extracting M\xc3\xbcLLER.TXT")) << extracted.to_string();
  EXPECT_TRUE(extracted.contains("refusing member \"README.TXT1\": its name is no 8.3 DOS file name"))
      << extracted.to_string();
  EXPECT_TRUE(extracted.contains("refusing member \"X\\x1B]0;PWN\\x07\": its name is no 8.3 DOS file name"))
      << extracted.to_string();
  EXPECT_TRUE(extracted.contains("[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]")) << extracted.to_string();
  EXPECT_EQ("mu", read_file("m\xc3\xbcller.txt"));
  EXPECT_EQ("first", read_file(host_name("README.TXT")));
  EXPECT_EQ("underline", result.dumps[1].cursor) << result.dumps[1].to_string();
  std::string now = read_file("T.ARC");
  ArcDirectory directory = arc_read_directory(std::vector<uint8_t>(now.begin(), now.end()));
  EXPECT_EQ("\x8e\x99\x9a \xc9\xcd\xbb", directory.comment);

  // E on the member DOS would cut to README.TXT: refused, README.TXT left as it is.
  write_file(host_name("README.TXT"), "mine");
  E2eRun one = run({"t.arc"}, "<Down><Down><dump chosen>E<dump extracted> <Esc>");
  ASSERT_GE(one.dumps.size(), 2u) << one.output;
  EXPECT_TRUE(one.dumps[0].contains("README.TXT1")) << one.dumps[0].to_string();
  EXPECT_TRUE(one.dumps[0].contains("M\xc3\xbcLLER.TXT")) << one.dumps[0].to_string();
  EXPECT_TRUE(one.dumps[1].contains("refusing member \"README.TXT1\": its name is no 8.3 DOS file name"))
      << one.dumps[1].to_string();
  EXPECT_EQ("mine", read_file(host_name("README.TXT")));

  // ALT-A with a host file whose name code page 437 holds: listed, picked and added
  // under its characters.
  write_file("Stra\xc3\x9f" "e.txt", "street");
  E2eRun added = run({"t.arc"}, "<Alt-A>STRA*.*<Enter><dump pick><Space><Esc><dump added><Esc>");
  ASSERT_GE(added.dumps.size(), 2u) << added.output;
  EXPECT_TRUE(added.dumps[0].contains("STRA\xc3\x9f" "E.TXT")) << added.dumps[0].to_string();
  EXPECT_TRUE(added.dumps[1].contains("STRA\xc3\x9f" "E.TXT")) << added.dumps[1].to_string();
  now = read_file("T.ARC");
  directory = arc_read_directory(std::vector<uint8_t>(now.begin(), now.end()));
  bool found = std::any_of(directory.members.begin(), directory.members.end(),
                           [](const ArcMember& m) { return std::string(m.header.name) == "STRA\xe1" "E.TXT"; });
  EXPECT_TRUE(found);
}

}  // namespace
