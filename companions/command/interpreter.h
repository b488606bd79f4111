// command's pieces: the interpreter's state, the text helpers the commands share,
// and the entry points of each file.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "platform/dos.h"

// A batch file being run: its lines, where it is, its parameters (%0 is its name).
struct BatchFrame {
  std::vector<std::string> lines;
  size_t next = 0;
  std::vector<std::string> params;
  bool ended = false;
};

// The whole interpreter: one record.
struct Interpreter {
  bool echo = true;
  int errorlevel = 0;          // the last program's exit status
  bool exit_requested = false;
  int exit_status = 0;
  bool calling = false;        // the command being started came through CALL
  bool in_for = false;
  BatchFrame* batch = nullptr;  // the innermost batch file running
  // Ctrl-C while a line runs: listings, TYPE and batch files stop.
  volatile std::sig_atomic_t interrupted = 0;
};
extern Interpreter interpreter;

// ---- Text (words.cpp) ----
bool same_word(const std::string& a, const char* b);
bool is_blank(char c);
std::string trim(const std::string& text);
std::string upper(std::string text);
// The arguments of an internal command: words split at blanks, "double quoted" words
// kept whole (quotes dropped).
std::vector<std::string> split_words(const std::string& text);
// Several names that together, joined by blanks, name an existing file or directory
// (a long name typed without quotes) become that one name.
void join_long_name(std::vector<std::string>* names);
// A switch: "/" and one character ("/W").
bool is_switch(const std::string& word);
bool has_wildcard(const std::string& path);
// The directory part of a path as typed, up to and including its last "\", "/" or the
// drive's ":" ("" when there is none).
std::string directory_part(const std::string& path);
// The files a pattern matches, as paths in the pattern's directory.
std::vector<std::string> matching_files(const std::string& pattern);
// A name made from a template as DOS's REN and COPY do it: "?" (and "*", which fills
// its part with "?") takes the name's own character at that place.
std::string name_from_template(const std::string& name, const std::string& templ);
// Writes a line (newline added) to standard output / standard error, through
// console_write; say_inline writes text without a newline.
void say(const std::string& text);
void say_inline(const std::string& text);
void say_error(const std::string& text);
// The full DOS form of a path ("" when it has none).
std::string full_path(const std::string& path);
// True when the path names an existing directory (a drive's root included).
bool is_directory(const std::string& path);

// ---- Command lines (line.cpp) ----
// Runs a line with its pipes and redirections; gives its status (0 when all went well).
int run_line(const std::string& line);
// Runs one command without pipes or redirections: internal, batch file or program.
int run_command(const std::string& text);

// ---- Internal commands (internal.cpp, files.cpp, batch.cpp) ----
using InternalCommand = int (*)(const std::string& args);
// The internal command of that name, or nullptr.
InternalCommand find_internal(const std::string& name);
int command_dir(const std::string& args);
int command_type(const std::string& args);
int command_copy(const std::string& args);
int command_del(const std::string& args);
int command_ren(const std::string& args);
int command_if(const std::string& args);
int command_for(const std::string& args);
int command_goto(const std::string& args);
int command_shift(const std::string& args);
int command_call(const std::string& args);

// ---- Batch files (batch.cpp) ----
// Runs a batch file with its tail as parameters. From inside a batch file without
// CALL it takes the running one's place, as DOS chains them.
int run_batch(const std::string& path, const std::string& name, const std::string& tail);
// A batch line with %0-%9, %NAME% and %% replaced.
std::string substitute(const std::string& line, const BatchFrame& frame);

// ---- The prompt (prompt.cpp) ----
// PROMPT's text with its $ codes expanded (the default $P$G when PROMPT is unset).
std::string prompt_text();
std::string expand_prompt(const char* prompt);
