// A DOS world for one test: drive D rooted at a fresh temporary directory, which is
// also the current directory, and helpers to lay out host files there.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"

class DosTest : public ::testing::Test {
 protected:
  std::string root;   // host root of drive D
  std::string saved;  // the test program's directory, put back afterwards

  void SetUp() override {
    char cwd[PATH_MAX];
    saved = getcwd(cwd, sizeof cwd) ? cwd : "/";
    char pattern[] = "/tmp/dos_test_XXXXXX";
    char resolved[PATH_MAX];
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_NE(realpath(pattern, resolved), nullptr);
    root = resolved;
    setenv("TOVEL_DRIVES", ("D=" + root).c_str(), 1);
    ASSERT_EQ(chdir(root.c_str()), 0);
    start();
  }

  // Starts the DOS world afresh (plain, no screen).
  virtual void start() { dos_start_plain(); }

  void TearDown() override {
    if (chdir(saved.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << saved;
    nftw(root.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
         FTW_DEPTH | FTW_PHYS);
    unsetenv("TOVEL_DRIVES");
  }

  std::string host(const std::string& relative) const { return root + "/" + relative; }

  void write_file(const std::string& relative, const std::string& content = "x", mode_t mode = 0644) const {
    std::ofstream(host(relative), std::ios::binary) << content;
    chmod(host(relative).c_str(), mode);
  }

  void make_dir(const std::string& relative) const { mkdir(host(relative).c_str(), 0755); }

  // An executable shell script.
  void write_script(const std::string& relative, const std::string& body) const {
    write_file(relative, "#!/bin/sh\n" + body + "\n", 0755);
  }

  static std::string read_host(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};
