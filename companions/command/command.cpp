// command: the command interpreter COMSPEC names.
//
//   command            an interactive host shell (bash) whose prompt follows PROMPT
//                      (default $P$G); EXIT leaves it
//   command /C line    runs a DOS command line itself: programs found the DOS way
//                      (current directory, PATH, .COM before .EXE), joined by "|",
//                      with "< file", "> file" and ">> file" on DOS paths (NUL the
//                      null device). The line is
//                      never handed to a host shell. Exit status: the last program's,
//                      1 when a program or file cannot be found.
//   command /PROMPT    prints the prompt for the interactive shell (bash calls it
//                      before each prompt)
//
// Started through the emulated DOS, the line comes through the descriptor dos_exec
// passes (dos_passed_line), so it is in no process entry; started from a host shell,
// it is taken from CMDLINE when that holds this very call (it keeps double blanks),
// else from the arguments joined by blanks, and blanked in both once taken. From a
// host shell the words after /C are host paths: one that names a file is given in its
// DOS form (the arguments are then joined by blanks), switches ("/S", "-a") never are.
#include <cctype>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/dos.h"
#include "version/version.h"

namespace {

bool same_word(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// ---- The prompt ----

// PROMPT's $ codes expanded: $P drive and directory, $N drive, $G > $L < $B | $Q =
// $$ $ $_ new line, $T time, $D date, $V version, $H erases a character, $E Esc.
std::string expand_prompt(const char* prompt) {
  std::string out;
  for (const char* p = prompt; *p != '\0'; ++p) {
    if (*p != '$') {
      out += *p;
      continue;
    }
    if (*++p == '\0') break;
    char code = char(std::toupper(static_cast<unsigned char>(*p)));
    uint8_t drive = dos_get_drive();
    char cwd[dos_directory_size];
    uint16_t year;
    uint8_t month, day, weekday, hours, minutes, seconds, hundredths;
    char text[32];
    switch (code) {
      case 'P':
        if (dos_get_cwd(drive, cwd, sizeof cwd) != 0) cwd[0] = '\0';
        out += std::string(1, char('A' + drive)) + ":\\" + cwd;
        break;
      case 'N': out += char('A' + drive); break;
      case 'G': out += '>'; break;
      case 'L': out += '<'; break;
      case 'B': out += '|'; break;
      case 'Q': out += '='; break;
      case '$': out += '$'; break;
      case '_': out += '\n'; break;
      case 'E': out += '\x1b'; break;
      case 'H':
        if (!out.empty()) out.pop_back();
        break;
      case 'V': out += "tovel command"; break;
      case 'T':
        dos_get_time(&hours, &minutes, &seconds, &hundredths);
        std::snprintf(text, sizeof text, "%2u:%02u:%02u.%02u", hours, minutes, seconds, hundredths);
        out += text;
        break;
      case 'D': {
        static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        dos_get_date(&year, &month, &day, &weekday);
        std::snprintf(text, sizeof text, "%s %02u-%02u-%04u", days[weekday % 7], month, day, year);
        out += text;
        break;
      }
      default: break;  // an unknown code shows nothing, as DOS does
    }
  }
  return out;
}

// Prints the prompt as bash's PS1 wants it with promptvars off: backslashes doubled.
int print_prompt() {
  const char* prompt = dos_getenv("PROMPT");
  std::string text = expand_prompt(prompt != nullptr && *prompt != '\0' ? prompt : "$P$G");
  std::string escaped;
  for (char c : text) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  std::fputs(escaped.c_str(), stdout);
  return 0;
}

// ---- The interactive shell ----

// Single-quotes a word for bash.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Waits for a child, ignoring the keyboard's signals meanwhile (they are the child's).
int wait_for(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// bash without the user's start-up files, its prompt made by this program; the start-up
// commands reach it through a pipe, so no file is left behind.
int interactive_shell() {
  // bash has a builtin named "command": the prompt is asked of this program by path.
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  // EXIT leaves in any case, as on DOS, and without bash's "exit" line.
  std::string rc = "shopt -u promptvars\n__tovel_prompt() { PS1=$(" + quoted(self) +
                   " /PROMPT); }\nPROMPT_COMMAND=__tovel_prompt\n"
                   "exit() { builtin exit \"$@\" 2>/dev/null; }\nEXIT() { exit \"$@\"; }\nExit() { exit \"$@\"; }\n";
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return 1;
  ssize_t written = write(pipe_fds[1], rc.data(), rc.size());
  close(pipe_fds[1]);
  if (written != ssize_t(rc.size())) return 1;
  std::string rcfile = "/dev/fd/" + std::to_string(pipe_fds[0]);
  std::fflush(stdout);
  struct sigaction ignore = {}, old_int, old_quit;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    execlp("bash", "bash", "--noprofile", "--rcfile", rcfile.c_str(), "-i", static_cast<char*>(nullptr));
    // No bash: a plain shell with the prompt as it is now.
    const char* prompt = dos_getenv("PROMPT");
    setenv("PS1", expand_prompt(prompt != nullptr && *prompt != '\0' ? prompt : "$P$G").c_str(), 1);
    execl("/bin/sh", "sh", "-i", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[0]);
  int status = pid < 0 ? 1 : wait_for(pid);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return status;
}

// ---- DOS command lines ----

// One program of a command line, with its redirections taken out.
struct Stage {
  std::string program;
  std::string tail;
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

// Takes "< file", "> file" and ">> file" out of a stage's text and splits the rest
// into the program name and its tail. false for a redirection without a file or a
// stage without a program.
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
    while (i < text.size() && blank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !blank(text[i]) && text[i] != '<' && text[i] != '>') ++i;
    if (i == start) return false;
    if (c == '<') {
      stage->input = text.substr(start, i - start);
    } else {
      stage->output = text.substr(start, i - start);
      stage->append = append;
    }
  }
  rest = trim(rest);
  size_t end = 0;
  while (end < rest.size() && !blank(rest[end])) ++end;
  stage->program = rest.substr(0, end);
  stage->tail = trim(rest.substr(end));
  return !stage->program.empty();
}

// Puts a DOS file on a standard descriptor; NUL (with or without an extension or a
// colon) is the null device. false (with the DOS message) on failure.
bool redirect(const std::string& file, const char* mode, int fd) {
  std::string base = file.substr(0, file.find_first_of(".:"));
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
    std::fprintf(stderr, "%s\n", error == DOS_FILE_NOT_FOUND ? "File not found" : "Access denied");
    return false;
  }
  dup2(fileno(stream), fd);
  std::fclose(stream);
  return true;
}

// Runs one stage in this process (its descriptors already set) and gives its status.
int run_stage(const Stage& stage) {
  if (!stage.input.empty() && !redirect(stage.input, "rb", 0)) return 1;
  if (!stage.output.empty() && !redirect(stage.output, stage.append ? "ab" : "wb", 1)) return 1;
  if (stage.tail.size() >= dos_tail_size) {
    std::fprintf(stderr, "Command line too long (more than %zu characters after %s)\n", dos_tail_size - 1,
                 stage.program.c_str());
    return 1;
  }
  int status = dos_exec(stage.program.c_str(), stage.tail.c_str());
  if (status < 0) {
    std::fprintf(stderr, "Bad command or file name\n");
    return 1;
  }
  return status;
}

int run_line(const std::string& line) {
  std::vector<Stage> stages;
  for (const std::string& part : split_pipes(line)) {
    Stage stage;
    if (!parse_stage(part, &stage)) {
      if (trim(line).empty()) return 0;
      std::fprintf(stderr, "Syntax error\n");
      return 1;
    }
    stages.push_back(stage);
  }
  std::fflush(stdout);
  if (stages.size() == 1 && stages[0].input.empty() && stages[0].output.empty()) return run_stage(stages[0]);
  // Each stage in a process of its own, joined by pipes; the line waits for all.
  std::vector<pid_t> pids;
  int previous = -1;
  for (size_t i = 0; i < stages.size(); ++i) {
    int pipe_fds[2] = {-1, -1};
    if (i + 1 < stages.size() && pipe(pipe_fds) != 0) break;
    pid_t pid = fork();
    if (pid == 0) {
      if (previous >= 0) dup2(previous, 0);
      if (pipe_fds[1] >= 0) dup2(pipe_fds[1], 1);
      if (previous >= 0) close(previous);
      if (pipe_fds[0] >= 0) close(pipe_fds[0]);
      if (pipe_fds[1] >= 0) close(pipe_fds[1]);
      int status = run_stage(stages[i]);
      std::fflush(stdout);
      _exit(status & 0xFF);
    }
    if (previous >= 0) close(previous);
    if (pipe_fds[1] >= 0) close(pipe_fds[1]);
    previous = pipe_fds[0];
    if (pid > 0) pids.push_back(pid);
  }
  if (previous >= 0) close(previous);
  int status = 1;
  for (pid_t pid : pids) status = wait_for(pid);
  return status;
}

// The words of a text, split at blanks.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The tail of a "program tail" line (CMDLINE's form).
std::string tail_of(const std::string& full) {
  size_t name_end = full.find_first_of(" \t");
  return name_end == std::string::npos ? "" : full.substr(name_end + 1);
}

// This call's tail: the line dos_exec passed, else CMDLINE when it belongs to this call
// (its words are our arguments), else the arguments joined by blanks.
std::string call_tail(int argc, char** argv) {
  if (const char* passed = dos_passed_line()) return tail_of(passed);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  if (const char* cmdline = std::getenv("CMDLINE")) {
    std::string tail = tail_of(cmdline);
    if (words_of(tail) == args) text = tail;
  }
  return text;
}

// A switch, never a path: "-" and anything, or "/" and a name that is no host entry
// ("/S", "/?").
bool is_switch(const std::string& word) {
  struct stat st;
  if (word[0] == '-') return true;
  return word[0] == '/' && word.find('/', 1) == std::string::npos && stat(word.c_str(), &st) != 0;
}

// Started from a host shell, the words of the line after /C are host paths: those
// that name a file in DOS form (dos_host_argument) are given so. The arguments joined
// by blanks with those forms, or "" when no word has one (the line then stays as
// taken).
std::string host_tail(int argc, char** argv) {
  if (argc < 3 || argv[1][0] != '/' || (argv[1][1] != 'c' && argv[1][1] != 'C')) return "";
  std::string text = argv[1];
  bool changed = false;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    char dos[dos_path_size];
    if (!word.empty() && !is_switch(word) && dos_host_argument(word.c_str(), dos, sizeof dos) == 0) {
      word = dos;
      changed = true;
    }
    text += " " + word;
  }
  return changed ? text : "";
}

