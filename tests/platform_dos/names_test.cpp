// DOS names: the alias table, the file-control-block parse and wildcard matching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "platform/dos.h"
#include "platform/dos_state.h"

namespace {

struct Named {
  const char* host;
  const char* dos;
};

// One directory's names and what DOS shows them as.
const Named directory[] = {
    {"README.TXT", "README.TXT"},
    {"readme.txt", "README~1.TXT"},      // differs only in case: the byte-smaller keeps it
    {"Makefile", "MAKEFILE"},
    {"longfilename.text", "LONGFI~1.TEX"},
    {"archive.tar.gz", "ARCHIV~1.GZ"},   // several dots: the extension is the last part
    {"archive.tar.bz2", "ARCHIV~1.BZ2"},  // another extension, numbered apart
    {".profile", "PROFIL~1"},
    {"my file.txt", "MYFILE~1.TXT"},     // characters DOS forbids are left out
    {"x+y", "XY~1"},
    {"caf\xc3\xa9.txt", "CAF\x82.TXT"},         // code page 437 holds every character
    {"M\xc3\xbcller.txt", "M\x81LLER.TXT"},      // ASCII letters alone are upper-cased
    {"M\xc3\xbcllerstra\xc3\x9f" "e.txt", "M\x81LLER~1.TXT"},  // its characters in the alias too
    {"caf\xe9.txt", "CAF~1.TXT"},               // no UTF-8: the byte is left out
    {"\xe2\x82\xac" "5.txt", "5~1.TXT"},           // the euro sign is not in code page 437
    {"\xe2\x98\xba", "_~2"},                      // a glyph of a control byte is no name character
    {"FOO.", "FOO~1"},
    {"PROGRA~1", "PROGRA~1"},            // a real 8.3 name keeps it, the alias moves on
    {"programs and files", "PROGRA~2"},
    {"a-b_c!", "A-B_C!"},
    {"+++", "_~1"},
};

std::vector<DosEntry> entries_of(std::vector<std::string> hosts) {
  std::vector<DosEntry> entries;
  for (const std::string& h : hosts) entries.push_back(DosEntry{h, "", false});
  dos_assign_names(&entries);
  return entries;
}

TEST(DosNames, AliasTable) {
  std::vector<std::string> hosts;
  for (const Named& n : directory) hosts.push_back(n.host);
  std::vector<DosEntry> entries = entries_of(hosts);
  for (const Named& n : directory) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const DosEntry& e) { return e.host == n.host; });
    ASSERT_NE(it, entries.end());
    EXPECT_EQ(it->dos, n.dos) << n.host;
  }
}

TEST(DosNames, AliasesDependOnlyOnTheNames) {
  std::vector<std::string> hosts;
  for (const Named& n : directory) hosts.push_back(n.host);
  std::vector<DosEntry> first = entries_of(hosts);
  std::mt19937 shuffle(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(hosts.begin(), hosts.end(), shuffle);
    std::vector<DosEntry> again = entries_of(hosts);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].dos, first[i].dos);
  }
}

TEST(DosNames, TenAliasesAndMore) {
  std::vector<std::string> hosts;
  for (int i = 1; i <= 11; ++i) hosts.push_back("longname" + std::to_string(100 + i) + ".txt");
  std::vector<DosEntry> entries = entries_of(hosts);
  EXPECT_EQ(entries[0].dos, "LONGNA~1.TXT");
  EXPECT_EQ(entries[8].dos, "LONGNA~9.TXT");
  EXPECT_EQ(entries[9].dos, "LONGN~10.TXT");
  EXPECT_EQ(entries[10].dos, "LONGN~11.TXT");
}

struct Parse {
  const char* text;
  uint8_t drive;
  const char* fcb;
  int result;
  const char* rest;  // what *end points at
};

