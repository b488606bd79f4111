// The archive window on the terminal front: the bytes sent for one Down inside the
// page (goal: 65 at most), one Down that scrolls (180 at most, on any terminal) and one
// PgDn, each beside the fewest bytes a terminal could be sent for the same change; and
// the time from reading a 1,000-member archive to its first full window on the
// terminal (goal: under 5 ms).
//
// The fewest bytes, as a plain model of a terminal (a front that also erases or repeats
// characters can go below it): every changed run of cells costs one cursor address plus its
// characters in UTF-8 (runs closer than four cells are joined), and a colour change
// wherever the colour differs from the one last sent. A scroll may instead be sent as
// the terminal's own scroll of the list rows (set the region, index once, reset it)
// followed by what still differs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive_window/archive_window.h"
#include "bench/pipe_terminal.h"
#include "bench/shell_tables.h"
#include "file_list/scan.h"
#include "platform/bios.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

namespace {

constexpr int rows = ShellTables::rows;
constexpr int members = 1000;
constexpr uint16_t bios_down = 0x5000, bios_up = 0x4800, bios_pgdn = 0x5100, bios_end = 0x4F00,
                   bios_ctrl_home = 0x7700, bios_esc = 0x011B;

// The shell's state as start-up leaves it on a 25-row VGA, with the tables for 1,000
// members, and an archive of that many stored members in a temporary directory.
struct Shell {
  ShellTables tables{members + 10, members + 10};
  std::filesystem::path dir;
  std::string archive;

  Shell() { write_archive(); }
  ~Shell() { std::filesystem::remove_all(dir); }

