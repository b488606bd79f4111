// A companion's command line, taken from the descriptor dos_exec passed. This file
// holds the marker by which dos_exec knows a program that takes its line this way:
// every program that calls dos_passed_line links it.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_state.h"

// Found in the program file by dos_exec; the text is what it looks for.
extern const char dos_line_marker[];
__attribute__((used)) const char dos_line_marker[] = "TOVEL-LINE-BY-DESCRIPTOR/1";

// Reads the whole line from the descriptor once, then closes it and drops the variable.
const char* dos_passed_line() {
  static bool taken = false;
  static bool passed = false;
  static std::string line;
  if (!taken) {
    taken = true;
    // Touch the marker so no linker leaves it out.
    volatile char first = dos_line_marker[0];
    (void)first;
    const char* text = std::getenv(dos_line_variable);
    char* end = nullptr;
    long fd = text != nullptr ? std::strtol(text, &end, 10) : -1;
    struct stat st;
    if (fd > 2 && end != nullptr && *end == '\0' && fstat(int(fd), &st) == 0 && S_ISFIFO(st.st_mode)) {
      char buffer[256];
      for (;;) {
        ssize_t n = read(int(fd), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        line.append(buffer, size_t(n));
        if (line.size() > 4096) break;  // never more than a DOS line and its name
      }
      close(int(fd));
      passed = true;
    }
    unsetenv(dos_line_variable);
  }
  return passed ? line.c_str() : nullptr;
}
