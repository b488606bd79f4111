// list: the viewer. "list FILE" shows a file, "list /s" what comes on standard input,
// full-screen through the host's pager ($PAGER, else less). FILE is a DOS path, or a
// host path when no DOS name stands for it (list run from a host shell).
//
// Exit status: the pager's; 1 when the file cannot be found or no pager can be
// started (the text is then copied to standard output, so it is still seen).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/dos.h"
#include "version/version.h"

// The pager's argv: $PAGER split at blanks, else less.
static std::vector<std::string> pager_command() {
  const char* pager = std::getenv("PAGER");
  std::istringstream in(pager != nullptr ? pager : "");
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  if (words.empty()) words.push_back("less");
  return words;
}

// Copies a descriptor to standard output: the fallback when no pager runs.
static void copy_out(int fd) {
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0 && std::fwrite(buffer, 1, size_t(n), stdout) != size_t(n)) break;
  }
  std::fflush(stdout);
}

// Runs the pager on a file (or on standard input when file is empty) and waits.
// Returns its status, or -1 when it cannot be started.
static int run_pager(const std::string& file) {
  std::vector<std::string> words = pager_command();
  if (!file.empty()) words.push_back(file);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execvp(argv[0], argv.data());
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int error;
  ssize_t got = read(report[0], &error, sizeof error);
  close(report[0]);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got > 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The host file a name stands for: its DOS path when that names an existing file,
// else the name as a host path.
static std::string host_file(const char* name) {
  char host[4096];
  struct stat st;
  if (dos_host_path(name, host, sizeof host) == 0 && stat(host, &st) == 0 && S_ISREG(st.st_mode)) return host;
  if (stat(name, &st) == 0 && S_ISREG(st.st_mode)) return name;
  return "";
}

int main(int argc, char** argv) {
  if (answer_help_or_version(argc, argv, "list",
                             "Usage: list FILE | list /s\n"
                             "Shows FILE, or standard input with /s, through the pager ($PAGER, else less).\n"))
    return 0;
  dos_start_plain();
  if (argc < 2) {
    std::fprintf(stderr, "usage: list FILE | list /s\n");
    return 1;
  }
  if (std::strcmp(argv[1], "/s") == 0 || std::strcmp(argv[1], "/S") == 0) {
    int status = run_pager("");
    if (status < 0) {
      copy_out(0);
      return 1;
    }
    return status;
  }
  std::string file = host_file(argv[1]);
  if (file.empty()) {
    std::fprintf(stderr, "list: %s not found\n", argv[1]);
    return 1;
  }
  int status = run_pager(file);
  if (status < 0) {
    int fd = open(file.c_str(), O_RDONLY);
    if (fd >= 0) {
      copy_out(fd);
      close(fd);
    }
    return 1;
  }
  return status;
}
