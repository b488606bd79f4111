// Ordering of the archive listing: the three keys on the listing's own examples, the
// extension key's edges, whole records moving, and the prompt that takes only N, E or D.
#include "archive_window/sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/archive_window/screen_at_key.h"
#include "tests/support/shell_machine.h"

namespace {

constexpr uint16_t dos_date(int year, int month, int day) {
  return uint16_t(((year - 1980) << 9) | (month << 5) | day);
}

class Sort : public ShellMachine {
 protected:
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int16_t i = 0; i <= shell.last_entry; ++i) out.push_back(shell.entry_table[i].name);
    return out;
  }
};

TEST_F(Sort, ThreeOrders) {
  struct Member {
    const char* name;
    uint16_t date;
  };
  struct Case {
    char mode;
    std::vector<Member> members;
    std::vector<std::string> order;
  } cases[] = {
      {'N', {{"B", 0}, {"AB", 0}, {"A", 0}}, {"A", "AB", "B"}},
      // Keys "C  A", "COMB", "C  Z": the extension padded to three, then the name.
      {'E', {{"Z.C", 0}, {"B.COM", 0}, {"A.C", 0}}, {"A.C", "Z.C", "B.COM"}},
      // No extension: the empty key, before every name with one.
      {'E', {{"A.TXT", 0}, {"README", 0}, {"B.DOC", 0}}, {"README", "B.DOC", "A.TXT"}},
      {'D',
       {{"OLD", dos_date(1988, 12, 7)}, {"NEW", dos_date(1989, 1, 2)}, {"OLDEST", dos_date(1987, 5, 5)}},
       {"NEW", "OLD", "OLDEST"}},
  };
  for (const Case& c : cases) {
    shell.last_entry = -1;
    for (const Member& m : c.members) add_entry(m.name, 1, 1, m.date);
    sort_mode = c.mode;
    sort_entries();
    EXPECT_EQ(c.order, names()) << c.mode;
  }
}

TEST_F(Sort, ComparisonEdges) {
  struct Case {
    char mode;
    const char *a, *b;
    uint16_t date_a, date_b, time_a, time_b;
    int sign;  // of compare_entries(a, b)
  } cases[] = {
      {'N', "A.TXT", "A.TXT", 0, 0, 0, 0, 0},
      {'N', "\xE1.TXT", "Z.TXT", 0, 0, 0, 0, 1},          // unsigned bytes: 0xE1 after Z
      {'E', "X.ABCD", "X.ABC", 0, 0, 0, 0, 0},             // only three extension characters count
      {'E', "A.B.C", "README", 0, 0, 0, 0, 0},             // two dots: the empty key
      {'E', "LONGNAME.C", "LONGNAME.C", 0, 0, 0, 0, 0},
      {'E', "B.C", "AB.C", 0, 0, 0, 0, 1},                 // "C  B" after "C  AB"
      {'D', "A", "B", dos_date(1990, 1, 1), dos_date(1990, 1, 1), 100, 200, 0},  // the time is not looked at
      {'D', "A", "B", dos_date(2100, 1, 1), dos_date(1990, 1, 1), 0, 0, -1},     // unsigned date words
  };
  for (const Case& c : cases) {
    shell.last_entry = -1;
    ArcEntry& a = add_entry(c.a, 1, 1, c.date_a, c.time_a);
    ArcEntry& b = add_entry(c.b, 1, 1, c.date_b, c.time_b);
    sort_mode = c.mode;
    int16_t result = compare_entries(&a, &b);
    EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << c.mode << " " << c.a << " " << c.b;
    result = compare_entries(&b, &a);
    EXPECT_EQ(-c.sign, (result > 0) - (result < 0)) << c.mode << " " << c.b << " " << c.a;
  }
}

TEST_F(Sort, WholeRecordsMove) {
  add_entry("B.TXT", 20, 200, dos_date(1990, 2, 2), 7, 9).tag = 0xFFFF;
  add_entry("A.TXT", 10, 100, dos_date(1990, 1, 1), 5, 2);
  sort_mode = 'N';
  sort_entries();
  const ArcEntry& second = shell.entry_table[1];
  EXPECT_STREQ("B.TXT", second.name);
  EXPECT_EQ(20u, second.size);
  EXPECT_EQ(200u, second.length);
  EXPECT_EQ(dos_date(1990, 2, 2), second.date);
  EXPECT_EQ(7, second.time);
  EXPECT_EQ(9, second.method);
  EXPECT_EQ(0xFFFF, second.tag);
  EXPECT_EQ(0, shell.entry_table[0].tag);
}

TEST_F(Sort, PromptTakesOnlyNEOrDAndPutsTheScreenBack) {
  put_text(6, 0, 0x1F, "archive window row six");
  std::vector<uint8_t> before(cell(0, 0), cell(0, 0) + shell.screen_bytes);
  sort_mode = 'N';
  auto screens = screens_at_keys(host_dir / "dump", "<dump><Esc><Enter><F9>x<dump>e", [] { sort_prompt(); });
  EXPECT_EQ('E', sort_mode);
  ASSERT_EQ(2u, screens.size());
  for (const DumpedScreen& screen : screens) {
    EXPECT_NE(std::string::npos, screen.row(5).find("[Sort by Name, Ext, Date?]"));
    EXPECT_EQ("Enter N,E, or D==>", screen.text(6, 2, 18));
  }
  EXPECT_EQ(before, std::vector<uint8_t>(cell(0, 0), cell(0, 0) + shell.screen_bytes));

  for (auto [keys, mode] : {std::pair{"d", 'D'}, {"N", 'N'}}) {
    screens_at_keys(host_dir / "dump", keys, [] { sort_prompt(); });
    EXPECT_EQ(mode, sort_mode) << keys;
  }
}

}  // namespace