  // Stored members (header type 2) whose names, sizes and dates differ from row to
  // row, as in a real archive, so a scrolled row is no copy of its neighbour.
  void write_archive() {
    dir = std::filesystem::temp_directory_path() / ("tb" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream file(dir / "BIG.ARC", std::ios::binary);
    for (int k = 0; k < members; ++k) {
      uint8_t header[29] = {0x1A, 2};
      int mix = k * 7919;
      std::snprintf(reinterpret_cast<char*>(header + 2), 13, "%c%c%c%04d.%c%c", 'A' + k * 26 / members,
                    'A' + mix % 26, 'A' + mix / 26 % 26, mix % 9973, 'A' + mix / 7 % 26, 'A' + k % 26);
      uint32_t size = uint32_t(mix % 997);
      uint16_t date = uint16_t((8 + k % 20) << 9 | (1 + k % 12) << 5 | (1 + k % 28));
      uint16_t time = uint16_t((k % 24) << 11 | (k % 60) << 5 | (k % 30));
      uint8_t fields[14] = {uint8_t(size), uint8_t(size >> 8), 0, 0, uint8_t(date), uint8_t(date >> 8),
                            uint8_t(time), uint8_t(time >> 8), 0, 0, uint8_t(size), uint8_t(size >> 8), 0, 0};
      std::memcpy(header + 15, fields, sizeof fields);
      file.write(reinterpret_cast<char*>(header), sizeof header);
      file << std::string(size, 'x');
    }
    file.write("\x1A\x00", 2);
    file.close();
    dos_start_plain();
    char dos[dos_path_size];
    if (dos_path_from_host((dir / "BIG.ARC").c_str(), dos, sizeof dos) != 0) std::abort();
    archive = dos;
    copy_text(shell.archive_path, dos);
  }
  void read() {
    if (read_archive(archive.c_str()) != read_ok || shell.last_entry != members - 1) std::abort();
  }
};

// One call of the window on the keys (the last must leave it), resumed where the last
// call left it, and the image kept as the main loop keeps it.
void window_on(std::initializer_list<uint16_t> keys, int16_t resume = 1) {
  for (uint16_t key : keys) pc_test_push_key(key);
  archive_window(resume);
  save_screen(0, 0, shell.last_screen_row, 79, shell.window_save);
}

using Screen = std::vector<uint8_t>;
Screen snapshot() {
  const uint8_t* memory = video_memory(video_state.screen_segment);
  return Screen(memory, memory + rows * 160);
}

int digits(int n) { return n >= 10 ? 2 : 1; }

// The fewest bytes that turn the terminal's picture of before into after.
long minimum_bytes(const Screen& before, const Screen& after) {
  constexpr int colour_change = 5;  // "\e[NNm": one colour parameter, the least a change costs
  long total = 0;
  int current = -1;  // the colour the terminal writes in
  for (int row = 0; row < rows; ++row) {
    int column = 0;
    while (column < 80) {
      auto changed = [&](int c) {
        int at = (row * 80 + c) * 2;
        return before[at] != after[at] || before[at + 1] != after[at + 1];
      };
      if (!changed(column)) {
        ++column;
        continue;
      }
      int end = column;
      for (int next = column; next < 80; ++next) {
        if (changed(next)) end = next;
        else if (next - end > 3) break;
      }
      total += 4 + digits(row + 1) + digits(column + 1);  // "\e[r;cH"
      for (int c = column; c <= end; ++c) {
        int at = (row * 80 + c) * 2;
        if (after[at + 1] != current) total += colour_change;
        current = after[at + 1];
        char utf8[4];
        total += utf8_encode(cp437_to_unicode(after[at]), utf8);
      }
      column = end + 1;
    }
  }
  return total;
}

// The same with the list rows scrolled up one line by the terminal first.
long minimum_with_scroll(const Screen& before, const Screen& after) {
  Screen scrolled = before;
  std::memmove(&scrolled[3 * 160], &scrolled[4 * 160], size_t(rows - 5) * 160);
  std::fill(scrolled.begin() + (rows - 2) * 160, scrolled.begin() + (rows - 1) * 160, 0);
  long scroll = long(std::strlen("\x1b[4;24r\x1b[24H\n\x1b[r"));
  return std::min(minimum_bytes(before, after), scroll + minimum_bytes(scrolled, after));
}

// Per iteration: an untimed set-up call, then the measured call; the counters are the
// bytes sent for the measured one and the fewest possible.
template <typename Setup, typename Measured>
void measure(benchmark::State& state, Setup setup, Measured measured, bool may_scroll,
             const char* type = "xterm-256color") {
  PipeTerminal terminal(type);
  Shell machine;
  machine.read();
  window_on({bios_esc}, 0);
  terminal_flush();
  terminal.drain();
  long bytes = 0, fewest = 0;
  for (auto _ : state) {
    setup();
    terminal_flush();
    terminal.drain();
    Screen before = snapshot();
    measured();
    terminal_flush();
    bytes += terminal.drain();
    Screen after = snapshot();
    fewest += may_scroll ? minimum_with_scroll(before, after) : minimum_bytes(before, after);
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
  state.counters["minimum"] = benchmark::Counter(double(fewest), benchmark::Counter::kAvgIterations);
}

// On xterm-256color and on tmux-256color (no background colour erase: a scrolled-in
// line comes in the terminal's own colour).
void BM_DownInsidePage(benchmark::State& state, const char* type) {
  measure(state, [] { window_on({bios_ctrl_home, bios_down, bios_down, bios_esc}); },
          [] { window_on({bios_down, bios_esc}); }, false, type);
}
BENCHMARK_CAPTURE(BM_DownInsidePage, xterm, "xterm-256color");
BENCHMARK_CAPTURE(BM_DownInsidePage, tmux, "tmux-256color");

void BM_DownThatScrolls(benchmark::State& state, const char* type) {
  measure(state, [] { window_on({bios_ctrl_home, bios_end, bios_esc}); },
          [] { window_on({bios_down, bios_esc}); }, true, type);
}
BENCHMARK_CAPTURE(BM_DownThatScrolls, xterm, "xterm-256color");
BENCHMARK_CAPTURE(BM_DownThatScrolls, tmux, "tmux-256color");

void BM_PgDn(benchmark::State& state) {
  measure(state, [] { window_on({bios_ctrl_home, bios_up, bios_esc}); },
          [] { window_on({bios_pgdn, bios_esc}); }, false);
}
BENCHMARK(BM_PgDn);

// Reading the archive's directory, drawing the first window and sending it whole to a
// terminal that shows nothing yet.
void BM_FirstWindowOf1000Members(benchmark::State& state) {
  PipeTerminal terminal;
  Shell machine;
  for (auto _ : state) {
    terminal_invalidate();
    machine.read();
    window_on({bios_esc}, 0);
    terminal_flush();
    terminal.drain();
  }
}
BENCHMARK(BM_FirstWindowOf1000Members)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
