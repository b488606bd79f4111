// The file list window on directories of 5,000 and of 100 files, half of them with host
// names too long for 8.3 (so the DOS services make aliases): the CPU time of the
// directory scan alone, and of the scan with the first drawing of the window on a
// terminal, with the bytes the terminal front sends for that drawing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pipe_terminal.h"
#include "bench/shell_tables.h"
#include "file_list/file_list.h"
#include "file_list/scan.h"
#include "platform/dos.h"
#include "platform/fronts.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

namespace {

// The shell's state as start-up leaves it on a 25-row VGA, with a directory table for
// the files, and a temporary directory of that many archives.
struct Shell {
  ShellTables tables;
  std::filesystem::path dir;
  std::string spec;

  explicit Shell(int count) : tables(100, int16_t(count + 10)) {
    copy_text(shell.config.sort_flag, "Y");
    dir = std::filesystem::temp_directory_path() / ("tf" + std::to_string(getpid()) + "_" + std::to_string(count));
    std::filesystem::create_directories(dir / "sub");
    char name[40];
    for (int k = 0; k < count; ++k) {
      // Names out of order, so the sort has work to do.
      int mix = (k * 7919) % 100000;
      if (k % 2 == 0)
        std::snprintf(name, sizeof name, "F%05d.ARC", mix);
      else
        std::snprintf(name, sizeof name, "long_archive_name_%05d.arc", mix);
      std::ofstream(dir / name) << "x";
    }
    dos_start_plain();
    char dos[dos_path_size];
    if (dos_path_from_host(dir.c_str(), dos, sizeof dos) != 0) std::abort();
    spec = std::string(dos) + "\\*.ARC";
  }
  ~Shell() { std::filesystem::remove_all(dir); }

  void scan() {
    scan_directory(shell.file_table, shell.files_per_directory, spec.c_str(), 1);
    if (dir_entry_count < 2) std::abort();
  }
};

void BM_Scan(benchmark::State& state) {
  Shell machine(int(state.range(0)));
  for (auto _ : state) machine.scan();
  state.counters["entries"] = dir_entry_count;
}
BENCHMARK(BM_Scan)->Arg(5000)->Arg(100)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The window opened on the directory over a screen the terminal already shows: the scan,
// the drawing, and the bytes sent when the window first waits for a key (F7 then
// closes it; putting the screen back is not counted).
void BM_ScanAndFirstDrawing(benchmark::State& state) {
  PipeTerminal terminal;
  Shell machine(int(state.range(0)));
  set_front_kind(FrontKind::terminal);  // the window's key wait shows the screen and reads the pipe
  char spec[81];
  long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clear_screen(0x1F);
    terminal_flush();
    terminal.drain();
    if (write(terminal.input[1], "\x1b[18~", 5) != 5) std::abort();  // F7
    copy_text(spec, machine.spec.c_str());
    state.ResumeTiming();
    if (file_list_window(shell.file_table, shell.files_per_directory, 1, spec, 0x1F) != file_list_create)
      std::abort();
    state.PauseTiming();
    bytes += terminal.drain();
    terminal_flush();
    terminal.drain();
    state.ResumeTiming();
  }
  set_front_kind(FrontKind::none);
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
  state.counters["entries"] = dir_entry_count;
}
BENCHMARK(BM_ScanAndFirstDrawing)->Arg(5000)->Arg(100)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
