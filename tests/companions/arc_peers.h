// Running outside programs from the ARC tests: the interoperability peers (Debian's
// arc, nomarch, unar) and our own pkarc and pkxarc, in a scratch directory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// True when the program is on the PATH.
inline bool arc_have(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command line; result its exit status (-1 when it could not run).
inline int arc_run(const std::string& line) {
  int status = std::system(line.c_str());
  if (status == -1) return -1;
  return (status >> 8) & 0xFF;
}

inline std::vector<uint8_t> arc_slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

inline void arc_spit(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A scratch directory, removed with everything in it at the end of the test.
struct ArcScratch {
  std::filesystem::path dir;
  ArcScratch() {
    static int serial = 0;
    dir = std::filesystem::temp_directory_path() /
          ("arc_test_" + std::to_string(std::random_device{}()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~ArcScratch() { std::filesystem::remove_all(dir); }
  std::filesystem::path operator/(const std::string& name) const { return dir / name; }
  // "cd DIR && " for command lines that work inside it.
  std::string in() const { return "cd '" + dir.string() + "' && "; }
};
