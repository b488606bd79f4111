// pkarc and pkxarc as the shell and a user run them: switches, specifications, list
// files, destinations, comments, passwords and the failures they must report.
#include "companions/arc/arc.h"
#include "tests/companions/arc_peers.h"
#include "tests/companions/arc_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

namespace fs = std::filesystem;

// A scratch directory with a few files, and the two programs run inside it.
struct ArcPrograms : ::testing::Test {
  ArcScratch scratch;
  void SetUp() override {
    arc_spit(scratch / "a.txt", arc_text_bytes(20000));
    arc_spit(scratch / "b.bin", arc_random_bytes(3000, 9));
    arc_spit(scratch / "c.txt", std::vector<uint8_t>(5000, 'c'));
  }
  // Runs "pkarc ARGS" (or pkxarc) in the scratch directory; output into out.txt.
  int pkarc(const std::string& args, const std::string& input = "") {
    return run(std::string(PKARC) + " " + args, input);
  }
  int pkxarc(const std::string& args, const std::string& input = "") {
    return run(std::string(PKXARC) + " " + args, input);
  }
  int run(const std::string& line, const std::string& input) {
    arc_spit(scratch / "in.txt", std::vector<uint8_t>(input.begin(), input.end()));
    return arc_run(scratch.in() + line + " < in.txt > out.txt 2>&1");
  }
  std::string output() {
    std::vector<uint8_t> b = arc_slurp(scratch / "out.txt");
    return std::string(b.begin(), b.end());
  }
  std::vector<uint8_t> file(const std::string& name) { return arc_slurp(scratch / name); }
  // A fake print command "lpr" running the shell text `body`; result the PATH setting
  // (with a blank after it) that finds it first.
  std::string fake_lpr(const std::string& body) {
    fs::create_directories(scratch / "bin");
    std::string script = "#!/bin/sh\n" + body + "\n";
    arc_spit(scratch / "bin/lpr", std::vector<uint8_t>(script.begin(), script.end()));
    fs::permissions(scratch / "bin/lpr", fs::perms::owner_all);
    return "PATH='" + (scratch / "bin").string() + ":/usr/bin:/bin' ";
  }
};

TEST_F(ArcPrograms, AddListExtractRoundTrip) {
  ASSERT_EQ(pkarc("-a T.ARC '*.*'"), 0) << output();
  EXPECT_NE(output().find("Creating archive T.ARC"), std::string::npos) << output();
  EXPECT_NE(output().find("Adding     A.TXT"), std::string::npos) << output();
  ASSERT_EQ(pkarc("-v T.ARC"), 0);
  EXPECT_NE(output().find("B.BIN"), std::string::npos);
  EXPECT_EQ(output().find("T.ARC  "), std::string::npos);  // the archive never adds itself
  fs::create_directory(scratch / "out");
  ASSERT_EQ(pkxarc("-e T.ARC 'OUT\\' '*.*'"), 0) << output();
  for (const char* name : {"a.txt", "b.bin", "c.txt"}) {
    EXPECT_EQ(file(std::string("out/") + name), file(name)) << name;
    auto delta = fs::last_write_time(scratch / name) - fs::last_write_time(scratch / "out" / name);
    EXPECT_LE(std::chrono::abs(delta), std::chrono::seconds(2)) << name;  // the stamp came back
  }
  ASSERT_EQ(pkxarc("-t T.ARC"), 0);
  EXPECT_NE(output().find("No errors detected."), std::string::npos);
  ASSERT_EQ(pkxarc("-c T.ARC C.TXT"), 0);
  EXPECT_EQ(file("out.txt"), file("c.txt"));  // -c writes only the member's bytes
}

TEST_F(ArcPrograms, DestinationRules) {
  ASSERT_EQ(pkarc("-a T.ARC A.TXT C.TXT"), 0);
  fs::create_directory(scratch / "d");
  fs::create_directory(scratch / "here");
  // A drive letter alone, through a drive rooted at the directory.
  std::string drive = "TOVEL_DRIVES='D=" + (scratch / "d").string() + "' ";
  ASSERT_EQ(run(drive + PKXARC + " -e T.ARC D: A.TXT", ""), 0) << output();
  EXPECT_EQ(file("d/a.txt"), file("a.txt"));
  // No destination: the current directory (two blanks where the shell leaves it empty).
  ASSERT_EQ(run(std::string("(cd here && ") + PKXARC + " -e '..\\T.ARC'  C.TXT)", ""), 0) << output();
  EXPECT_EQ(file("here/c.txt"), file("c.txt"));
  EXPECT_NE(pkxarc("-e T.ARC 'NOWHERE\\' A.TXT"), 0);
  EXPECT_NE(output().find("does not exist"), std::string::npos);
}

