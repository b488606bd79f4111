// tovel end to end: a fresh host directory with fake outside programs that log the
// command line the shell gave them (CMDLINE) and exit with a chosen status, a
// configuration file when a test wants one, and runs of the built tovel through the
// headless front with a key script. Tests that want the real companions remove the
// fakes (use_real_companions); the companion directory is on tovel's PATH anyway,
// after the fakes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "shell/config_record.h"
#include "tests/support/e2e.h"
#include "tests/support/fresh_dir.h"

class ShellE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_fresh_dir("te");
    std::filesystem::create_directories(dir / "bin");
    for (const char* program : {"pkarc", "pkxarc", "list"}) fake(program);
    dos_start_plain();
    char dos[dos_path_size];
    ASSERT_EQ(0, dos_path_from_host(dir.c_str(), dos, sizeof dos));
    dos_dir = dos;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A program that logs the command line the shell gave it to dir/log and exits with
  // the status.
  void fake(const std::string& program, int status = 0) {
    std::filesystem::path path = dir / "bin" / program;
    std::ofstream(path) << "#!/bin/sh\necho \"$CMDLINE\" >> " << (dir / "log").string()
                        << "\nexit " << status << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  // Removes the fakes, so the companions built with tovel run instead.
  void use_real_companions() {
    for (const char* program : {"pkarc", "pkxarc", "list"})
      std::filesystem::remove(dir / "bin" / program);
  }
  void write_file(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = dir / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string read_file(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // An archive made by the real pkarc from files written in dir/src: name and bytes;
  // the switches as pkarc takes them ("agSECRET" garbles with a password).
  void make_archive(const std::string& archive,
                    const std::vector<std::pair<std::string, std::string>>& members,
                    const std::string& switches = "a") {
    std::filesystem::path src = dir / "src";
    std::filesystem::create_directories(src);
    std::string command = "cd '" + src.string() + "' && '" + std::string(TOVEL_DOSBIN) + "/pkarc' -" +
                          switches + " '" + (dir / archive).string() + "'";
    for (const auto& [name, bytes] : members) {
      std::ofstream(src / name, std::ios::binary) << bytes;
      command += " " + name;
    }
    command += " >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    std::filesystem::remove_all(src);
  }
  // A configuration file: the defaults with the given programs, changed as a test needs.
  ConfigRecord programs(const char* archiver, const char* extractor) {
    ConfigRecord record = config_defaults();
    std::snprintf(record.archiver_name, sizeof record.archiver_name, "%s", archiver);
    std::snprintf(record.extractor_name, sizeof record.extractor_name, "%s", extractor);
    return record;
  }
  void configure(const ConfigRecord& record) {
    uint8_t bytes[config_record_size];
    encode_config(record, bytes);
    write_file("tovel.cfg", std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
  }
  // What the fakes logged, one command line a line.
  std::string log() { return read_file("log"); }
  E2eRun run(const std::vector<std::string>& args, const std::string& keys,
             std::vector<std::string> env = {}, const std::filesystem::path& cwd = {}) {
    env.push_back("PATH=" + (dir / "bin").string() + ":/usr/bin:/bin");
    return e2e_run({.program = TOVEL_PATH,
                    .args = args,
                    .env = env,
                    .cwd = cwd.empty() ? dir.string() : cwd.string(),
                    .keys = keys});
  }

  std::filesystem::path dir;
  std::string dos_dir;  // the test directory as tovel names it
};

// The screen as the program showed it at the first <dump> (the final dump is the
// user's screen again, put back by the exit handler).
inline const E2eScreen& shown(const E2eRun& run) {
  static const E2eScreen none;
  return run.dumps.size() > 1 ? run.dumps.front() : none;
}
