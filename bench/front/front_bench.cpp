// Bytes the terminal front sends for a one-cell change and a whole-screen change,
// against a full repaint of the same screen. The front runs on an xterm-256color of
// 80 x 25 whose output is a pipe we drain and count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "bench/pipe_terminal.h"
#include "platform/bios.h"
#include "platform/front_terminal.h"
#include "platform/testing.h"

namespace {

// A screen as the shell draws one: colour bands of text between two frame rows. The
// text is no shifted copy of the last screen's (the terminal could scroll or delete
// characters for that), and the bands change colour with every shift.
void draw_screen(int shift) {
  static const uint8_t attrs[] = {0x1F, 0x17, 0x70, 0x4E, 0x30, 0x0A};
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      bios_set_cursor_pos(0, uint8_t(row), uint8_t(column));
      uint8_t ch = uint8_t(row == 0 || row == 24 ? 0xCD : 'A' + (row * 31 + column * column * 7 + column * shift + shift * 13) % 26);
      bios_write_cells(0, ch, attrs[(row / 4 + shift) % 6], 1);
    }
  }
}

// Draws the first screen, then per iteration makes the change and flushes; the
// counter is the bytes sent per flush.
template <typename Change>
void measure(benchmark::State& state, Change change) {
  PipeTerminal terminal;
  draw_screen(0);
  terminal_flush();
  terminal.drain();
  long bytes = 0;
  int step = 0;
  for (auto _ : state) {
    change(++step);
    terminal_flush();
    bytes += terminal.drain();
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}

void BM_OneCellChange(benchmark::State& state) {
  measure(state, [](int step) {
    bios_set_cursor_pos(0, 12, 40);
    bios_write_cells(0, uint8_t(step % 2 ? 'x' : 'y'), 0x1F, 1);
  });
}
BENCHMARK(BM_OneCellChange);

void BM_WholeScreenChange(benchmark::State& state) {
  measure(state, [](int step) { draw_screen(step); });
}
BENCHMARK(BM_WholeScreenChange);

// The same screen sent again in full, as after a resize.
void BM_FullRepaint(benchmark::State& state) {
  measure(state, [](int) { terminal_invalidate(); });
}
BENCHMARK(BM_FullRepaint);

}  // namespace