TEST(DosNames, ParseNameTable) {
  dos_start_plain();
  const Parse cases[] = {
      {"readme.doc", 0, "README  DOC", 0, ""},
      {"*.doc", 0, "????????DOC", 1, ""},
      {"*", 0, "????????   ", 1, ""},
      {"*.*", 0, "???????????", 1, ""},
      {"r*.*", 0, "R??????????", 1, ""},
      {"a?.b", 0, "A?      B  ", 1, ""},
      {"longfilename.text", 0, "LONGFILETEX", 0, ""},
      {"ab*cd.x*y", 0, "AB??????X??", 1, ""},
      {"c:x.y", 3, "X       Y  ", 0, ""},
      {"  name.e more", 0, "NAME    E  ", 0, " more"},
      {"a+b", 0, "A          ", 0, "+b"},
      {"q:x", 17, "X          ", 0xFF, ""},
      {"", 0, "           ", 0, ""},
  };
  for (const Parse& c : cases) {
    DosFcbName fcb;
    std::memset(&fcb, 'Z', sizeof fcb);
    const char* end = nullptr;
    EXPECT_EQ(dos_parse_name(c.text, 0, &fcb, &end), c.result) << c.text;
    EXPECT_EQ(fcb.drive, c.drive) << c.text;
    EXPECT_EQ(std::string(fcb.name, 11), c.fcb) << c.text;
    EXPECT_STREQ(end, c.rest) << c.text;
  }
}

TEST(DosNames, ParseKeepsWhatControlAsks) {
  dos_start_plain();
  DosFcbName fcb = {4, {'O', 'L', 'D', ' ', ' ', ' ', ' ', ' ', 'E', 'X', 'T'}};
  EXPECT_EQ(dos_parse_name(".new", DOS_PARSE_KEEP_DRIVE | DOS_PARSE_KEEP_NAME, &fcb, nullptr), 0);
  EXPECT_EQ(fcb.drive, 4);
  EXPECT_EQ(std::string(fcb.name, 11), "OLD     NEW");
  EXPECT_EQ(dos_parse_name(";x", DOS_PARSE_SKIP_SEPARATOR | DOS_PARSE_KEEP_EXTENSION, &fcb, nullptr), 0);
  EXPECT_EQ(std::string(fcb.name, 11), "X       NEW");
}

struct Match {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(DosNames, WildcardMatchTable) {
  const Match cases[] = {
      {"*.*", "README.TXT", true}, {"*.*", "MAKEFILE", true},  {"*", "MAKEFILE", true},
      {"*", "README.TXT", false},  {"A*.", "ABC", true},        {"A*.", "ABC.TXT", false},
      {"A*", "ABC", true},         {"?", "A", true},            {"?", "AB", false},
      {"A?", "A", true},           {"*.T?T", "X.TXT", true},    {"*.T?T", "X.TT", false},
      {"r*.arc", "READ.ARC", true}, {"R*.ARC", "ARC.ARC", false}, {"????????.???", "A.B", true},
      {"*.", "NOEXT", true},       {"*.", "HAS.EXT", false},    {"readme.txt", "README.TXT", true},
  };
  for (const Match& c : cases) {
    char pattern[11], name[11];
    ASSERT_GE(dos_component_fcb(c.pattern, pattern), 0) << c.pattern;
    ASSERT_EQ(dos_component_fcb(c.name, name), 0) << c.name;
    EXPECT_EQ(dos_fcb_match(pattern, name), c.matches) << c.pattern << " against " << c.name;
  }
}

TEST(DosNames, ComponentsDosRefuses) {
  char fcb[11];
  for (const char* bad : {"a b", "a|b", "a.b.c", ".x", "", "a<b", "a\"b", "a\x01" "b", "a\x7f"})
    EXPECT_EQ(dos_component_fcb(bad, fcb), -1) << bad;
  // Names DOS takes as they stand, and names it would cut or refuse.
  for (const char* whole : {"README.TXT", "readme.txt", "M\x81LLER.TXT", "A", "ABCDEFGH.ABC"})
    EXPECT_TRUE(dos_whole_name(whole)) << whole;
  for (const char* cut : {"README.TXT1", "ABCDEFGHIJ1", "A.B.C", "FOO.", "A B", "X\x1b]0", "*.TXT", "", ".X"})
    EXPECT_FALSE(dos_whole_name(cut)) << cut;
  // Code page 437's characters beyond ASCII are name characters, kept as they are.
  ASSERT_EQ(dos_component_fcb("m\x81ller.t\xe1t", fcb), 0);
  EXPECT_EQ(std::string(fcb, 11), "M\x81LLER  T\xe1T");
}

}  // namespace