TEST_F(ArcPrograms, ExtractKeepsOrReplacesExistingFiles) {
  ASSERT_EQ(pkarc("-a T.ARC A.TXT"), 0);
  fs::create_directory(scratch / "out");
  arc_spit(scratch / "out/a.txt", {'o', 'l', 'd'});
  EXPECT_EQ(pkxarc("-e T.ARC 'OUT\\' A.TXT"), 1);
  EXPECT_NE(output().find("Skipping   A.TXT"), std::string::npos) << output();
  EXPECT_EQ(file("out/a.txt"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(pkxarc("-r T.ARC 'OUT\\' A.TXT"), 0) << output();
  EXPECT_EQ(file("out/a.txt"), file("a.txt"));
}

// Small members are made into files side by side, yet reported in archive order, and
// a later member of a name already extracted finds that file: -e keeps the first,
// -r ends with the last.
TEST_F(ArcPrograms, ManySmallMembersInOrderWithNamesTwice) {
  std::vector<uint8_t> a;
  auto add = [&a](const std::string& name, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    ArcHeader h;
    h.type = arc_stored;
    arc_set_name(h, name.c_str());
    h.size = h.length = static_cast<uint32_t>(bytes.size());
    h.crc = arc_crc(0, bytes);
    arc_write_header(h, a);
    a.insert(a.end(), bytes.begin(), bytes.end());
  };
  std::string expected_order;
  for (int i = 0; i < 300; ++i) {
    std::string name = "F" + std::to_string(1000 + i) + ".TXT";
    add(name, "member " + std::to_string(i) + "\n");
    if (i % 100 == 50) add("TWICE.TXT", "copy " + std::to_string(i) + "\n");
    expected_order += name + "\n";
  }
  arc_write_header(ArcHeader{}, a);
  arc_spit(scratch / "MANY.ARC", a);
  fs::create_directory(scratch / "out");
  EXPECT_EQ(pkxarc("-e MANY.ARC 'OUT\\'"), 1);  // the second and third TWICE.TXT are skipped
  std::string out = output(), order;
  for (size_t at = out.find(" F1"); at != std::string::npos; at = out.find(" F1", at + 1))
    order += out.substr(at + 1, 9) + "\n";
  EXPECT_EQ(order, expected_order) << out;
  size_t first = out.find("Extracting TWICE.TXT"), skipped = out.find("Skipping   TWICE.TXT");
  EXPECT_TRUE(first != std::string::npos && skipped != std::string::npos && first < skipped &&
              skipped < out.find("F1151.TXT") && out.find("F1150.TXT") < skipped) << out;
  EXPECT_EQ(file("out/twice.txt"), (std::vector<uint8_t>{'c', 'o', 'p', 'y', ' ', '5', '0', '\n'}));
  EXPECT_EQ(file("out/f1299.txt"), (std::vector<uint8_t>{'m', 'e', 'm', 'b', 'e', 'r', ' ', '2', '9', '9', '\n'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "out"), fs::directory_iterator{}), 301);
  fs::remove_all(scratch / "out");
  fs::create_directory(scratch / "out");
  EXPECT_EQ(pkxarc("-r MANY.ARC 'OUT\\'"), 0) << output();
  EXPECT_EQ(file("out/twice.txt"), (std::vector<uint8_t>{'c', 'o', 'p', 'y', ' ', '2', '5', '0', '\n'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "out"), fs::directory_iterator{}), 301);
}

TEST_F(ArcPrograms, ListFilesForBothPrograms) {
  fs::create_directory(scratch / "src");
  arc_spit(scratch / "src/x.c", {'x'});
  arc_spit(scratch / "src/y.c", {'y', 'y'});
  arc_spit(scratch / "LIST.LST", {'@', 'S', 'R', 'C', '\r', '\n', 'X', '.', 'C', '\r', '\n', 'Y', '.', 'C', '\r', '\n'});
  ASSERT_EQ(pkarc("-a T.ARC @LIST.LST"), 0) << output();
  arc_spit(scratch / "NAMES.LST", {'Y', '.', 'C', '\n'});
  fs::create_directory(scratch / "out");
  ASSERT_EQ(pkxarc("-e T.ARC 'OUT\\' @NAMES.LST"), 0) << output();
  EXPECT_TRUE(fs::exists(scratch / "out/y.c"));
  EXPECT_FALSE(fs::exists(scratch / "out/x.c"));
  // "@D:" is the drive's root (the shell drops the root's backslash), even when the
  // current directory of D: is elsewhere.
  arc_spit(scratch / "src/a.txt", {'w', 'r', 'o', 'n', 'g'});
  arc_spit(scratch / "src/ROOT.LST", {'@', 'D', ':', '\r', '\n', 'A', '.', 'T', 'X', 'T', '\r', '\n'});
  std::string drive = "TOVEL_DRIVES='D=" + scratch.dir.string() + "' ";
  ASSERT_EQ(run("(cd src && " + drive + PKARC + " -a R.ARC @ROOT.LST)", ""), 0) << output();
  ASSERT_EQ(run(drive + PKXARC + " -c 'D:\\SRC\\R.ARC' A.TXT", ""), 0);
  EXPECT_EQ(file("out.txt"), file("a.txt"));
}

TEST_F(ArcPrograms, MoveUpdateFreshenDelete) {
  ASSERT_EQ(pkarc("-m T.ARC C.TXT"), 0) << output();
  EXPECT_FALSE(fs::exists(scratch / "c.txt"));  // moved: gone once the archive holds it
  ASSERT_EQ(pkarc("-a T.ARC A.TXT"), 0);
  // Freshen: only members already there, and only from newer files.
  arc_spit(scratch / "a.txt", {'n', 'e', 'w'});
  fs::last_write_time(scratch / "a.txt", fs::last_write_time(scratch / "a.txt") + std::chrono::hours(1));
  ASSERT_EQ(pkarc("-f T.ARC '*.*'"), 0) << output();
  EXPECT_NE(output().find("Replacing  A.TXT"), std::string::npos) << output();
  EXPECT_EQ(output().find("B.BIN"), std::string::npos) << output();
  // Update: new files too, unchanged ones left alone.
  ASSERT_EQ(pkarc("-u T.ARC '*.*'"), 0) << output();
  EXPECT_NE(output().find("Adding     B.BIN"), std::string::npos) << output();
  EXPECT_EQ(output().find("A.TXT"), std::string::npos) << output();
  ASSERT_EQ(pkarc("-d T.ARC C.TXT"), 0) << output();
  ASSERT_EQ(pkarc("-v T.ARC"), 0);
  EXPECT_EQ(output().find("C.TXT"), std::string::npos);
  EXPECT_NE(output().find("A.TXT"), std::string::npos);
}

// -d: a member goes when any specification matches it, told under the first that
// does, in the order of the specifications and then of the archive (Z.TXT first when
// the archive holds it first); the kept members stay byte for byte (one larger than
// the run's buffers too) with their comments, in name order, whether the archive held
// them in that order or not.
TEST_F(ArcPrograms, DeleteTellsEachMemberAndKeepsTheRest) {
  std::vector<uint8_t> random = arc_random_bytes(100000, 5);
  std::string big(random.begin(), random.end());
  std::vector<ArcStoredMember> members = {{"A.TXT", "a\n"},  {"BIG.BIN", big}, {"E1.TXT", "1\n", "one"},
                                          {"E2.TXT", "2\n"}, {"E3.TXT", "3\n"}, {"Z.TXT", "z\n", "last"}};
  struct Case {
    const char* specs;
    const char* told;
    int status;
    std::vector<std::string> kept;
    const char* told_z_first = nullptr;  // when the archive holds Z.TXT first, if that tells otherwise
  };
  const Case cases[] = {
      {"E?.TXT", "Updating archive T.ARC\n  Deleting   E1.TXT\n  Deleting   E2.TXT\n  Deleting   E3.TXT\n", 0,
       {"A.TXT", "BIG.BIN", "Z.TXT"}},
      {"E3.TXT 'E*.*' NOPE.TXT z.txt",
       "pkarc: no member matches NOPE.TXT\nUpdating archive T.ARC\n  Deleting   E3.TXT\n  Deleting   E1.TXT\n"
       "  Deleting   E2.TXT\n  Deleting   Z.TXT\n",
       1, {"A.TXT", "BIG.BIN"}},
      {"A.TXT", "Updating archive T.ARC\n  Deleting   A.TXT\n", 0, {"BIG.BIN", "E1.TXT", "E2.TXT", "E3.TXT", "Z.TXT"}},
      {"BIG.BIN", "Updating archive T.ARC\n  Deleting   BIG.BIN\n", 0, {"A.TXT", "E1.TXT", "E2.TXT", "E3.TXT", "Z.TXT"}},
      {"'*.*'",
       "Updating archive T.ARC\n  Deleting   A.TXT\n  Deleting   BIG.BIN\n  Deleting   E1.TXT\n  Deleting   E2.TXT\n"
       "  Deleting   E3.TXT\n  Deleting   Z.TXT\n",
       0, {},
       "Updating archive T.ARC\n  Deleting   Z.TXT\n  Deleting   A.TXT\n  Deleting   BIG.BIN\n  Deleting   E1.TXT\n"
       "  Deleting   E2.TXT\n  Deleting   E3.TXT\n"},
      {"NOPE.TXT", "pkarc: no member matches NOPE.TXT\n", 1, {"A.TXT", "BIG.BIN", "E1.TXT", "E2.TXT", "E3.TXT", "Z.TXT"}},
  };
  for (bool comments : {false, true}) {
    for (bool in_order : {true, false}) {
      std::vector<ArcStoredMember> old = members;
      if (!comments)
        for (ArcStoredMember& m : old) m.comment.clear();
      if (!in_order) std::rotate(old.begin(), old.end() - 1, old.end());  // Z.TXT first
      for (const Case& c : cases) {
        std::string what = std::string(c.specs) + (comments ? ", comments" : "") + (in_order ? "" : ", out of order");
        arc_spit(scratch / "T.ARC", arc_stored_archive(old));
        EXPECT_EQ(pkarc(std::string("-d T.ARC ") + c.specs), c.status) << what;
        EXPECT_EQ(output(), in_order || c.told_z_first == nullptr ? c.told : c.told_z_first) << what;
        std::vector<ArcStoredMember> kept;
        for (const ArcStoredMember& m : members)
          if (std::find(c.kept.begin(), c.kept.end(), m.name) != c.kept.end()) kept.push_back(m);
        if (!comments)
          for (ArcStoredMember& m : kept) m.comment.clear();
        bool untouched = c.kept.size() == members.size();
        EXPECT_TRUE(file("T.ARC") == arc_stored_archive(untouched ? old : kept)) << what;
        for (const auto& entry : fs::directory_iterator(scratch.dir))
          EXPECT_EQ(entry.path().filename().string().rfind(".tovel-new", 0), std::string::npos) << what;
      }
    }
  }
}

// A file too large to be read whole is compressed in two passes over it, and a member
// too large to be read whole is expanded through a window: the archive holds what the
// engine makes of the bytes, and they come back whole, password or not.
TEST_F(ArcPrograms, LargeFilesAndMembersStream) {
  std::vector<uint8_t> big = arc_random_bytes(9u << 20, 17);
  std::vector<uint8_t> text = arc_text_bytes(1u << 20);
  std::copy(text.begin(), text.end(), big.begin() + (3u << 20));  // some of it compresses
  arc_spit(scratch / "big.dat", big);
  for (const char* password : {"", "Key"}) {
    std::string g = password[0] ? std::string("g") + password : "";
    fs::remove(scratch / "L.ARC");
    ASSERT_EQ(pkarc("-a" + g + " L.ARC BIG.DAT A.TXT"), 0) << output();
    ArcDirectory dir = arc_read_directory(file("L.ARC"));
    ASSERT_EQ(dir.members.size(), 2u);
    const ArcMember& m = dir.members[1];
    EXPECT_STREQ(m.header.name, "BIG.DAT");
    EXPECT_EQ(m.header.length, big.size());
    if (!password[0]) {  // the engine's own tests compare garbled members
      ArcPackedMember want = arc_compress(big, password);
      EXPECT_EQ(m.header.type, want.type);
      EXPECT_EQ(m.header.crc, want.crc);
      std::vector<uint8_t> archive = file("L.ARC");
      ASSERT_EQ(m.header.size, want.data.size());
      EXPECT_TRUE(std::equal(want.data.begin(), want.data.end(), archive.begin() + static_cast<long>(m.offset)));
    }
    fs::create_directories(scratch / "x");
    fs::remove(scratch / "x" / "big.dat");
    ASSERT_EQ(pkxarc("-r" + g + " L.ARC 'X\\'"), 0) << output();
    EXPECT_TRUE(arc_slurp(scratch / "x" / "big.dat") == big);
    EXPECT_EQ(pkxarc("-t" + g + " L.ARC"), 0) << output();
  }
}

// The companions run without a screen: they need no terminal library.
TEST_F(ArcPrograms, NoTerminalLibraries) {
  for (const char* program : {PKARC, PKXARC}) {
    int status = arc_run(scratch.in() + "ldd " + program + " > out.txt 2>&1");
    // A release build links them whole: no libraries at all.
    ASSERT_TRUE(status == 0 || output().find("not a dynamic executable") != std::string::npos) << output();
    EXPECT_EQ(output().find("curses"), std::string::npos) << output();
    EXPECT_EQ(output().find("vterm"), std::string::npos) << output();
  }
}

// Every failure is reported, gives status 1 and leaves the archive byte for byte.
TEST_F(ArcPrograms, FailuresLeaveTheArchiveAlone) {
  ASSERT_EQ(pkarc("-a T.ARC A.TXT"), 0);
  std::vector<uint8_t> before = file("T.ARC");
  struct Case { std::string args; std::string message; };
  Case cases[] = {
      {"-a T.ARC B.BIN 'NOPE.*'", "no file matches NOPE.*"},
      {"-d T.ARC NOPE.TXT", "no member matches NOPE.TXT"},
      {"-a T.ARC @MISSING.LST", "cannot read the list file MISSING.LST"},
      {"-f MISSING.ARC A.TXT", "no such archive"},
      {"-q T.ARC", "unknown command -q"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(pkarc(c.args), 0) << c.args;
    EXPECT_NE(output().find(c.message), std::string::npos) << c.args << ": " << output();
    EXPECT_EQ(file("T.ARC"), before) << c.args;
  }
  std::vector<uint8_t> damaged = before;
  damaged.resize(damaged.size() - 5);
  arc_spit(scratch / "BAD.ARC", damaged);
  EXPECT_EQ(pkarc("-a BAD.ARC B.BIN"), 1);
  EXPECT_EQ(file("BAD.ARC"), damaged);
  EXPECT_FALSE(fs::exists(scratch / "BAD.$$$"));
}

// Read-only files are refused as DOS refuses them: an archive pkarc would rewrite, a
// file pkxarc -r would replace. The file stays as it was and nothing is left beside it,
// and the message says it is read-only.
TEST_F(ArcPrograms, ReadOnlyTargetsAreRefused) {
  ASSERT_EQ(pkarc("-a T.ARC A.TXT"), 0);
  fs::create_directory(scratch / "out");
  arc_spit(scratch / "out/a.txt", {'o', 'l', 'd'});
  fs::permissions(scratch / "T.ARC", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(scratch / "out/a.txt", fs::perms::owner_read);
  auto names = [this] {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(scratch.dir)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<uint8_t> archive = file("T.ARC");
  std::vector<std::string> before = names();
  for (const char* args : {"-a T.ARC B.BIN", "-d T.ARC A.TXT", "-m T.ARC C.TXT"}) {
    EXPECT_EQ(pkarc(args), 1) << args;
    EXPECT_NE(output().find("cannot write T.ARC: it is read-only"), std::string::npos) << args << ": " << output();
  }
  EXPECT_EQ(pkxarc("-r T.ARC 'OUT\\' A.TXT"), 1);
  EXPECT_NE(output().find("cannot replace OUT\\a.txt: it is read-only"), std::string::npos) << output();
  EXPECT_EQ(file("T.ARC"), archive);
  EXPECT_EQ(file("out/a.txt"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_TRUE(fs::exists(scratch / "c.txt"));  // -m moved nothing
  EXPECT_EQ(names(), before);
}

// Access denied says why: an archive name that is a directory, and a full disk (a tiny
// file system of its own, where the host lets a test mount one).
TEST_F(ArcPrograms, DeniedAccessSaysWhy) {
  fs::create_directory(scratch / "D.ARC");
  EXPECT_EQ(pkarc("-a D.ARC A.TXT"), 1);
  EXPECT_NE(output().find("cannot open D.ARC: it is a directory"), std::string::npos) << output();

  ASSERT_EQ(pkarc("-a T.ARC B.BIN"), 0);
  fs::create_directory(scratch / "full");
  std::string mounted = "unshare -m sh -c \"mount -t tmpfs -o size=8k tmpfs full && ";
  if (arc_run(scratch.in() + mounted + "true\" >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no tiny file system can be mounted here";
  arc_spit(scratch / "big.bin", arc_random_bytes(64 * 1024, 3));
  EXPECT_NE(run(mounted + "cp T.ARC full/ && cd full && " + PKARC + " -a T.ARC ../BIG.BIN\"", ""), 0);
  EXPECT_NE(output().find("cannot write T.ARC: the disk is full; the archive is left as it was"), std::string::npos)
      << output();
  EXPECT_NE(run(mounted + PKXARC + " -e T.ARC 'FULL\\' B.BIN && dd if=/dev/zero of=full/fill bs=1k 2>/dev/null; " +
                    PKXARC + " -r T.ARC 'FULL\\' B.BIN\"",
                ""),
            0);
  EXPECT_NE(output().find("the disk is full"), std::string::npos) << output();
}

// An archive whose member names point outside the destination, and a damaged member.
TEST_F(ArcPrograms, HostileArchiveIsRefused) {
  std::vector<uint8_t> a = arc_stored_archive({{"..\\EVIL.TXT", "evil"},
                                               {"C:EVIL.TXT", "evil"},
                                               {"SUB/EVIL.TXT", "evil"},
                                               {"BADCRC.TXT", "evil", "", 0x1234},
                                               {"GOOD.TXT", "evil"}});
  arc_spit(scratch / "EVIL.ARC", a);
  fs::create_directory(scratch / "out");
  EXPECT_EQ(pkxarc("-e EVIL.ARC 'OUT\\' '*.*'"), 1);
  std::string out = output();
  EXPECT_NE(out.find("refusing member \"..\\EVIL.TXT\""), std::string::npos) << out;
  EXPECT_NE(out.find("BADCRC.TXT: CRC error (or the archive is garbled: give its password); nothing written"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(scratch / "evil.txt"));
  EXPECT_FALSE(fs::exists(scratch / "EVIL.TXT"));
  EXPECT_FALSE(fs::exists(scratch / "out/badcrc.txt"));
  EXPECT_TRUE(fs::exists(scratch / "out/good.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "out"), fs::directory_iterator{}), 1);
  EXPECT_EQ(pkxarc("-t EVIL.ARC"), 1);
  EXPECT_NE(output().find("1 member failed the test."), std::string::npos) << output();
  // Printing spools a member under its own name, so the same names are refused there.
  std::string path = fake_lpr("echo \"$1\" >> \"" + (scratch / "printed.txt").string() + "\"");
  EXPECT_EQ(run(path + PKXARC + " -p EVIL.ARC '*.*'", ""), 1);
  EXPECT_NE(output().find("refusing member \"C:EVIL.TXT\""), std::string::npos) << output();
  std::vector<uint8_t> printed = file("printed.txt");
  EXPECT_EQ(std::string(printed.begin(), printed.end()).find("EVIL"), std::string::npos);
}

// Tiny members are stored; a damaged one, or one garbled by a password not given, is
// told as any other member would be, and the intact ones around it pass.
TEST_F(ArcPrograms, TestsTinyStoredMembers) {
  for (int k = 1; k <= 3; ++k) arc_spit(scratch / ("x" + std::to_string(k) + ".txt"), {uint8_t('0' + k), '\n'});
  ASSERT_EQ(pkarc("-a S.ARC 'X?.TXT'"), 0) << output();
  ASSERT_EQ(pkarc("-agKey P.ARC 'X?.TXT'"), 0) << output();
  std::vector<uint8_t> archive = file("S.ARC");
  ArcDirectory dir = arc_read_directory(archive);
  ASSERT_EQ(dir.members.size(), 3u);
  for (const ArcMember& m : dir.members) EXPECT_EQ(m.header.type, arc_stored) << m.header.name;
  archive[dir.members[1].offset] ^= 1;
  arc_spit(scratch / "S.ARC", archive);
  EXPECT_EQ(pkxarc("-t S.ARC"), 1);
  std::string out = output();
  EXPECT_NE(out.find("  Testing    X1.TXT        stored    ok\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Testing    X2.TXT        stored    FAILED: " + std::string(arc_error_text(arc_bad_crc))),
            std::string::npos) << out;
  EXPECT_NE(out.find("  Testing    X3.TXT        stored    ok\n"), std::string::npos) << out;
  EXPECT_NE(out.find("1 member failed the test."), std::string::npos) << out;
  EXPECT_EQ(pkxarc("-t P.ARC"), 1);
  EXPECT_NE(output().find("3 members failed the test."), std::string::npos) << output();
  EXPECT_EQ(pkxarc("-tgKEY P.ARC"), 0) << output();
  EXPECT_NE(output().find("No errors detected."), std::string::npos) << output();
}

TEST_F(ArcPrograms, PasswordGarblesAndIsScrubbed) {
  ASSERT_EQ(pkarc("-agSecret T.ARC A.TXT"), 0) << output();
  EXPECT_EQ(pkxarc("-t T.ARC"), 1);
  EXPECT_NE(output().find("(or the archive is garbled: give its password)"), std::string::npos) << output();
  // Copied out into a pipe, the failure follows the data down it, for the viewer there;
  // into a file it goes to standard error only.
  run("(" + std::string(PKXARC) + " -c T.ARC A.TXT 2>/dev/null | tail -c 200 > piped.txt)", "");
  std::vector<uint8_t> piped = file("piped.txt");
  EXPECT_NE(std::string(piped.begin(), piped.end()).find("pkxarc: A.TXT: "), std::string::npos);
  EXPECT_EQ(run("(" + std::string(PKXARC) + " -c T.ARC A.TXT > copied.txt 2>/dev/null)", ""), 1);
  std::vector<uint8_t> copied = file("copied.txt");
  EXPECT_EQ(std::string(copied.begin(), copied.end()).find("pkxarc:"), std::string::npos);
  EXPECT_EQ(pkxarc("-tgwrong T.ARC"), 1);
  EXPECT_NE(output().find("is the password right?"), std::string::npos) << output();
  EXPECT_EQ(pkxarc("-tgSECRET T.ARC"), 0) << output();  // ARC passwords are upper-cased
  // While pkarc waits for a comment, neither its arguments nor CMDLINE show the password.
  // Its input stays open (a fifo) until the looks are taken; its prompt says it has
  // taken its command line.
  std::string line = "(rm -f wait.fifo; mkfifo wait.fifo; CMDLINE='PKARC -xgSecret T.ARC' " + std::string(PKARC) +
                     " -xgSecret T.ARC < wait.fifo > x.txt 2>&1 & pid=$!; exec 3> wait.fifo;"
                     " until grep -q 'Type the new comment' x.txt || ! kill -0 $pid 2>/dev/null; do sleep 0.01; done;"
                     " tr '\\0' ' ' < /proc/$pid/cmdline > seen.txt; tr '\\0' '\\n' < /proc/$pid/environ | grep -a CMDLINE >> seen.txt;"
                     " exec 3>&-; wait $pid)";
  ASSERT_EQ(run(line, ""), 0) << output();
  std::vector<uint8_t> seen = file("seen.txt");
  std::string text(seen.begin(), seen.end());
  EXPECT_NE(text.find("-xg"), std::string::npos) << text;
  EXPECT_NE(text.find("CMDLINE=PKARC -xg T.ARC"), std::string::npos) << text;
  EXPECT_EQ(text.find("ecret"), std::string::npos) << text;
}

TEST_F(ArcPrograms, CommentsAfterTheEndMark) {
  ASSERT_EQ(pkarc("-a T.ARC A.TXT C.TXT"), 0);
  ASSERT_EQ(pkarc("-x T.ARC", "Tools of the trade\nsecond line\n\n"), 0) << output();
  ASSERT_EQ(pkarc("-c T.ARC", "the text\n\n"), 0) << output();
  ASSERT_EQ(pkarc("-vc T.ARC"), 0);
  std::string out = output();
  EXPECT_NE(out.find("Tools of the trade\nsecond line"), std::string::npos) << out;
  EXPECT_NE(out.find("A.TXT"), std::string::npos);
  EXPECT_NE(out.find("              the text"), std::string::npos) << out;
  // Comments survive an update of the member, and the members still read.
  ASSERT_EQ(pkarc("-a T.ARC A.TXT"), 0);
  ArcDirectory dir = arc_read_directory(file("T.ARC"));
  EXPECT_EQ(dir.comment, "Tools of the trade\r\nsecond line");  // CR LF, as DOS programs read it
  ASSERT_EQ(dir.members.size(), 2u);
  EXPECT_EQ(dir.members[0].comment, "the text");
  ASSERT_EQ(pkxarc("-t T.ARC"), 0);
  // "-" removes; an empty first line keeps.
  ASSERT_EQ(pkarc("-x T.ARC", "\n"), 0);
  EXPECT_EQ(arc_read_directory(file("T.ARC")).comment, "Tools of the trade\r\nsecond line");
  ASSERT_EQ(pkarc("-x T.ARC", "-\n\n"), 0);
  EXPECT_EQ(arc_read_directory(file("T.ARC")).comment, "");
}

TEST_F(ArcPrograms, PrintThroughTheHostPrintCommand) {
  ASSERT_EQ(pkarc("-a T.ARC A.TXT"), 0);
  // The copy handed to lpr is readable by its owner only, and gone afterwards.
  fs::create_directory(scratch / "temp");
  std::string path = fake_lpr("cat \"$1\" > \"" + (scratch / "printed.txt").string() + "\"; stat -c %a \"$1\" > \"" +
                              (scratch / "mode.txt").string() + "\"");
  ASSERT_EQ(run(path + "TEMP=TEMP " + PKXARC + " -pgKey T.ARC A.TXT", ""), 1);  // a wrong password: nothing printed
  EXPECT_FALSE(fs::exists(scratch / "printed.txt"));
  ASSERT_EQ(run(path + "TEMP=TEMP " + PKXARC + " -p T.ARC A.TXT", ""), 0) << output();
  EXPECT_EQ(file("printed.txt"), file("a.txt"));
  EXPECT_EQ(file("mode.txt"), (std::vector<uint8_t>{'6', '0', '0', '\n'}));
  EXPECT_TRUE(fs::is_empty(scratch / "temp"));
  EXPECT_EQ(run("PATH='" + (scratch / "none").string() + "' " + PKXARC + " -p T.ARC A.TXT", ""), 1);
  EXPECT_NE(output().find("no print command (lpr or lp) on the PATH"), std::string::npos) << output();
}

// From a host shell the words after the switch are host paths: long names, blanks,
// several dots, "..", "./x", absolute paths, patterns in long-named directories and
// directories deeper than DOS reaches each name what they name on the host.
TEST_F(ArcPrograms, HostPathsOnTheCommandLine) {
  fs::path long_dir = scratch / "Long Directory Name";
  std::string deep;
  for (char k = 'a'; deep.size() < 100; ++k) deep += (deep.empty() ? "" : "/") + std::string("deepdir") + k;
  fs::create_directories(long_dir / "sub" / "inner");
  fs::create_directories(scratch / deep);
  arc_spit(scratch / "A Long File Name.text", {'l', 'o', 'n', 'g'});
  arc_spit(long_dir / "Notes.Of.Today.txt", {'n', 'o', 't', 'e', 's'});
  arc_spit(scratch / deep / "deep.txt", {'d', 'e', 'e', 'p'});
  auto in_long = [&](const std::string& args) { return "(cd '" + long_dir.string() + "' && " + PKARC + " " + args + ")"; };
  std::string abs_deep = (scratch / deep).string();
  struct Case {
    std::string line;     // run in the long-named directory
    std::string archive;  // the archive it makes, below the scratch directory
    const char* member;   // and a member it holds
  };
  const Case cases[] = {
      {"-a ../blanks.arc '../A Long File Name.text'", "blanks.arc", "ALONGF~1.TEX"},
      {"-a ./dots.arc Notes.Of.Today.txt", "Long Directory Name/dots.arc", "NOTESO~1.TXT"},
      {"-a '" + (long_dir / "abs.arc").string() + "' '../*.text'", "Long Directory Name/abs.arc", "ALONGF~1.TEX"},
      {"-a ../pattern.arc '../Long Directory Name/*.txt'", "pattern.arc", "NOTESO~1.TXT"},
      {"-a '" + abs_deep + "/deep.arc' '" + abs_deep + "/deep.txt'", deep + "/deep.arc", "DEEP.TXT"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(run(in_long(c.line), ""), 0) << c.line << "\n" << output();
    ArcDirectory dir = arc_read_directory(file(c.archive));
    ASSERT_EQ(dir.members.size(), 1u) << c.line;
    EXPECT_STREQ(dir.members[0].header.name, c.member) << c.line;
  }
  // The archives named again by long names, "..", "../x" and "./x", and listed.
  fs::rename(scratch / "blanks.arc", long_dir / "my-old-archive.arc");
  const std::string listings[] = {"my-old-archive.arc", "./my-old-archive", "../pattern", "'../Long Directory Name/dots.arc'",
                                  "'" + abs_deep + "/deep.arc'"};
  for (const std::string& named : listings) {
    ASSERT_EQ(run(in_long("-v " + named), ""), 0) << named << "\n" << output();
    EXPECT_NE(output().find("1     members"), std::string::npos) << named << "\n" << output();
  }
  // ".." as the extractor's destination.
  ASSERT_EQ(run("(cd '" + (long_dir / "sub" / "inner").string() + "' && " + PKXARC + " -e ../../../pattern ../ '*.*')", ""), 0)
      << output();
  EXPECT_EQ(file("Long Directory Name/sub/noteso~1.txt"), (std::vector<uint8_t>{'n', 'o', 't', 'e', 's'}));
}

// Failures and the usage go to standard error; listings, extracted bytes and --help to
// standard output.
TEST_F(ArcPrograms, FailuresGoToStandardError) {
  ASSERT_EQ(pkarc("-a T.ARC A.TXT"), 0);
  struct Case {
    std::string line;
    int status;
    const char *out, *err;  // a text each stream holds ("" for nothing at all)
  };
  const Case cases[] = {
      {std::string(PKARC) + " -v NOPE.ARC", 1, "", "pkarc: NOPE.ARC: no such archive"},
      {std::string(PKARC) + " -a T.ARC B.BIN NOPE.*", 1, "", "no file matches NOPE.*"},
      {std::string(PKARC) + " -q T.ARC", 2, "", "Usage: pkarc"},
      {std::string(PKARC) + " --help", 0, "Usage: pkarc", ""},
      {std::string(PKARC) + " -v T.ARC", 0, "A.TXT", ""},
      {std::string(PKXARC) + " -c T.ARC A.TXT", 0, "the archive", ""},
      {std::string(PKXARC) + " -t T.ARC NOPE.TXT", 1, "Testing archive", "no member matches NOPE.TXT"},
      {std::string(PKXARC) + " -x T.ARC", 2, "", "Usage: pkxarc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arc_run(scratch.in() + c.line + " > out.txt 2> err.txt"), c.status) << c.line;
    std::vector<uint8_t> out = file("out.txt"), err = file("err.txt");
    std::string out_text(out.begin(), out.end()), err_text(err.begin(), err.end());
    if (*c.out) EXPECT_NE(out_text.find(c.out), std::string::npos) << c.line << "\n" << out_text;
    else EXPECT_EQ(out_text, "") << c.line;
    if (*c.err) EXPECT_NE(err_text.find(c.err), std::string::npos) << c.line << "\n" << err_text;
    else EXPECT_EQ(err_text, "") << c.line;
  }
}

// What a terminal would act on in a program's output: a control byte other than the
// line end (an ESC only as a colour change), DEL, a C1 control (U+0080-U+009F), or
// bytes that are no UTF-8. "" when there is none, else the first one and where.
std::string terminal_controls(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    size_t colour = b == 0x1B && text.compare(i, 2, "\x1b[") == 0 ? text.find_first_not_of("0123456789;", i + 2) : 0;
    if (colour != 0 && colour < text.size() && text[colour] == 'm') {
      i = colour;  // a colour change, which the viewer keeps for its pager
      continue;
    }
    if ((b < 0x20 && b != '\n') || b == 0x7F) return "byte " + std::to_string(b) + " at " + std::to_string(i);
    if (b < 0x80) continue;
    size_t length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return "no UTF-8 at " + std::to_string(i);
    if (b == 0xC2 && static_cast<uint8_t>(text[i + 1]) <= 0x9F) return "C1 control at " + std::to_string(i);
    i += length - 1;
  }
  return "";
}

// Names and comments made to act on a terminal (clipboard, title, clearing, a line of
// their own) reach it as visible text from every program and command, in the locale's
// characters.
TEST_F(ArcPrograms, ArchiveTextNeverReachesTheTerminalRaw) {
  const std::vector<ArcStoredMember> members = {
      {"\x1b]52;c;eHg=\x07", "clipboard"},
      {"\x1b]0;PWN\x07", "title", "\x1b]0;title\x07"},
      {"\x1b[2J\x1b[H", "clear"},
      {"X\nNo errors", "fake line"},
      {"\x9b" "2J.TXT", "CSI of 8-bit terminals"},
      {"M\x81LLER.TXT", "mueller", "Gr\x81\xe1" "e\x1b[31m"},
      {"DATA.TXT", "\x1b]52;c;eHg=\x07\x1b]0;PWN\x07\x1b[2J\x1b[H\xc2\x9b" "2J\xc2\x9d" "0;x\x07\r\n"},
  };
  arc_spit(scratch / "H.ARC", arc_stored_archive(members, "Fine\r\n\x1b]52;c;aGk=\x07\r\n\x1b[2J"));
  fs::create_directory(scratch / "out");
  const std::string lpr = fake_lpr("true");
  struct Case {
    std::string line;
    std::string input;
  };
  const Case cases[] = {
      {std::string(PKARC) + " -v H.ARC", ""},
      {std::string(PKARC) + " -vc H.ARC", ""},
      {std::string(PKARC) + " -x H.ARC", "\n"},
      {std::string(PKARC) + " -c H.ARC", ""},
      {std::string(PKXARC) + " -t H.ARC", ""},
      {std::string(PKXARC) + " -e H.ARC 'OUT\\' '*.*'", ""},
      {std::string(PKXARC) + " -e H.ARC 'OUT\\' '*.*'", ""},  // a second time: "Skipping"
      {std::string(PKXARC) + " -r H.ARC 'OUT\\' '*.*'", ""},
      {lpr + PKXARC + " -p H.ARC '*.*'", ""},
      {"(" + std::string(PKXARC) + " -c H.ARC '*.*' > /dev/null)", ""},  // the messages; the data is the member's
      {std::string(PKXARC) + " -c H.ARC DATA.TXT | PAGER=cat " + LIST + " /s", ""},  // V's pipe
      {std::string(PKARC) + " -d H.ARC '*.*'", ""},
  };
  for (const char* locale : {"C.UTF-8", "C"}) {
    arc_spit(scratch / "H.ARC", arc_stored_archive(members, "Fine\r\n\x1b]52;c;aGk=\x07\r\n\x1b[2J"));
    fs::remove_all(scratch / "out");
    fs::create_directory(scratch / "out");
    for (const Case& c : cases) {
      run("LC_ALL=" + std::string(locale) + " " + c.line, c.input);
      std::string out = output();
      EXPECT_EQ(terminal_controls(out), "") << locale << " " << c.line << "\n" << out;
      if (std::string(locale) == "C") {
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char ch) { return static_cast<uint8_t>(ch) < 0x80; }))
            << c.line << "\n" << out;
      }
    }
  }
  arc_spit(scratch / "H.ARC", arc_stored_archive(members, "Fine\r\n\x1b]52;c;aGk=\x07\r\n\x1b[2J"));
  run("LC_ALL=C.UTF-8 " + std::string(PKXARC) + " -e H.ARC 'OUT\\' '*.*'", "");
  EXPECT_NE(output().find("refusing member \"\\x1B]0;PWN\\x07\": its name is no 8.3 DOS file name"), std::string::npos)
      << output();
  run("LC_ALL=C.UTF-8 " + std::string(PKARC) + " -vc H.ARC", "");
  std::string listing = output();
  EXPECT_NE(listing.find("Fine\n\\x1B]52;c;aGk=\\x07\n\\x1B[2J\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("X\\x0ANo errors  "), std::string::npos) << listing;
  EXPECT_NE(listing.find("M\xc3\xbcLLER.TXT    "), std::string::npos) << listing;  // one column for ü
  EXPECT_NE(listing.find("Gr\xc3\xbc\xc3\x9f" "e\\x1B[31m"), std::string::npos) << listing;
  run("LC_ALL=C " + std::string(PKARC) + " -v H.ARC", "");
  EXPECT_NE(output().find("M?LLER.TXT"), std::string::npos) << output();
}

// Code page 437 names: a host file whose characters code page 437 holds goes into the
// archive under them, lists in the locale's characters and comes back under its name.
TEST_F(ArcPrograms, CodePage437NamesRoundTrip) {
  arc_spit(scratch / "M\xc3\xbcller.txt", {'m', 'u'});
  ASSERT_EQ(pkarc("-a T.ARC 'M\xc3\xbcller.txt'"), 0) << output();
  ArcDirectory dir = arc_read_directory(file("T.ARC"));
  ASSERT_EQ(dir.members.size(), 1u);
  EXPECT_STREQ(dir.members[0].header.name, "M\x81LLER.TXT");
  ASSERT_EQ(run("LC_ALL=C.UTF-8 " + std::string(PKARC) + " -v T.ARC", ""), 0);
  EXPECT_NE(output().find("M\xc3\xbcLLER.TXT"), std::string::npos) << output();
  fs::create_directory(scratch / "out");
  ASSERT_EQ(pkxarc("-e T.ARC 'OUT\\'"), 0) << output();
  EXPECT_EQ(file("out/m\xc3\xbcller.txt"), (std::vector<uint8_t>{'m', 'u'}));
  // The member named as a host user types it.
  ASSERT_EQ(run("LC_ALL=C.UTF-8 " + std::string(PKXARC) + " -r T.ARC 'OUT\\' 'm\xc3\xbcller.txt'", ""), 0)
      << output();
  EXPECT_NE(output().find("Replacing  M\xc3\xbcLLER.TXT"), std::string::npos) << output();
}

// A member whose name DOS cannot hold is refused by name; it never takes the file of
// the member whose name DOS would cut it to, and names only itself.
TEST_F(ArcPrograms, NamesDosCannotHoldAreRefused) {
  arc_spit(scratch / "T.ARC", arc_stored_archive({{"README.TXT", "first"},
                                                  {"README.TXT1", "second"},
                                                  {"ABCDEFGHIJ1", "one"},
                                                  {"ABCDEFGHIJ2", "two"}}));
  struct Case {
    const char* args;
    int status;
    const char* refused;  // a member the output names as refused ("" none)
  };
  const Case cases[] = {
      {"-e T.ARC 'OUT\\' '*.*'", 1, "README.TXT1"},
      {"-r T.ARC 'OUT\\' '*.*'", 1, "ABCDEFGHIJ2"},
      {"-e T.ARC 'OUT\\' README.TXT", 1, ""},  // README.TXT alone, kept as it is
      {"-r T.ARC 'OUT\\' README.TXT1", 1, "README.TXT1"},
      {"-r T.ARC 'OUT\\' ABCDEFGHIJ1", 1, "ABCDEFGHIJ1"},
  };
  for (const Case& c : cases) {
    fs::remove_all(scratch / "out");
    fs::create_directory(scratch / "out");
    arc_spit(scratch / "out/readme.txt", {'m', 'i', 'n', 'e'});
    bool replacing = std::string(c.args).starts_with("-r") && std::string(c.args).find("*.*") != std::string::npos;
    EXPECT_EQ(pkxarc(c.args), c.status) << c.args << "\n" << output();
    if (*c.refused)
      EXPECT_NE(output().find("refusing member \"" + std::string(c.refused) + "\": its name is no 8.3 DOS file name"),
                std::string::npos)
          << c.args << "\n" << output();
    else
      EXPECT_EQ(output().find("refusing"), std::string::npos) << c.args << "\n" << output();
    std::vector<uint8_t> readme = file("out/readme.txt");
    EXPECT_EQ(std::string(readme.begin(), readme.end()), replacing ? "first" : "mine") << c.args;
    EXPECT_FALSE(fs::exists(scratch / "out/abcdefgh")) << c.args;
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "out"), fs::directory_iterator{}), 1) << c.args;
  }
  // Deleting one of the names deletes that member alone.
  ASSERT_EQ(pkarc("-d T.ARC README.TXT1"), 0) << output();
  ASSERT_EQ(pkarc("-d T.ARC ABCDEFGHIJ2"), 0) << output();
  std::vector<std::string> left;
  for (const ArcMember& m : arc_read_directory(file("T.ARC")).members) left.emplace_back(m.header.name);
  EXPECT_EQ(left, (std::vector<std::string>{"ABCDEFGHIJ1", "README.TXT"}));
}

// Comments typed on the host are kept in code page 437 with CR LF line ends, as DOS
// programs read them, and shown back in the locale's characters.
TEST_F(ArcPrograms, TypedCommentsAreKeptInCodePage437) {
  ASSERT_EQ(pkarc("-a T.ARC A.TXT"), 0);
  const std::string utf8 = "LC_ALL=C.UTF-8 ";
  ASSERT_EQ(run(utf8 + PKARC + " -x T.ARC", "\xc3\x84\xc3\x96\xc3\x9c \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n"
                                            "zweite \xe2\x82\xac\n\n"),
            0)
      << output();
  ASSERT_EQ(run(utf8 + PKARC + " -c T.ARC", "Gr\xc3\xbc\xc3\x9f" "e\n"), 0) << output();
  ArcDirectory dir = arc_read_directory(file("T.ARC"));
  EXPECT_EQ(dir.comment, "\x8e\x99\x9a \xc9\xcd\xbb\r\nzweite ?");  // the euro sign is not in code page 437
  ASSERT_EQ(dir.members.size(), 1u);
  EXPECT_EQ(dir.members[0].comment, "Gr\x81\xe1" "e");
  ASSERT_EQ(run(utf8 + PKARC + " -vc T.ARC", ""), 0);
  EXPECT_NE(output().find("\xc3\x84\xc3\x96\xc3\x9c \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\nzweite ?\n"), std::string::npos)
      << output();
  EXPECT_NE(output().find("              Gr\xc3\xbc\xc3\x9f" "e\n"), std::string::npos) << output();
}

}  // namespace
