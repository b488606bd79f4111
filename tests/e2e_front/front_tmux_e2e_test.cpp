// The sample program on the terminal front, in a tmux pane: the cells and colours the
// pane shows, keys reaching the program, and the terminal given back afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A cell of the pane as capture-pane -e shows it: the character and its colours in
// the terminal's numbering (0-15, -1 for the default).
struct PaneCell {
  std::string ch;
  int fg = -1;
  int bg = -1;
  bool reverse = false;
};
using Pane = std::vector<std::vector<PaneCell>>;

// Applies the SGR parameters of one escape sequence to the colours and reverse video.
void apply_sgr(const std::string& parameters, int* fg, int* bg, bool* reverse) {
  std::vector<int> values;
  std::stringstream in(parameters);
  std::string item;
  while (std::getline(in, item, ';')) values.push_back(item.empty() ? 0 : std::stoi(item));
  if (values.empty()) values.push_back(0);
  for (size_t i = 0; i < values.size(); ++i) {
    int v = values[i];
    if (v == 0) *fg = *bg = -1, *reverse = false;
    else if (v == 7) *reverse = true;
    else if (v == 27) *reverse = false;
    else if (v >= 30 && v <= 37) *fg = v - 30;
    else if (v == 39) *fg = -1;
    else if (v >= 40 && v <= 47) *bg = v - 40;
    else if (v == 49) *bg = -1;
    else if (v >= 90 && v <= 97) *fg = v - 90 + 8;
    else if (v >= 100 && v <= 107) *bg = v - 100 + 8;
    else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      (v == 38 ? *fg : *bg) = values[i + 2];
      i += 2;
    }
  }
}

// The pane's rows from capture-pane -p -e output. tmux writes only the changes from
// cell to cell, so the colours in force run on from one line into the next.
Pane parse_capture(const std::string& text) {
  Pane pane;
  std::stringstream in(text);
  std::string line;
  int fg = -1, bg = -1;
  bool reverse = false;
  while (std::getline(in, line)) {
    std::vector<PaneCell> row;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\033' && i + 1 < line.size() && line[i + 1] == '[') {
        size_t end = line.find_first_of("ABCDEFGHJKSTfmsu", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') apply_sgr(line.substr(i + 2, end - i - 2), &fg, &bg, &reverse);
        i = end + 1;
        continue;
      }
      uint8_t first = uint8_t(line[i]);
      size_t length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : 4;
      row.push_back({line.substr(i, length), fg, bg, reverse});
      i += length;
    }
    pane.push_back(row);
  }
  return pane;
}

