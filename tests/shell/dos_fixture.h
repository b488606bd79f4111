// A fresh host directory made the current DOS directory, for tests of code that works
// through the DOS services; files are written with the host's file streams.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "shell/shell_state.h"
#include "tests/support/fresh_dir.h"

class DosDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    host_dir = make_fresh_dir("ts");
    old_dir = std::filesystem::current_path();
    std::filesystem::current_path(host_dir);
    dos_start_plain();
    char dos[dos_path_size];
    ASSERT_EQ(0, dos_path_from_host(host_dir.c_str(), dos, sizeof dos));
    dos_dir = dos;
    reset_shell_state();
    shell.start_drive = dos_get_drive();
  }
  void TearDown() override {
    if (host_dir.empty()) return;  // skipped before SetUp ran
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(host_dir);
  }
  // Writes a host file in the test directory (relative name, may hold a subdirectory).
  void write_file(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = host_dir / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path host_dir, old_dir;
  std::string dos_dir;  // the test directory as a DOS path, "C:\TMP\TS1A2B3C"
};
