// command: the command interpreter COMSPEC names, a DOS command interpreter on the
// emulated DOS.
//
//   command            prompts (following PROMPT, default $P$G) and runs the lines
//                      typed, until EXIT
//   command /C line    runs one line; its status is the last command's (1 when a
//                      command failed or cannot be found)
//   command /PROMPT    prints the prompt
//
// Either way the line's internal commands (DIR, CD, COPY, ...), batch files and
// programs run here, on the DOS services, with pipes and redirections; other words are
// programs found the DOS way (host programs too: "bash" gives a host shell). No line
// is ever handed to a host shell.
//
// Started through the emulated DOS, the line comes through the descriptor dos_exec
// passes (dos_passed_line), so it is in no process entry; started from a host shell,
// it is taken from CMDLINE when that holds this very call (it keeps double blanks),
// else from the arguments joined by blanks, and blanked in both once taken. From a
// host shell the words after /C are host paths: one that names a file is given in its
// DOS form (the arguments are then joined by blanks), switches ("/S", "-a") never are.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "companions/command/console.h"
#include "companions/command/interpreter.h"
#include "version/version.h"

Interpreter interpreter;

namespace {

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
bool is_host_switch(const std::string& word) {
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
    if (!word.empty() && !is_host_switch(word) && dos_host_argument(word.c_str(), dos, sizeof dos) == 0) {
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
  if (!text.empty() && is_blank(text[0])) text.erase(0, 1);
  return text;
}

// Started from a host shell, the line may hold a password joined to an archiver's
// switch: once the line is taken, the arguments and CMDLINE are blanked in place, so
// the process list does not show it while the line runs.
void scrub_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::memset(argv[i], 0, std::strlen(argv[i]));
  if (char* cmdline = std::getenv("CMDLINE")) std::memset(cmdline, ' ', std::strlen(cmdline));
}

// Keyboard signals end the programs this one runs and stop its own commands, never
// the interpreter; the prompt reads Ctrl-C as a key. A handler rather than SIG_IGN, so
// started programs get the default back.
void on_keyboard_signal(int) { interpreter.interrupted = 1; }

void catch_keyboard_signals() {
  struct sigaction action = {};
  action.sa_handler = on_keyboard_signal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
}

// Prompts and runs lines until EXIT or the end of the input.
int interactive() {
  catch_keyboard_signals();
  while (!interpreter.exit_requested) {
    if (interpreter.echo) say_inline(prompt_text());
    std::string line;
    if (!read_command_line(&line, interpreter.echo)) break;
    interpreter.interrupted = 0;
    run_line(line);
    if (interpreter.interrupted) std::fputc('\n', stdout);  // after the terminal's "^C"
  }
  std::fflush(stdout);
  return interpreter.exit_status;
}

}  // namespace

int main(int argc, char** argv) {
  if (answer_help_or_version(argc, argv, "command",
                             "Usage: command [/C LINE]\n"
                             "Without an argument, prompts (following PROMPT) for DOS command lines and runs\n"
                             "them until EXIT; with /C, runs the DOS command line LINE. Internal commands,\n"
                             "batch files, pipes and redirections are done here; other programs are found in\n"
                             "the current directory, then along PATH.\n"))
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
  if (words.empty()) return interactive();
  const std::string& first = words[0];
  if (same_word(first, "/PROMPT")) {
    say_inline(prompt_text());
    return 0;
  }
  if (first.size() >= 2 && first[0] == '/' && (first[1] == 'c' || first[1] == 'C')) {
    std::string line = command_line(tail);
    scrub_arguments(argc, argv);
    int status = run_line(line);
    std::fflush(stdout);
    return interpreter.exit_requested ? interpreter.exit_status : status & 0xFF;
  }
  std::fprintf(stderr, "usage: command [/C line]\n");
  return 1;
}