std::string row_text(const Pane& pane, size_t r) {
  std::string text;
  if (r < pane.size()) {
    for (const PaneCell& cell : pane[r]) text += cell.ch;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A tmux server of our own, one session "t" of 80 x 25 running sh.
class TmuxPane : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    socket_ = "tovel-e2e-" + std::to_string(getpid());
    config_ = ::testing::TempDir() + socket_ + ".conf";
    std::ofstream(config_) << "set -g default-terminal tmux-256color\nset -g escape-time 0\nset -g status off\n";
    ASSERT_EQ(tmux("new-session -d -s t -x 80 -y 25 \"env -u TOVEL_FRONT LANG=C.UTF-8 PS1='$ ' sh\""), 0);
    started_ = true;
    // The shell's first prompt before typing: text typed ahead of it is echoed again
    // with the prompt, and no row would read "before-run" alone.
    ASSERT_TRUE(wait_for([&](const Pane& pane) { return has_row(pane, "$"); })) << capture_text();
    send_text("echo before-run");
    send_key("Enter");
    ASSERT_TRUE(wait_for([&](const Pane& pane) { return has_row(pane, "before-run"); })) << capture_text();
  }
  void TearDown() override {
    if (started_) tmux("kill-server");
    if (!config_.empty()) unlink(config_.c_str());
  }

  // Runs a tmux command on our server; its exit status. Output goes to *out if given.
  int tmux(const std::string& arguments, std::string* out = nullptr) {
    std::string command = "tmux -u -L " + socket_ + " -f " + config_ + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    if (out) *out = text;
    return pclose(pipe);
  }
  void send_text(const std::string& text) { tmux("send-keys -t t -l '" + text + "'"); }
  void send_key(const std::string& key) { tmux("send-keys -t t " + key); }
  std::string capture_text() {
    std::string text;
    tmux("capture-pane -p -e -t t", &text);
    return text;
  }
  std::string display(const std::string& format) {
    std::string text;
    tmux("display-message -p -t t '" + format + "'", &text);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  static bool has_row(const Pane& pane, const std::string& text) {
    for (size_t r = 0; r < pane.size(); ++r) {
      if (row_text(pane, r) == text) return true;
    }
    return false;
  }
  // The first row that starts with the text, or -1.
  static int row_starting(const Pane& pane, const std::string& start) {
    for (size_t r = 0; r < pane.size(); ++r) {
      if (row_text(pane, r).rfind(start, 0) == 0) return int(r);
    }
    return -1;
  }
  // Polls the pane until the condition holds; the bound only keeps a failing test
  // from hanging, so it is far beyond what a loaded machine takes.
  bool wait_for(const std::function<bool(const Pane&)>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition(parse_capture(capture_text()))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return false;
  }
  // Runs the sample, its standard error sent where redirection says (a sanitizer's
  // report would fill the pane).
  void start_sample(const std::string& redirection = "") {
    send_text(std::string(FRONT_SAMPLE) + redirection + "; echo status=$?");
    send_key("Enter");
    // The whole first picture: its top row and its last.
    ASSERT_TRUE(wait_for([](const Pane& pane) {
      return row_text(pane, 0) == "Hello" && row_text(pane, 24).find("bottom") != std::string::npos;
    })) << capture_text();
  }
  // The key line the sample shows after a key.
  bool shows_key(const char* key_name, const std::string& line) {
    send_key(key_name);
    return wait_for([&](const Pane& pane) { return row_text(pane, 5) == line; });
  }

  std::string socket_;
  std::string config_;
  bool started_ = false;
};

TEST_F(TmuxPane, DrawsInColourReadsKeysAndGivesTheTerminalBack) {
  start_sample();
  EXPECT_EQ(display("#{alternate_on}"), "1");
  Pane pane = parse_capture(capture_text());
  // Terminal colour numbers: PC blue 1 is the terminal's 4, PC red 4 its 1.
  const struct { size_t row, column; const char* ch; int fg, bg; } cells[] = {
      {0, 0, "H", 15, 4}, {1, 0, "W", 11, 1}, {2, 0, "╔", 10, 0}, {2, 1, "═", 10, 0},
      {3, 0, "░", 7, 0},  {3, 2, "▓", 7, 0},  {4, 0, "B", 0, 15}, {24, 70, "b", 0, 6},
  };
  for (const auto& c : cells) {
    ASSERT_LT(c.row, pane.size());
    ASSERT_LT(c.column, pane[c.row].size());
    const PaneCell& cell = pane[c.row][c.column];
    EXPECT_EQ(cell.ch, c.ch) << c.row << "," << c.column;
    EXPECT_EQ(cell.fg, c.fg) << c.row << "," << c.column;
    EXPECT_EQ(cell.bg, c.bg) << c.row << "," << c.column;
  }
  EXPECT_EQ(display("#{cursor_x},#{cursor_y}"), "0,6");
  const struct { const char* key; const char* line; } keys[] = {
      {"x", "key 2D78"},      {"M-x", "key 2D00"}, {"F1", "key 3B00"},   {"C-Home", "key 7700"},
      {"C-End", "key 7500"},  {"C-e", "key 1205"}, {"Enter", "key 1C0D"}, {"BSpace", "key 0E08"},
      {"Up", "key 4800"},     {"PageDown", "key 5100"},
  };
  for (const auto& k : keys) EXPECT_TRUE(shows_key(k.key, k.line)) << k.key << "\n" << capture_text();
  send_key("Escape");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=3"); })) << capture_text();
  EXPECT_EQ(display("#{alternate_on}"), "0");
  Pane after = parse_capture(capture_text());
  EXPECT_TRUE(has_row(after, "before-run"));
  EXPECT_FALSE(has_row(after, "Hello"));
}

TEST_F(TmuxPane, SignalsGiveTheTerminalBack) {
  // The status the shell reports; "" where it reports none (sh drops the rest of the
  // line after a SIGINT) or the build decides it (a sanitizer takes SIGSEGV over).
  const struct { int signal_number; const char* status; } cases[] = {
      {SIGTERM, "status=143"}, {SIGHUP, "status=129"}, {SIGINT, ""}, {SIGSEGV, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal_number);
    std::string marker = "run-" + std::to_string(c.signal_number);
    send_text("echo " + marker);
    send_key("Enter");
    // Typed ahead, the next command line would be echoed onto the marker's row.
    ASSERT_TRUE(wait_for([&](const Pane& p) { return has_row(p, marker); })) << capture_text();
    start_sample(" 2>/dev/null");
    // The sample is the pane shell's child.
    std::string shell = display("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t sample = 0;
    children >> sample;
    ASSERT_GT(sample, 0);
    kill(sample, c.signal_number);
    // Back at the shell's prompt below this run's marker, the status on the way.
    bool status_seen = false;
    EXPECT_TRUE(wait_for([&](const Pane& p) {
      bool below_marker = false;
      for (size_t r = 0; r < p.size(); ++r) {
        std::string row = row_text(p, r);
        if (row == marker) below_marker = true;
        if (below_marker && *c.status && row == c.status) status_seen = true;
        if (below_marker && row == "$") return true;
      }
      return false;
    })) << capture_text();
    EXPECT_TRUE(status_seen || !*c.status) << capture_text();
    EXPECT_EQ(display("#{alternate_on}"), "0");
    EXPECT_FALSE(has_row(parse_capture(capture_text()), "Hello"));
  }
}

TEST_F(TmuxPane, AbortGivesTheTerminalBack) {
  start_sample();
  send_text("!");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=134"); })) << capture_text();
  EXPECT_EQ(display("#{alternate_on}"), "0");
  EXPECT_TRUE(has_row(parse_capture(capture_text()), "before-run"));
}

// The notice's first line for a terminal size.
std::string notice_for(const std::string& size) { return "This terminal is " + size + "."; }

TEST_F(TmuxPane, TooSmallTerminalShowsANoticeUntilItGrows) {
  start_sample();
  // Each size the terminal takes while too small is named; keys meanwhile are dropped.
  for (const char* size : {"60 x 20", "70 x 24", "80 x 19"}) {
    std::string columns(size, 2), lines(size + 5);
    tmux("resize-window -t t -x " + columns + " -y " + lines);
    EXPECT_TRUE(wait_for([&](const Pane& p) {
      return has_row(p, notice_for(size)) && has_row(p, "Ctrl-C or Esc twice ends the program.");
    })) << capture_text();
    send_key("x");
  }
  tmux("resize-window -t t -x 80 -y 25");
  EXPECT_TRUE(wait_for([](const Pane& p) { return row_text(p, 0) == "Hello" && row_text(p, 2) == "╔══╗"; }))
      << capture_text();
  EXPECT_EQ(row_text(parse_capture(capture_text()), 5), "");
  send_key("Escape");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=3"); })) << capture_text();
}

TEST_F(TmuxPane, CtrlCAtTheNoticeEndsTheProgramWithTheTerminalRestored) {
  start_sample(" 2>/dev/null");
  tmux("resize-window -t t -x 60 -y 20");
  ASSERT_TRUE(wait_for([](const Pane& p) { return has_row(p, notice_for("60 x 20")); })) << capture_text();
  send_key("C-c");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=130"); })) << capture_text();
  EXPECT_EQ(display("#{alternate_on}"), "0");
  Pane after = parse_capture(capture_text());
  EXPECT_TRUE(has_row(after, "before-run"));
  EXPECT_FALSE(has_row(after, notice_for("60 x 20")));
}

// On 24 lines the pane shows 24 of the 25 PC rows: a hint until the first key, the
// first picture from its top row, then the window follows the marker (cursor hidden)
// and the cursor (shown) from the top row to the bottom one and back; Shift-Down and
// Shift-Up move it, and the pane's title shows the PC's top row.
TEST_F(TmuxPane, ShortPaneFollowsTheMarkerAndTheCursorAndShiftArrowsMoveIt) {
  tmux("resize-window -t t -x 80 -y 24");
  send_text(std::string(FRONT_SAMPLE) + " 2>/dev/null; echo status=$?");
  send_key("Enter");
  ASSERT_TRUE(wait_for([](const Pane& p) {
    return row_text(p, 0) == "Hello" && row_text(p, 23) == "Showing 24 of 25 rows; Shift-Up and Shift-Down move the view.";
  })) << capture_text();
  EXPECT_EQ(display("#{alternate_on}"), "1");
  EXPECT_EQ(display("#{pane_title}"), "Hello");
  const std::string marker = "========>";
  // The first PC row on the pane (0 or 1, told by the row's text), or -1.
  auto top_of = [](const Pane& p) {
    std::string first = row_text(p, 0);
    return first.rfind("Hello", 0) == 0 ? 0 : first.rfind("Warning", 0) == 0 ? 1 : -1;
  };
  // True when the pane shows PC row `row` with the marker on it.
  auto marker_on = [&](int row) {
    return [&, row](const Pane& p) {
      int top = top_of(p);
      if (top < 0 || row - top < 0 || row - top > 23 || size_t(row - top) >= p.size()) return false;
      const std::vector<PaneCell>& line = p[size_t(row - top)];
      std::string drawn;
      for (size_t c = 20; c < 29 && c < line.size(); ++c) drawn += line[c].ch;
      return drawn == marker;
    };
  };
  send_text("h");  // cursor hidden; the hint goes with the first key
  ASSERT_TRUE(wait_for([](const Pane& p) { return row_text(p, 23).empty(); })) << capture_text();
  int row = 6;
  // Moves the marker a number of rows; false (reported) when it is not seen in view.
  auto move = [&](const char* key, int steps) {
    for (int i = 0; i < steps; ++i) {
      send_text(key);
      row += *key == 'j' ? 1 : -1;
      if (!wait_for(marker_on(row))) {
        ADD_FAILURE() << "marker on row " << row << "\n" << capture_text();
        return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(move("j", 18));
  EXPECT_EQ(top_of(parse_capture(capture_text())), 1);
  ASSERT_TRUE(move("k", 24));
  EXPECT_EQ(top_of(parse_capture(capture_text())), 0);
  send_key("S-Down");
  EXPECT_TRUE(wait_for([&](const Pane& p) { return top_of(p) == 1 && row_text(p, 23).find("bottom") != std::string::npos; }))
      << capture_text();
  send_key("S-Up");
  EXPECT_TRUE(wait_for([&](const Pane& p) { return top_of(p) == 0; })) << capture_text();
  EXPECT_EQ(row_text(parse_capture(capture_text()), 5), "key 256B");  // the last key the program had is k
  // With the cursor shown, it is where the PC has it, on the marker's row.
  send_text("h");
  ASSERT_TRUE(move("j", 24));
  EXPECT_EQ(display("#{cursor_x},#{cursor_y}"), "0,23");
  ASSERT_TRUE(move("k", 24));
  EXPECT_EQ(display("#{cursor_x},#{cursor_y}"), "0,0");
  send_key("Escape");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=3"); })) << capture_text();
  EXPECT_EQ(display("#{alternate_on}"), "0");
}

// A terminal without an alternate screen is cleared at the end: nothing of the
// picture, nor of what was there before, is left; the shell goes on at the top.
TEST_F(TmuxPane, TerminalWithoutAnAlternateScreenIsLeftClear) {
  send_text("TERM=linux " + std::string(FRONT_SAMPLE) + " 2>/dev/null; echo status=$?");
  send_key("Enter");
  ASSERT_TRUE(wait_for([](const Pane& p) { return row_text(p, 0) == "Hello"; })) << capture_text();
  send_key("Escape");
  ASSERT_TRUE(wait_for([](const Pane& p) { return row_text(p, 0) == "status=3"; })) << capture_text();
  Pane after = parse_capture(capture_text());
  for (size_t r = 1; r < after.size(); ++r) {
    std::string text = row_text(after, r);
    EXPECT_TRUE(text == "" || text == "$") << r << ": " << text;
  }
}

// Terminal types that cannot place the cursor end the program at once, before anything
// is drawn: a message on standard error and status 2.
TEST_F(TmuxPane, TerminalThatCannotPlaceTheCursorIsRefused) {
  const struct { const char* setting; const char* message; } cases[] = {
      {"TERM=dumb", "the terminal type \"dumb\" cannot place the cursor, which a full-screen program needs."},
      {"-u TERM", "TERM is not set; set it to the terminal's type (for instance xterm-256color)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    send_text("env " + std::string(c.setting) + " " + FRONT_SAMPLE + "; echo status=$?");
    send_key("Enter");
    // The message may wrap at the pane's edge: compared without blanks.
    auto squeezed = [](std::string text) {
      std::erase(text, ' ');
      return text;
    };
    std::string message = squeezed(std::string(FRONT_SAMPLE) + ": " + c.message);
    EXPECT_TRUE(wait_for([&](const Pane& p) {
      std::string all;
      for (size_t r = 0; r < p.size(); ++r) all += row_text(p, r);
      return squeezed(all).find(message) != std::string::npos && has_row(p, "status=2");
    })) << capture_text();
    EXPECT_EQ(display("#{alternate_on}"), "0");
    EXPECT_TRUE(has_row(parse_capture(capture_text()), "before-run"));
  }
}

#ifdef TOVEL_PATH
// tovel in the pane, on an archive of 30 members M01.TXT... ("member N", "second
// line") in a directory of its own.
class TovelPane : public TmuxPane {
 protected:
  void SetUp() override {
    TmuxPane::SetUp();
    if (IsSkipped()) return;
    char pattern[] = "/tmp/twXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (int i = 1; i <= members; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "/M%02d.TXT", i);
      std::ofstream(dir_ + name) << "member " << i << "\nsecond line\n";
    }
    ASSERT_EQ(std::system(("cd " + dir_ + " && " PKARC_PATH " -a T.ARC '*.TXT' >/dev/null && rm M*.TXT").c_str()), 0);
  }
  void TearDown() override {
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
    TmuxPane::TearDown();
  }
  // Starts tovel with the arguments and what goes before it on the command line.
  void start_tovel(const std::string& arguments, const std::string& before = "") {
    send_text("cd " + dir_ + " && " + before + TOVEL_PATH " " + arguments + "; echo status=$?");
    send_key("Enter");
  }
  static bool title_on_top(const Pane& p) {
    return row_text(p, 0).rfind("┌", 0) == 0 && row_text(p, 0).find("T.ARC]") != std::string::npos;
  }
  static constexpr int members = 30;
  std::string dir_;
};

// On 24 lines: the first window from its title row, the hint over the bottom line;
// the marker stays in view on each member from the first to the last (the list
// scrolling under it) and back with the title row above it; Shift-Down shows the key
// line, Shift-Up the title again; the pane's title names the archive.
TEST_F(TovelPane, ShortPaneKeepsTheTitleAndTheMarkerInView) {
  tmux("resize-window -t t -x 80 -y 24");
  start_tovel("T.ARC 2>/dev/null");
  ASSERT_TRUE(wait_for([](const Pane& p) {
    return title_on_top(p) && row_text(p, 23).rfind("Showing 24 of 25 rows", 0) == 0;
  })) << capture_text();
  EXPECT_NE(display("#{pane_title}").find("T.ARC]"), std::string::npos) << display("#{pane_title}");
  // The marker on member i, the title row on top.
  auto marker_on = [](int i) {
    char name[16];
    std::snprintf(name, sizeof name, "M%02d.TXT", i);
    std::string start = std::string("│════════>") + name;
    return [start](const Pane& p) { return title_on_top(p) && row_starting(p, start) >= 0; };
  };
  int at = 1;
  // Moves the marker a number of members; false (reported) when it is not seen in view.
  auto move = [&](const char* key, int steps) {
    for (int i = 0; i < steps; ++i) {
      send_key(key);
      at += std::string(key) == "Down" ? 1 : -1;
      if (!wait_for(marker_on(at))) {
        ADD_FAILURE() << "marker on member " << at << "\n" << capture_text();
        return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(move("Down", members - 1) && move("Up", members - 1));
  send_key("S-Down");
  EXPECT_TRUE(wait_for([](const Pane& p) { return row_text(p, 23).find("ESC=EXIT") != std::string::npos; }))
      << capture_text();
  send_key("S-Up");
  EXPECT_TRUE(wait_for(title_on_top)) << capture_text();
  send_key("Escape");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=0"); })) << capture_text();
  EXPECT_EQ(display("#{alternate_on}"), "0");
}

// The viewer runs on the 24 rows in view: the member's first line on the pane's top.
TEST_F(TovelPane, ShortPaneShowsTheViewerFromItsFirstLine) {
  tmux("resize-window -t t -x 80 -y 24");
  start_tovel("T.ARC 2>/dev/null", "PAGER=less LESS= ");
  ASSERT_TRUE(wait_for(title_on_top)) << capture_text();
  send_key("V");
  EXPECT_TRUE(wait_for([](const Pane& p) { return row_text(p, 0) == "member 1" && row_text(p, 1) == "second line"; }))
      << capture_text();
  send_key("q");
  EXPECT_TRUE(wait_for(title_on_top)) << capture_text();
  send_key("Escape");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=0"); })) << capture_text();
}

// A start-up failure on 24 lines: the message is in view while tovel waits for the
// key, and stays on the terminal after it, with status 1.
TEST_F(TovelPane, FailureMessageIsSeenAndStaysAfterTheEnd) {
  tmux("resize-window -t t -x 80 -y 24");
  start_tovel("NOSUCH.ARC");
  auto message = [](const Pane& p) {
    for (size_t r = 0; r < p.size(); ++r)
      if (row_text(p, r).rfind("File ", 0) == 0 && row_text(p, r).find("NOSUCH.ARC not found.") != std::string::npos)
        return true;
    return false;
  };
  ASSERT_TRUE(wait_for([&](const Pane& p) { return message(p) && display("#{alternate_on}") == "1"; }))
      << capture_text();
  send_key("x");
  EXPECT_TRUE(wait_for([&](const Pane& p) { return message(p) && has_row(p, "status=1"); })) << capture_text();
  EXPECT_EQ(display("#{alternate_on}"), "0");
}

// Keys typed while the extractor runs, which it never reads, are tovel's when it is
// back: E, Down, Down leave the marker on the third member.
TEST_F(TovelPane, KeysTheChildNeverReadsAreKept) {
  start_tovel("T.ARC 2>/dev/null");
  ASSERT_TRUE(wait_for(title_on_top)) << capture_text();
  send_key("E Down Down");
  EXPECT_TRUE(wait_for([](const Pane& p) { return row_starting(p, "│════════>M03.TXT") >= 0; })) << capture_text();
  send_key("Escape");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=0"); })) << capture_text();
}

// The terminal made shorter while the DOS shell of F10 runs: the shell's terminal
// shrinks with it (stty, a host program, says so), and its prompt stays in view.
TEST_F(TovelPane, ChildTerminalFollowsAResize) {
  start_tovel("T.ARC 2>/dev/null");
  ASSERT_TRUE(wait_for(title_on_top)) << capture_text();
  send_key("F10");
  ASSERT_TRUE(wait_for([](const Pane& p) { return has_row(p, "ENTER 'EXIT' TO RETURN TO TOVEL"); })) << capture_text();
  tmux("resize-window -t t -x 80 -y 20");
  send_text("stty size");
  send_key("Enter");
  EXPECT_TRUE(wait_for([](const Pane& p) {
    for (size_t r = 0; r + 2 < p.size() && p.size() == 20; ++r)
      if (row_text(p, r) == "20 80") return row_text(p, r + 2).ends_with(">");
    return false;
  })) << capture_text();
  send_text("EXIT");
  send_key("Enter");
  EXPECT_TRUE(wait_for(title_on_top)) << capture_text();
  send_key("Escape");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=0"); })) << capture_text();
}

// tovelcfg on 24 lines: its colour test window from the title row on, and its first
// prompt on the top line.
TEST_F(TovelPane, ShortPaneShowsTovelcfgsTitleAndFirstPrompt) {
  tmux("resize-window -t t -x 80 -y 24");
  send_text("cd " + dir_ + " && " TOVELCFG_PATH " 2>/dev/null; echo status=$?");
  send_key("Enter");
  EXPECT_TRUE(wait_for([](const Pane& p) { return row_text(p, 0).find("[COLOR TEST WINDOW]") != std::string::npos; }))
      << capture_text();
  // Esc leaves each colour role; then the first prompt.
  for (int i = 0; i < 8; ++i) send_key("Escape");
  EXPECT_TRUE(wait_for([](const Pane& p) {
    return row_text(p, 0).find("ENTER THE NAME OF THE ARC PROGRAM") != std::string::npos;
  })) << capture_text();
}

// Standard input from /dev/null: the keys come from the terminal all the same.
TEST_F(TovelPane, StandardInputThatIsNoTerminal) {
  start_tovel("T.ARC </dev/null 2>/dev/null");
  ASSERT_TRUE(wait_for(title_on_top)) << capture_text();
  send_key("Escape");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=0"); })) << capture_text();
}

// TERM=vt100 has no colours: the PC is a monochrome one, so the marker and a tagged
// member show in reverse video, the other members without it.
TEST_F(TovelPane, TerminalWithoutColoursShowsTheMarkerAndTagsInReverse) {
  start_tovel("T.ARC 2>/dev/null", "TERM=vt100 ");
  ASSERT_TRUE(wait_for(title_on_top)) << capture_text();
  send_key("Down");
  send_key("Space");
  // M02.TXT tagged, the marker on M03.TXT.
  auto reverse_at = [](const Pane& p, const std::string& start, size_t column) {
    int r = row_starting(p, start);
    return r >= 0 && column < p[size_t(r)].size() && p[size_t(r)][column].reverse;
  };
  EXPECT_TRUE(wait_for([&](const Pane& p) {
    return reverse_at(p, "│════════>M03.TXT", 1) && reverse_at(p, "│         M02.TXT", 10) &&
           !reverse_at(p, "│         M04.TXT", 10);
  })) << capture_text();
  send_key("Escape");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=0"); })) << capture_text();
}
// F10 in tovel on a real terminal: the DOS prompt, DIR, the editing keys (Backspace,
// F3 and F1 from the last line, Up for the ones before, Esc) and EXIT back to the
// archive window.
TEST_F(TmuxPane, DosShellAtF10TakesDosCommandsAndItsEditingKeys) {
  char pattern[] = "/tmp/tdXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  std::ofstream(dir + "/ONE.TXT") << "one\n";
  ASSERT_EQ(std::system(("cd " + dir + " && " PKARC_PATH " -a T.ARC ONE.TXT >/dev/null").c_str()), 0);
  send_text("cd " + dir + " && " TOVEL_PATH " T.ARC 2>/dev/null; echo status=$?");
  send_key("Enter");
  ASSERT_TRUE(wait_for([](const Pane& p) { return row_text(p, 24).find("F10=DOS") != std::string::npos; }))
      << capture_text();
  send_key("F10");
  ASSERT_TRUE(wait_for([](const Pane& p) { return has_row(p, "ENTER 'EXIT' TO RETURN TO TOVEL"); })) << capture_text();
  auto shows = [](const std::string& text) {
    return [text](const Pane& p) {
      for (size_t r = 0; r < p.size(); ++r)
        if (row_text(p, r).find(text) != std::string::npos) return true;
      return false;
    };
  };
  send_text("DIR");
  send_key("Enter");
  EXPECT_TRUE(wait_for(shows("T        ARC "))) << capture_text();
  EXPECT_TRUE(wait_for(shows(" File(s) "))) << capture_text();
  send_text("ECHO axy");
  send_key("BSpace");
  send_text("z");
  send_key("Enter");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "axz"); })) << capture_text();
  send_text("ECHO b");  // F3 copies the rest of "ECHO axz" from the sixth character on
  send_key("F3");
  send_key("Enter");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "bxz"); })) << capture_text();
  send_key("Up");
  send_key("Up");
  send_key("Enter");
  EXPECT_TRUE(wait_for([](const Pane& p) {
    int seen = 0;
    for (size_t r = 0; r < p.size(); ++r) seen += row_text(p, r) == "axz";
    return seen == 2;
  })) << capture_text();
  // Esc drops what was typed; F1 copies the last line one character at a time.
  send_text("XX");
  send_key("Escape");
  for (int i = 0; i < 5; ++i) send_key("F1");
  send_text("w");
  send_key("Enter");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "w"); })) << capture_text();
  send_text("EXIT");
  send_key("Enter");
  EXPECT_TRUE(wait_for([](const Pane& p) { return row_text(p, 24).find("F10=DOS") != std::string::npos; }))
      << capture_text();
  send_key("Escape");
  EXPECT_TRUE(wait_for([](const Pane& p) { return has_row(p, "status=0"); })) << capture_text();
  std::system(("rm -rf " + dir).c_str());
}
#endif


}  // namespace
