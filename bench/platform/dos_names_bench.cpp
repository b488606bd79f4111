// DOS names in a directory of 10,000 files, half of them with host names too long for
// 8.3 (so they are reached by alias): opening a file by its DOS name, looking up a
// name that is not there, and creating tiny files one after another while the
// directory grows, as an extraction does. The time of one such call. The creation is
// measured also with the directory not watched (as where the host has no inotify),
// when only its times tell that it changed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_state.h"

namespace {

// Drive D: rooted at a fresh directory of count files, its current directory; and the
// DOS names a search shows there.
struct Directory {
  std::filesystem::path dir;
  std::vector<std::string> names;

  explicit Directory(int count) {
    dir = std::filesystem::temp_directory_path() / ("dn" + std::to_string(getpid()) + "_" + std::to_string(count));
    std::filesystem::create_directories(dir);
    char name[40];
    for (int k = 0; k < count; ++k) {
      if (k % 2 == 0)
        std::snprintf(name, sizeof name, "F%05d.DAT", k);
      else
        std::snprintf(name, sizeof name, "tiny member %05d.dat", k);
      std::ofstream(dir / name) << "x";
    }
    setenv("TOVEL_DRIVES", ("D=" + dir.string()).c_str(), 1);
    if (chdir(dir.c_str()) != 0) std::abort();
    dos_start_plain();
    DosFind find;
    for (int error = dos_find_first("*.*", 0, &find); error == 0; error = dos_find_next(&find))
      names.push_back(find.name);
    if (names.size() != size_t(count)) std::abort();
  }
  ~Directory() {
    if (chdir("/") != 0) std::abort();
    std::filesystem::remove_all(dir);
  }
};

// Opens and closes files by DOS name, spread over the directory.
void BM_OpenByName(benchmark::State& state) {
  Directory d(int(state.range(0)));
  size_t k = 0;
  for (auto _ : state) {
    uint16_t handle;
    if (dos_open(d.names[k].c_str(), DOS_OPEN_READ, &handle) != 0) std::abort();
    dos_close(handle);
    k = (k + 7919) % d.names.size();
  }
}
BENCHMARK(BM_OpenByName)->Arg(10000)->Arg(100)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A name that is not there.
void BM_MissingName(benchmark::State& state) {
  Directory d(int(state.range(0)));
  for (auto _ : state) {
    uint16_t handle;
    if (dos_open("NOTHERE.DAT", DOS_OPEN_READ, &handle) != DOS_FILE_NOT_FOUND) std::abort();
  }
}
BENCHMARK(BM_MissingName)->Arg(10000)->Arg(100)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Tiny files created one by one in the directory, which grows by each; the second
// argument 0 for a directory that is not watched.
void BM_CreateTinyFiles(benchmark::State& state) {
  Directory d(int(state.range(0)));
  dos_directory_watch_allow(state.range(1) != 0);
  int n = 0;
  for (auto _ : state) {
    char name[24];
    std::snprintf(name, sizeof name, "N%07d.NEW", n++);
    uint16_t handle;
    if (dos_create(name, 0, &handle) != 0) std::abort();
    if (dos_write(handle, "x", 1, nullptr) != 0) std::abort();
    dos_close(handle);
  }
  dos_directory_watch_allow(true);
}
BENCHMARK(BM_CreateTinyFiles)
    ->Args({10000, 1})
    ->Args({100, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

}  // namespace
