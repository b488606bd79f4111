// A command line: its pipes and redirections, then each command: a drive change, an
// internal command, a batch file or a program found the DOS way.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "companions/command/interpreter.h"
#include "companions/command/messages.h"

namespace {

// One command of a line, with its redirections taken out.
struct Stage {
  std::string text;
  std::string input;   // "< file"
  std::string output;  // "> file" or ">> file"
  bool append = false;
};

// Splits a line at the pipes that are not inside double quotes.
std::vector<std::string> split_pipes(const std::string& line) {
  std::vector<std::string> parts(1);
  bool quote = false;
  for (char c : line) {
    if (c == '"') quote = !quote;
    if (c == '|' && !quote)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// Takes "< file", "> file" and ">> file" out of a stage's text. false for a
// redirection without a file or a stage without a command.
bool parse_stage(const std::string& text, Stage* stage) {
  std::string rest;
  bool quote = false;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '"') quote = !quote;
    if (quote || (c != '<' && c != '>')) {
      rest += c;
      ++i;
      continue;
    }
    bool append = c == '>' && i + 1 < text.size() && text[i + 1] == '>';
    i += append ? 2 : 1;
    while (i < text.size() && is_blank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !is_blank(text[i]) && text[i] != '<' && text[i] != '>') ++i;
    if (i == start) return false;
    if (c == '<') {
      stage->input = text.substr(start, i - start);
    } else {
      stage->output = text.substr(start, i - start);
      stage->append = append;
    }
  }
  stage->text = trim(rest);
  return !stage->text.empty();
}

// Puts a DOS file on a standard descriptor; NUL (with or without an extension or a
// colon) is the null device, CON the console the descriptor already is. false (with
// the DOS message) on failure.
bool redirect(const std::string& file, const char* mode, int fd) {
  std::string base = file.substr(0, file.find_first_of(".:"));
  if (same_word(base, "CON")) return true;
  if (same_word(base, "NUL")) {
    int null = open("/dev/null", mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    if (null < 0) return false;
    dup2(null, fd);
    close(null);
    return true;
  }
  int error = 0;
  FILE* stream = dos_fopen(file.c_str(), mode, &error);
  if (stream == nullptr) {
    say_error(error == DOS_FILE_NOT_FOUND ? msg::file_not_found : msg::access_denied);
    return false;
  }
  dup2(fileno(stream), fd);
  std::fclose(stream);
  return true;
}

// The standard descriptors as they were before a stage's redirections.
struct SavedStreams {
  int in = -1, out = -1;
  void restore() {
    std::fflush(stdout);
    if (in >= 0) dup2(in, 0), close(in);
    if (out >= 0) dup2(out, 1), close(out);
    in = out = -1;
  }
};

// Runs a stage with its redirections, the standard streams put back afterwards.
int run_stage(const Stage& stage) {
  std::fflush(stdout);
  SavedStreams saved;
  int status = 1;
  if (!stage.input.empty()) saved.in = dup(0);
  if (!stage.output.empty()) saved.out = dup(1);
  if ((stage.input.empty() || redirect(stage.input, "rb", 0)) &&
      (stage.output.empty() || redirect(stage.output, stage.append ? "ab" : "wb", 1)))
    status = run_command(stage.text);
  saved.restore();
  return status;
}

// Waits for a child process; its exit status.
int wait_for(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Each stage in a process of its own, joined to the next by a pipe, so the text
// flows as it is made and is never on disk (it may be a member's clear text); the
// line waits for all and takes the last one's status.
int run_pipeline(const std::vector<Stage>& stages) {
  std::fflush(stdout);
  std::vector<pid_t> pids;
  int previous = -1;
  for (size_t i = 0; i < stages.size(); ++i) {
    int pipe_fds[2] = {-1, -1};
    if (i + 1 < stages.size() && pipe(pipe_fds) != 0) break;
    pid_t pid = fork();
    if (pid == 0) {
      if (previous >= 0) dup2(previous, 0);
      if (pipe_fds[1] >= 0) dup2(pipe_fds[1], 1);
      for (int fd : {previous, pipe_fds[0], pipe_fds[1]})
        if (fd >= 0) close(fd);
      int status = run_stage(stages[i]);
      std::fflush(stdout);
      _exit(status & 0xFF);
    }
    for (int fd : {previous, pipe_fds[1]})
      if (fd >= 0) close(fd);
    previous = pipe_fds[0];
    if (pid > 0) pids.push_back(pid);
  }
  if (previous >= 0) close(previous);
  int status = 1;
  for (pid_t pid : pids) status = wait_for(pid);
  return status;
}

}  // namespace

int run_line(const std::string& line) {
  if (trim(line).empty()) return 0;
  std::vector<Stage> stages;
  for (const std::string& part : split_pipes(line)) {
    Stage stage;
    if (!parse_stage(part, &stage)) {
      say_error(msg::syntax_error);
      return 1;
    }
    stages.push_back(stage);
  }
  return stages.size() == 1 ? run_stage(stages[0]) : run_pipeline(stages);
}

namespace {

// The command word's end: internal commands end at a blank or at the characters DOS
// ends them with ("CD..", "DIR/W", "ECHO."), programs at a blank.
size_t internal_name_end(const std::string& text) {
  size_t end = 0;
  while (end < text.size() && !is_blank(text[end]) && std::string("/\\.+=;,\"").find(text[end]) == std::string::npos)
    ++end;
  return end;
}

// True for "D:": a drive change.
bool is_drive_change(const std::string& text) {
  return text.size() == 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

// The extension of a name's last component, upper case with its dot ("" for none).
std::string extension_of(const std::string& name) {
  size_t base = name.find_last_of("\\/:");
  size_t dot = name.find('.', base == std::string::npos ? 0 : base + 1);
  return dot == std::string::npos ? "" : upper(name.substr(dot));
}

// The directories a name is looked for in: its own, else the current one and PATH's.
std::vector<std::string> search_directories(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) return {""};
  std::vector<std::string> directories = {".\\"};
  const char* path = dos_getenv("PATH");
  std::string list = path != nullptr ? path : "";
  for (size_t start = 0; start < list.size();) {
    size_t end = std::min(list.find(';', start), list.size());
    std::string entry = list.substr(start, end - start);
    if (!entry.empty()) directories.push_back(entry.back() == '\\' || entry.back() == ':' ? entry : entry + "\\");
    start = end + 1;
  }
  return directories;
}

// A batch file that DOS takes for this name before any program: the first directory
// searched that holds NAME.COM, NAME.EXE or NAME.BAT (in that order) holds NAME.BAT.
bool find_batch(const std::string& name, std::string* path) {
  std::string extension = extension_of(name);
  if (!extension.empty() && extension != ".BAT") return false;
  for (const std::string& directory : search_directories(name)) {
    char program[dos_path_size];
    bool found = extension.empty() && dos_find_program((directory + name).c_str(), program, sizeof program) == 0;
    if (found && (extension_of(program) == ".COM" || extension_of(program) == ".EXE")) return false;
    std::string batch = directory + name + (extension.empty() ? ".BAT" : "");
    uint8_t attribute;
    if (dos_get_attributes(batch.c_str(), &attribute) == 0 && !(attribute & DOS_ATTR_DIRECTORY)) {
      *path = batch;
      return true;
    }
    if (found) return false;  // a host program of that name
  }
  return false;
}

// The file name of the DOS program that the search passed over for a name: the name
// itself with an extension, else the first NAME.COM or NAME.EXE where DOS looks.
std::string dos_image_name(const std::string& name) {
  std::string base = upper(name.substr(directory_part(name).size()));
  if (!extension_of(name).empty()) return base;
  for (const std::string& directory : search_directories(name)) {
    for (const char* extension : {".COM", ".EXE"}) {
      uint8_t attribute;
      if (dos_get_attributes((directory + name + extension).c_str(), &attribute) == 0) return base + extension;
    }
  }
  return base;
}

// Starts a program with its tail and takes its status as ERRORLEVEL.
int run_program(const std::string& name, const std::string& tail) {
  if (tail.size() >= dos_tail_size) {
    char text[160];
    std::snprintf(text, sizeof text, msg::too_long, dos_tail_size - 1, name.c_str());
    say_error(text);
    return 1;
  }
  std::fflush(stdout);
  int status = dos_exec(name.c_str(), tail.c_str());
  if (status < 0) {
    int error = dos_exec_error();
    if (error == DOS_INVALID_FORMAT) {
      char text[160];
      std::snprintf(text, sizeof text, msg::dos_program, dos_image_name(name).c_str());
      say_error(text);
    } else {
      say_error(error == DOS_ACCESS_DENIED ? msg::access_denied : msg::bad_command);
    }
    return 1;
  }
  interpreter.errorlevel = status;
  return status;
}

}  // namespace

int run_command(const std::string& line) {
  std::string text = trim(line);
  bool calling = interpreter.calling;
  interpreter.calling = false;
  if (text.empty()) return 0;
  if (text[0] == '@') text = trim(text.substr(1));
  if (text.empty() || text[0] == ':') return 0;
  if (is_drive_change(text)) {
    if (dos_set_drive(uint8_t(std::toupper(static_cast<unsigned char>(text[0])) - 'A')) == 0) return 0;
    say_error(msg::invalid_drive);
    return 1;
  }
  size_t end = internal_name_end(text);
  if (InternalCommand command = find_internal(text.substr(0, end))) return command(text.substr(end));
  end = 0;
  while (end < text.size() && !is_blank(text[end])) ++end;
  std::string name = text.substr(0, end);
  std::string tail = trim(text.substr(end));
  std::string batch;
  if (find_batch(name, &batch)) {
    interpreter.calling = calling;
    return run_batch(batch, name, tail);
  }
  return run_program(name, tail);
}
