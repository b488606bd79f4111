// tovel with the real companions: in one run a member is extracted, one deleted, one
// commented, the archive tested and a member viewed through the interpreter pipe; the
// archive on disk and the extracted file are then checked byte for byte, with the
// peer ARC programs where they are installed. Files picked with ALT-A are added, and a
// password set with G opens a garbled member.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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

// How many programs wait for the lock on a file (blocked in the host's flock).
int lock_waiters(const fs::path& file) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return -1;
  std::ifstream locks("/proc/locks");
  char id[64];  // the file as /proc/locks names it: device major and minor, inode
  std::snprintf(id, sizeof id, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::string line, inode = id;
  int waiters = 0;
  while (std::getline(locks, line))
    if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) ++waiters;
  return waiters;
}

// D in tovel while a pkarc -a works on the same archive: the lock another writer holds
// keeps both waiting until both are there, then each works in turn on what the other
// left, so the deleted member stays deleted and the added one stays added.
TEST_F(Companions, DeleteWhileAnotherProgramAdds) {
  make_archive("T.ARC", {{"A.TXT", "alpha\n"}, {"B.TXT", "bee\n"}});
  use_real_companions();
  write_file("NEW.TXT", "new\n");
  int held = open((dir / "T.ARC").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(0, flock(held, LOCK_EX));
  // Both writers wait for the lock, or one of them has ended without it.
  std::atomic<bool> tovel_ended{false};
  pid_t adding = -1;
  auto wait_for_waiters = [&](int count) {
    int status;
    while (lock_waiters(dir / "T.ARC") < count && !tovel_ended && waitpid(adding, &status, WNOHANG) == 0)
      sched_yield();
  };

  adding = fork();
  if (adding == 0) {
    int none = open("/dev/null", O_WRONLY);
    dup2(none, 1);
    dup2(none, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl((std::string(TOVEL_DOSBIN) + "/pkarc").c_str(), "pkarc", "-a", "T.ARC", "NEW.TXT", nullptr);
    _exit(127);
  }
  wait_for_waiters(1);
  E2eRun result;
  std::thread deleting([&] {
    result = run({"t.arc"}, "Dy<dump deleted>");
    tovel_ended = true;
  });
  wait_for_waiters(2);
  // Neither got through while the lock was held.
  int status = -1;
  EXPECT_FALSE(tovel_ended) << "tovel's delete did not wait for the lock";
  EXPECT_EQ(0, waitpid(adding, &status, WNOHANG)) << "pkarc -a did not wait for the lock";
  close(held);
  deleting.join();
  ASSERT_EQ(adding, waitpid(adding, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_FALSE(result.dumps.empty()) << result.output;
  EXPECT_FALSE(result.dumps[0].contains("ERROR FROM PKARC")) << result.dumps[0].to_string();

  std::string listing;
  ASSERT_TRUE(capture("'" + std::string(TOVEL_DOSBIN) + "/pkarc' -v '" + (dir / "T.ARC").string() + "'", &listing));
  EXPECT_EQ(std::string::npos, listing.find("A.TXT")) << listing;  // deleted by D
  EXPECT_NE(std::string::npos, listing.find("B.TXT")) << listing;
  EXPECT_NE(std::string::npos, listing.find("NEW.TXT")) << listing;  // added by the other
}

// An archive holding programs named like the companions: once extracted into the
// current directory (without the execute permission), every later command still runs
// the real companions, so neither a planted program nor the password it would see in
// its arguments ever comes into play.
TEST_F(Companions, MembersNamedLikeCompanionsNeverStandInForThem) {
  std::string planted = "#!/bin/sh\necho \"$0 $*\" >> '" + (dir / "planted.log").string() + "'\n";
  std::vector<std::pair<std::string, std::string>> members;
  for (const char* name : {"COMMAND.BAT", "COMMAND.COM", "LIST.COM", "PKARC.EXE", "PKXARC.COM"})
    members.emplace_back(name, planted);
  make_archive("T.ARC", members, "agSESAME");
  use_real_companions();
  write_file("bin/keep", "#!/bin/sh\ncat >> '" + (dir / "viewed").string() + "'\n");
  fs::permissions(dir / "bin" / "keep", fs::perms::owner_all);

  E2eRun result = run({"t.arc"},
                      "gSESAME<Enter>"
                      "<Alt-X><dump extracted>"            // every member, into the current directory
                      "T<dump tested> "                    // pkxarc -t, then a key
                      "E<dump extracted again> "           // kept: the file exists, the error line
                      "V"                                  // pkxarc -c | list /s
                      "<Space><Ctrl-E><dump tagged> "      // the same, from a list file
                      "<Alt-I>"                            // pkarc -vc | list /s
                      "<F10><child>exit<Enter></child><dump back>",
                      {"PAGER=" + (dir / "bin" / "keep").string()});
  EXPECT_EQ(124, result.status) << result.output;
  ASSERT_EQ(6u, result.dumps.size()) << result.output;
  for (const char* name : {"command.bat", "command.com", "list.com", "pkarc.exe", "pkxarc.com"}) {
    ASSERT_TRUE(fs::exists(dir / host_name(name))) << name;
    EXPECT_EQ(planted, read_file(host_name(name))) << name;  // the password opened them
    EXPECT_EQ(fs::perms::none, fs::status(dir / host_name(name)).permissions() & fs::perms::owner_exec) << name;
  }
  EXPECT_FALSE(result.dumps[0].contains("ERROR FROM PKARC")) << result.dumps[0].to_string();
  EXPECT_TRUE(result.dumps[2].contains("ERROR FROM PKARC")) << result.dumps[2].to_string();  // the real pkxarc kept it
  EXPECT_TRUE(result.dumps[3].contains("ERROR FROM PKARC")) << result.dumps[3].to_string();
  EXPECT_TRUE(result.dumps[4].contains("[" + dos_dir + "\\T.ARC]")) << result.dumps[4].to_string();
  std::string viewed = read_file("viewed");
  EXPECT_NE(std::string::npos, viewed.find(planted)) << viewed;       // V: the member, opened
  EXPECT_NE(std::string::npos, viewed.find("PKXARC.COM")) << viewed;  // ALT-I: the listing
  EXPECT_FALSE(fs::exists(dir / "planted.log")) << read_file("planted.log");
}

// F8 with a host editor: it is given the extracted file as the host names it (the
// member comes out as b00980.txt), so its edit is what goes back into the archive.
TEST_F(Companions, F8WithAHostEditorPutsTheEditBack) {
  make_archive("T.ARC", {{"B00980.TXT", "first line\n"}});
  use_real_companions();
  write_file("bin/addline", "#!/bin/sh\nprintf 'edited\\n' >> \"$1\"\n");
  fs::permissions(dir / "bin" / "addline", fs::perms::owner_all);
  ConfigRecord record = programs("PKARC.EXE", "PKXARC.EXE");
  std::snprintf(record.editor_name, sizeof record.editor_name, "%s", "ADDLINE");
  configure(record);

  E2eRun result = run({"t.arc"}, "<F8><dump edited>");
  ASSERT_FALSE(result.dumps.empty()) << result.output;
  EXPECT_FALSE(result.dumps[0].contains("ERROR FROM PKARC")) << result.dumps[0].to_string();
  std::string member;
  ASSERT_TRUE(capture("'" + std::string(TOVEL_DOSBIN) + "/pkxarc' -c '" + (dir / "T.ARC").string() + "' B00980.TXT",
                      &member));
  EXPECT_EQ("first line\nedited\n", member);
  EXPECT_FALSE(fs::exists(dir / "b00980.txt"));  // moved back into the archive
  EXPECT_FALSE(fs::exists(dir / "B00980.TXT"));  // and no edit left beside it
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
                      "<Ctrl-X><child><wait Type the new comment><dump typing>\xc3\x84\xc3\x96\xc3\x9c \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"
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
