// Archives written by Debian's arc, in every method it makes, read back: names,
// lengths, compressed sizes and methods as arc itself lists them, stamps as the files
// had them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "archive/archive.h"
#include "shell/shell_state.h"
#include "tests/shell/dos_fixture.h"

namespace {

// One line of "arc v": name, length, stowage, size now.
struct Listed {
  uint32_t length = 0;
  std::string stowage;
  uint32_t size = 0;
};

std::map<std::string, Listed> arc_listing(const std::string& archive) {
  std::map<std::string, Listed> listed;
  std::string command = "arc v " + archive + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return listed;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream words(line);
    std::string name, stowage, factor;
    Listed entry;
    if (!(words >> name >> entry.length >> stowage >> factor >> entry.size)) continue;
    // A member line has its factor as "34%", or "---" for an empty file.
    if (name == "Total" || (factor.back() != '%' && factor != "---")) continue;
    entry.stowage = stowage;
    listed[name] = entry;
  }
  pclose(pipe);
  return listed;
}

// The method byte each of arc's stowage words stands for.
int method_of(const std::string& stowage) {
  static const std::map<std::string, int> methods = {
      {"--", 2}, {"Packed", 3}, {"Squeezed", 4}, {"Crunched", 8}, {"Squashed", 9}};
  auto found = methods.find(stowage);
  return found == methods.end() ? -1 : found->second;
}

class ArchivePeerArc : public DosDirectory {
 protected:
  void SetUp() override {
    if (std::system("command -v arc >/dev/null 2>&1") != 0) GTEST_SKIP() << "arc is not installed";
    DosDirectory::SetUp();
    table.assign(502, ArcEntry{});
    shell.entry_table = table.data();
    // Contents that make arc choose each of its methods.
    std::mt19937 random(7);
    std::string noise, runs, skewed, text;
    for (int k = 0; k < 2000; ++k) noise += static_cast<char>(random());
    while (runs.size() < 6000) runs += std::string(40 + random() % 160, static_cast<char>(random()));
    for (int k = 0; k < 3000; ++k)
      skewed += static_cast<char>(random() % 100 < 40 ? 0 : 30 + random() % 50);
    for (int k = 0; k < 3000; ++k) text += "ab"[random() % 2];
    write_file("NOISE.BIN", noise);
    write_file("RUNS.BIN", runs);
    write_file("SKEWED.BIN", skewed);
    write_file("TEXT.TXT", text);
    write_file("TINY.TXT", "abc");
    write_file("EMPTY.TXT", "");
  }

  // Makes the archive with arc's command letters, reads it, compares every member.
  void check(const std::string& letters, const std::string& archive,
             const std::map<std::string, int>& expected_methods) {
    std::string command = "arc " + letters + " " + archive +
                          " NOISE.BIN RUNS.BIN SKEWED.BIN TEXT.TXT TINY.TXT EMPTY.TXT >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str()));
    std::map<std::string, Listed> listed = arc_listing(archive);
    ASSERT_FALSE(listed.empty());
    ASSERT_EQ(read_ok, read_archive(archive.c_str()));
    ASSERT_EQ(static_cast<int16_t>(listed.size() - 1), shell.last_entry);
    for (int16_t i = 0; i <= shell.last_entry; ++i) {
      const ArcEntry& entry = shell.entry_table[i];
      SCOPED_TRACE(entry.name);
      ASSERT_EQ(1u, listed.count(entry.name));
      const Listed& peer = listed[entry.name];
      EXPECT_EQ(peer.length, entry.length);
      EXPECT_EQ(peer.size, entry.size);
      EXPECT_EQ(method_of(peer.stowage), entry.method);
      auto wanted = expected_methods.find(entry.name);
      if (wanted != expected_methods.end()) {
        EXPECT_EQ(wanted->second, entry.method);
      }
      DosFind source;
      ASSERT_EQ(0, dos_find_first(entry.name, 0, &source));
      EXPECT_EQ(source.size, entry.length);
      EXPECT_EQ(source.date, entry.date);
      EXPECT_EQ(source.time, entry.time);
    }
  }
  std::vector<ArcEntry> table;
};

TEST_F(ArchivePeerArc, EveryMethodArcMakes) {
  check("a", "PEER.ARC",
        {{"NOISE.BIN", 2}, {"RUNS.BIN", 3}, {"SKEWED.BIN", 4}, {"TEXT.TXT", 8}});
  check("aq", "SQUASH.ARC", {{"TEXT.TXT", 9}});
  check("as", "STORED.ARC", {{"TEXT.TXT", 2}, {"RUNS.BIN", 2}});
}

}  // namespace
