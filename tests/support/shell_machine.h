// A test PC with tovel's shared state ready, as start-up leaves it, in a fresh DOS
// directory: the adapter and row count chosen, the geometry, the screen buffers and
// the tables allocated, and readers of what video memory shows. For unit tests of the
// archive window, its dialogs, the commands and the file list window.
//
//   class ArchiveWindowTest : public ShellMachine {};
//   TEST_F(ArchiveWindowTest, Down) {
//     add_entries(50);
//     pc_test_push_key(key_bios_down); ...
//     EXPECT_EQ(screen_text(3, 1, 9), std::string(8, char(0xCD)) + ">");  // code page 437
//   }
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "file_list/scan.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/fronts.h"
#include "platform/testing.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "tests/shell/dos_fixture.h"
#include "text/text.h"

class ShellMachine : public DosDirectory {
 protected:
  void SetUp() override {
    DosDirectory::SetUp();
    start_pc(AdapterKind::vga, 25);
  }

  // A new machine of the kind and rows, with the shell's state reset to start-up's.
  void start_pc(AdapterKind kind, int rows, int16_t capacity = 500) {
    pc_test_reset(kind, rows);
    video_state = VideoState{};
    video_init();
    reset_shell_state();
    shell.start_drive = shell.work_drive = dos_get_drive();
    copy_text(shell.archiver_base, "PKARC");
    copy_text(shell.extractor_base, "PKXARC");
    copy_text(shell.list_file_name, "AA.AAA");
    copy_text(shell.archive_path, (dos_dir + "\\TEST.ARC").c_str());
    shell.newer_extractor = true;
    shell.files_per_archive = shell.files_per_directory = capacity;
    int16_t lines = video_state.rows;
    shell.startup_lines = lines;
    shell.first_list_row = 3;
    shell.last_list_row = lines - 2;
    shell.last_screen_row = lines - 1;
    shell.page_rows = shell.last_list_row - shell.first_list_row + 1;
    shell.screen_bytes = int32_t(lines) * 160;
    window_save.assign(shell.screen_bytes, 0);
    list_save.assign(shell.screen_bytes, 0);
    help_save.assign(shell.screen_bytes, 0);
    entries.assign(capacity + 2, ArcEntry{});
    files.assign(capacity, DirEntry{});
    picks.assign(capacity, DirEntry{});
    shell.window_save = window_save.data();
    shell.list_save = list_save.data();
    shell.help_save = help_save.data();
    shell.entry_table = entries.data();
    shell.file_table = files.data();
    shell.pick_table = picks.data();
    shell.last_entry = -1;
  }

  // Appends a member to the entry table.
  ArcEntry& add_entry(const char* name, uint32_t size = 100, uint32_t length = 200,
                      uint16_t date = (8 << 9) | (12 << 5) | 7, uint16_t time = (9 << 11) | (30 << 5),
                      uint8_t method = 8) {
    ArcEntry& entry = shell.entry_table[++shell.last_entry];
    entry = ArcEntry{};
    entry.method = method;
    copy_text(entry.name, name);
    entry.size = size;
    entry.length = length;
    entry.date = date;
    entry.time = time;
    return entry;
  }
  // count members named F0000.TXT, F0001.TXT, ...
  void add_entries(int count) {
    char name[13];
    for (int k = 0; k < count; ++k) {
      std::snprintf(name, sizeof name, "F%04d.TXT", k % 10000);
      add_entry(name);
    }
  }

  static const uint8_t* cell(int row, int column) {
    return video_memory(video_state.screen_segment) + (row * 80 + column) * 2;
  }
  // count characters of a row from the column, as code page 437 bytes.
  static std::string screen_text(int row, int column, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += char(cell(row, column + i)[0]);
    return text;
  }
  // The row's characters with trailing blanks removed.
  static std::string screen_row(int row) {
    std::string text = screen_text(row, 0, 80);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static uint8_t screen_attr(int row, int column) { return cell(row, column)[1]; }

  // Queues the keys of a key code sequence: characters, or 256 + scan code.
  static void push_keys(std::initializer_list<int> codes) {
    for (int code : codes)
      pc_test_push_key(code >= 256 ? uint16_t((code - 256) << 8) : uint16_t(code));
  }

  // A program in the DOS directory that appends its CMDLINE to the file log, then the
  // content of each list file it is given ("@" + name) to the file lists, and exits
  // with the status.
  void write_fake(const char* program, const char* lists = "lists", int status = 0) {
    std::filesystem::path path = host_dir / program;
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$CMDLINE\" >> " << (host_dir / "log").string()
                        << "\nfor a in \"$@\"; do case \"$a\" in @*) cat \"${a#@}\" >> "
                        << (host_dir / lists).string() << ";; esac; done\nexit " << status << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  // A file of the DOS directory, whole ("" when there is none).
  std::string read_file(const char* name) {
    std::ifstream in(host_dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<uint8_t> window_save, list_save, help_save;
  std::vector<ArcEntry> entries;
  std::vector<DirEntry> files, picks;
};

// The same with the DOS console on the PC screen and children run there, as in tovel,
// for tests of the commands.
class CommandMachine : public ShellMachine {
 protected:
  void SetUp() override {
    ShellMachine::SetUp();
    dos_start();
  }
  void TearDown() override {
    set_front_kind(FrontKind::none);
    ShellMachine::TearDown();
  }
};
