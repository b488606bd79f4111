// The version text and the --help / --version answer.
#include "version/version.h"

#include <cstdio>
#include <cstring>

#ifndef TOVEL_VERSION
#define TOVEL_VERSION "unknown"
#endif

const char* tovel_version() { return TOVEL_VERSION; }

// Only the one word alone counts (-h is --help, as a Linux user types it), so every other command line keeps its meaning.
bool answer_help_or_version(int argc, char** argv, const char* program, const char* usage) {
  if (argc != 2 || argv[1] == nullptr) return false;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", program, tovel_version());
  } else if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(usage, stdout);
  } else {
    return false;
  }
  std::fflush(stdout);
  return true;
}
