// Runs a companion as a program: arguments, extra environment, standard input text,
// directory; gives back its status and what it wrote on each stream.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <vector>

// A status of -1 means that the pipes could not be made and nothing was run.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline ToolRun run_tool(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& env, const std::string& input, const std::string& cwd) {
  ToolRun run;
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return run;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must not keep in[1] in particular: holding the write end of its own input, it
    // would never see the end of it.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    // 126 stands for a directory that cannot be entered and 127 for a program that cannot be
    // started, as in a shell.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // putenv keeps the pointer and makes no copy; the strings in env live until execv replaces the
    // process. Entries are added to the inherited environment or override it.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Without closing its copies of out[1] and err[1], the parent would never read an end of file
  // below.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (write(in[1], input.data(), input.size()) < 0) ADD_FAILURE() << "cannot feed " << program;
  close(in[1]);
  // Both streams are read together so that neither pipe fills; 20 s at the most.
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  int open_streams = 2;
  // The 20 s count for each wait, so they start anew whenever a stream delivers something.
  while (open_streams > 0 && poll(fds, 2, 20000) > 0) {
    for (int i = 0; i < 2; ++i) {
      // A hang-up is read as well: data may still be left in the pipe, and then read returns 0 and
      // the stream is closed.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, size_t(n));
      } else {
        close(fds[i].fd);
        // poll skips entries with a negative descriptor.
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  // Reached when poll ran out of time or failed; without the kill, waitpid could block for good.
  // The status is then 128 + 9 = 137.
  if (open_streams > 0) kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// A fresh directory for one test, removed afterwards.
class ToolTest : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char pattern[] = "/tmp/tool_test_XXXXXX";
    char resolved[PATH_MAX];
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Resolves links, so that dir is the real path even where /tmp is a link.
    ASSERT_NE(realpath(pattern, resolved), nullptr);
    dir = resolved;
  }
  void TearDown() override {
    // FTW_DEPTH visits the contents before their directory, which remove can only delete when
    // empty; FTW_PHYS keeps the walk from following links out of the directory.
    nftw(dir.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
         FTW_DEPTH | FTW_PHYS);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  void write_file(const std::string& name, const std::string& text, mode_t mode = 0644) const {
    // The stream is a temporary, so the file is written and closed before chmod. The mode is set
    // there because the umask would cut the one given at creation.
    std::ofstream(path(name), std::ios::binary) << text;
    chmod(path(name).c_str(), mode);
  }
  std::string read_file(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};
