// The screen as a window showed it while it waited for a key: the headless front types
// a key script into the code under test, and each <dump> in the script records the
// screen (code page 437 shown as UTF-8) at the next key wait.
//
//   auto screens = screens_at_keys(host_dir / "dump", "<dump>x", [] { statistics_window(); });
//   EXPECT_EQ(screens[0].text(4, 9, 20), "Total Bytes Archived");
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/front_headless.h"
#include "platform/fronts.h"

// One dumped screen, a UTF-8 character and an attribute byte per cell.
struct DumpedScreen {
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> attrs;  // rows of 160 hex digits

  // The attribute byte at row r, column c (0 off the screen).
  int attr(int r, int c) const {
    if (r >= int(attrs.size()) || c * 2 + 2 > int(attrs[r].size())) return 0;
    return std::stoi(attrs[r].substr(size_t(c) * 2, 2), nullptr, 16);
  }

  // n cells of row r from column c.
  std::string text(int r, int c, int n) const {
    std::string out;
    for (int i = c; i < c + n && r < int(cells.size()) && i < int(cells[r].size()); ++i) out += cells[r][i];
    return out;
  }
  // Row r with trailing blanks removed.
  std::string row(int r) const {
    std::string out = text(r, 0, 80);
    return out.substr(0, out.find_last_not_of(' ') + 1);
  }
};

// Runs body with the keys of script (which must hold every key body reads) and returns
// the screen of each dump, in order.
inline std::vector<DumpedScreen> screens_at_keys(const std::filesystem::path& dump_path,
                                                 const std::string& script,
                                                 const std::function<void()>& body) {
  std::filesystem::remove(dump_path);
  headless_start_with(script, dump_path.c_str());
  set_front_kind(FrontKind::headless);
  body();
  set_front_kind(FrontKind::none);
  std::vector<DumpedScreen> screens;
  std::ifstream in(dump_path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("=== dump", 0) != 0) continue;
    std::getline(in, line);  // rows N, mode M, ...
    int rows = std::stoi(line.substr(5));
    DumpedScreen screen;
    for (int r = 0; r < rows && std::getline(in, line); ++r) {
      std::vector<std::string> row;
      for (size_t i = 0; i < line.size();) {
        size_t length = 1;
        while (i + length < line.size() && (uint8_t(line[i + length]) & 0xC0) == 0x80) ++length;
        row.push_back(line.substr(i, length));
        i += length;
      }
      screen.cells.push_back(row);
    }
    std::getline(in, line);  // --- attributes
    for (int r = 0; r < rows && std::getline(in, line); ++r) screen.attrs.push_back(line);
    screens.push_back(screen);
  }
  return screens;
}
