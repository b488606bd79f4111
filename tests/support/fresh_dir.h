// A new, empty directory under the system's temporary directory, its name the prefix
// and six random hex digits, for tests that each want a directory of their own.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>

inline std::filesystem::path make_fresh_dir(const char* prefix) {
  std::random_device seed;
  char name[16];
  std::snprintf(name, sizeof name, "%.2s%06x", prefix, static_cast<unsigned>(seed()) & 0xFFFFFF);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  return dir;
}
