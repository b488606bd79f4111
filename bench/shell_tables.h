// tovel's shared state as start-up leaves it on a 25-row VGA, with the screen buffers
// and the entry and directory tables allocated, for the benchmarks of the windows.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/archive.h"
#include "file_list/scan.h"
#include "screen/screen.h"
#include "shell/shell_state.h"

struct ShellTables {
  static constexpr int rows = 25;
  std::vector<uint8_t> window_save, list_save, help_save;
  std::vector<ArcEntry> entries;
  std::vector<DirEntry> files;

  ShellTables(int16_t files_per_archive, int16_t files_per_directory) {
    video_state = VideoState{};
    video_init();
    reset_shell_state();
    shell.files_per_archive = files_per_archive;
    shell.files_per_directory = files_per_directory;
    shell.first_list_row = 3;
    shell.last_list_row = rows - 2;
    shell.last_screen_row = rows - 1;
    shell.page_rows = shell.last_list_row - shell.first_list_row + 1;
    shell.screen_bytes = rows * 160;
    window_save.assign(shell.screen_bytes, 0);
    list_save.assign(shell.screen_bytes, 0);
    help_save.assign(shell.screen_bytes, 0);
    entries.assign(files_per_archive + 2, ArcEntry{});
    files.assign(files_per_directory, DirEntry{});
    shell.window_save = window_save.data();
    shell.list_save = list_save.data();
    shell.help_save = help_save.data();
    shell.entry_table = entries.data();
    shell.file_table = shell.pick_table = files.data();
    shell.last_entry = -1;
  }
};
