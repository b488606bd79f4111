// Starting a host program: fork, the child's terminal and directory, exec, and the
// report back when exec fails.
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/child_run.h"

// Pointers into a list of strings, ended by nullptr, as execve wants them.
static std::vector<char*> pointers(const std::vector<std::string>& list) {
  std::vector<char*> out;
  for (const std::string& s : list) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Forks and executes; the exec error comes back through a pipe that exec closes.
pid_t child_spawn(const ChildSpec& spec, int terminal_fd) {
  std::vector<char*> argv = pointers(spec.argv);
  std::vector<char*> env = pointers(spec.env);
  // The child writes its errno here when exec fails; exec closes it on success.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    if (terminal_fd >= 0) {
      setsid();
      ioctl(terminal_fd, TIOCSCTTY, 0);
      dup2(terminal_fd, 0);
      dup2(terminal_fd, 1);
      dup2(terminal_fd, 2);
      if (terminal_fd > 2) close(terminal_fd);
    }
    if (spec.keep_fd >= 0) fcntl(spec.keep_fd, F_SETFD, 0);
    if (chdir(spec.cwd.c_str()) != 0) {
      // Start where we are; the program sees the same directory DOS lost.
    }
    execve(spec.path.c_str(), argv.data(), env.data());
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t n;
  do {
    n = read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n > 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  return pid;
}

// The exit code, or 128 + the signal that ended the child.
int child_exit_status(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

// Runs the child on the host's standard streams and waits for it.
int child_run_plain(const ChildSpec& spec) {
  pid_t pid = child_spawn(spec, -1);
  if (pid < 0) return -1;
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return child_exit_status(status);
}
