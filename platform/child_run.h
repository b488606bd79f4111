// Inside the DOS services only: starting a host program for dos_exec, either sharing
// the host's standard streams or on the PC screen through a pseudo-terminal.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// What to start: the host file, its argv and environment ("NAME=value"), and the
// directory it starts in.
struct ChildSpec {
  std::string path;
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::string cwd;
  int keep_fd = -1;  // a descriptor the child inherits (closed on exec otherwise), or -1
};

// Forks and executes the child. With a terminal descriptor the child gets it as its
// controlling terminal and standard streams (in a session of its own); with -1 it
// shares the caller's. Returns the child's pid, or -1 when it could not be started
// (fork failed, or the file could not be executed; the child is reaped then).
pid_t child_spawn(const ChildSpec& spec, int terminal_fd);
// The DOS exit status of a wait status: the exit code, or 128 + the signal number.
int child_exit_status(int wait_status);
// Runs the child on the host's standard streams and waits. Status, or -1.
int child_run_plain(const ChildSpec& spec);
// Runs the child in a pseudo-terminal shown in video memory and waits. Status, or -1.
int child_run_on_screen(const ChildSpec& spec);
