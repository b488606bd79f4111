// The terminal front on a terminal of 80 x 25 (xterm-256color unless another type is
// named) whose output is a pipe the benchmarks drain and count, on a fresh 25-row VGA
// test machine.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/front_terminal.h"
#include "platform/testing.h"

struct PipeTerminal {
  int input[2];
  int output[2];
  FILE* in;
  FILE* out;

  explicit PipeTerminal(const char* type = "xterm-256color") {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    if (pipe(input) != 0 || pipe(output) != 0) std::abort();
    fcntl(output[0], F_SETFL, O_NONBLOCK);
    fcntl(output[0], F_SETPIPE_SZ, 1 << 20);
    in = fdopen(input[0], "r");
    out = fdopen(output[1], "w");
    pc_test_reset(AdapterKind::vga, 25);
    if (!terminal_start(out, in, type)) std::abort();
  }
  ~PipeTerminal() {
    terminal_stop();
    std::fclose(in);
    std::fclose(out);
    close(input[1]);
    close(output[0]);
  }
  // Bytes sent since the last call.
  long drain() {
    long total = 0;
    char buffer[65536];
    ssize_t n;
    while ((n = read(output[0], buffer, sizeof buffer)) > 0) total += n;
    return total;
  }
};