// The line after /C: past the switch, "/C" alone or glued to the line, and the one
// blank after it.
std::string command_line(const std::string& tail) {
  std::string text = tail.substr(tail.find_first_not_of(" \t") + 2);
  if (!text.empty() && blank(text[0])) text.erase(0, 1);
  return text;
}

// Started from a host shell, the line may hold a password joined to an archiver's
// switch: once the line is taken, the arguments and CMDLINE are blanked in place, so
// the process list does not show it while the line runs.
void scrub_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::memset(argv[i], 0, std::strlen(argv[i]));
  if (char* cmdline = std::getenv("CMDLINE")) std::memset(cmdline, ' ', std::strlen(cmdline));
}

}  // namespace

int main(int argc, char** argv) {
  if (answer_help_or_version(argc, argv, "command",
                             "Usage: command [/C LINE]\n"
                             "Without an argument, an interactive shell whose prompt follows PROMPT; with /C,\n"
                             "runs the DOS command line LINE, pipes and redirections included, finding each\n"
                             "program in the current directory, then along PATH.\n"))
    return 0;
  bool from_host = dos_passed_line() == nullptr;
  std::string tail = call_tail(argc, argv);
  dos_start_plain();
  if (from_host) {
    std::string translated = host_tail(argc, argv);
    if (!translated.empty()) tail = translated;
    dos_reach_current_directory();
  }
  std::vector<std::string> words = words_of(tail);
  if (words.empty()) return interactive_shell();
  const std::string& first = words[0];
  if (same_word(first, "/PROMPT")) return print_prompt();
  if (first.size() >= 2 && first[0] == '/' && (first[1] == 'c' || first[1] == 'C'))
  {
    std::string line = command_line(tail);
    scrub_arguments(argc, argv);
    return run_line(line);
  }
  std::fprintf(stderr, "usage: command [/C line]\n");
  return 1;
}
