// The internal commands' table, and the commands about the console, the environment
// and directories. The file commands are in files.cpp, the batch language in batch.cpp.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "companions/command/console.h"
#include "companions/command/interpreter.h"
#include "companions/command/messages.h"
#include "version/version.h"

namespace {

// A drive given as "D:" in front of the words, or the current one. false (said) for
// one that does not exist.
bool drive_of(const std::string& word, uint8_t* drive) {
  *drive = dos_get_drive();
  // A letter becomes DOS's zero-based drive number: "d:" gives 'D' - 'A' = 3. Only the first two
  // characters count, so anything after the colon is ignored here.
  if (word.size() >= 2 && word[1] == ':') *drive = uint8_t(std::toupper(static_cast<unsigned char>(word[0])) - 'A');
  if (dos_drive_exists(*drive)) return true;
  say_error(msg::invalid_drive);
  return false;
}

int command_cd(const std::string& args) {
  std::vector<std::string> words = split_words(args);
  // Joining has to come before the count below: an existing directory typed as My Files without
  // quotes arrives as two words and would be refused as too many.
  join_long_name(&words);
  if (words.size() > 1) {
    say_error(msg::too_many_parameters);
    return 1;
  }
  // "D:" alone asks for that drive's directory and changes nothing; "D:\WORK" is longer than two
  // characters and goes on to dos_chdir.
  if (words.empty() || (words[0].size() == 2 && words[0][1] == ':')) {
    uint8_t drive;
    if (!drive_of(words.empty() ? "" : words[0], &drive)) return 1;
    char cwd[dos_directory_size];
    // A directory that can't be read is shown as the drive's root, since the "\" is added below
    // and the rest stays empty.
    if (dos_get_cwd(drive, cwd, sizeof cwd) != 0) cwd[0] = '\0';
    say(std::string(1, char('A' + drive)) + ":\\" + cwd);
    return 0;
  }
  int error = dos_chdir(words[0].c_str());
  if (error == 0) return 0;
  say_error(error == DOS_INVALID_DRIVE ? msg::invalid_drive : msg::invalid_directory);
  return 1;
}

// MD and RD take one directory.
int one_directory(const std::string& args, int (*service)(const char*), const char* failure) {
  std::vector<std::string> words = split_words(args);
  join_long_name(&words);
  if (words.empty()) {
    say_error(msg::required_parameter);
    return 1;
  }
  int error = service(words[0].c_str());
  if (error == 0) return 0;
  // The two errors both commands share are told apart first; any other one gets the caller's own
  // message.
  say_error(error == DOS_INVALID_DRIVE ? msg::invalid_drive : error == DOS_CURRENT_DIRECTORY ? msg::current_directory : failure);
  return 1;
}

int command_md(const std::string& args) { return one_directory(args, dos_mkdir, msg::cannot_make_directory); }
int command_rd(const std::string& args) { return one_directory(args, dos_rmdir, msg::cannot_remove_directory); }

int command_cls(const std::string&) {
  clear_console();
  return 0;
}

int command_ver(const std::string&) {
  say("");
  // The text comes from the prompt's expander, so VER and a prompt containing $V show the same
  // version.
  say(expand_prompt("$V"));
  say("");
  return 0;
}

int command_vol(const std::string& args) {
  std::vector<std::string> words = split_words(args);
  uint8_t drive;
  if (!drive_of(words.empty() ? "" : words[0], &drive)) return 1;
  char text[64];
  std::snprintf(text, sizeof text, msg::no_label, 'A' + drive);
  say(text);
  return 0;
}

int command_set(const std::string& args) {
  std::string text = trim(args);
  if (text.empty()) {
    // Entries are numbered from 0 without gaps; the first null pointer ends the list.
    for (size_t i = 0; const char* entry = dos_environment_entry(i); ++i) say(entry);
    return 0;
  }
  // The first "=" splits name from value, so "SET A=B=C" gives A the value "B=C". A name that is
  // missing or all blanks is a syntax error.
  size_t eq = text.find('=');
  if (eq == std::string::npos || trim(text.substr(0, eq)).empty()) {
    say_error(msg::syntax_error);
    return 1;
  }
  // The name loses its blanks and goes to upper case, but the value keeps its case and leading
  // blanks: "SET x = 1" stores " 1" under X.
  dos_setenv(upper(trim(text.substr(0, eq))).c_str(), text.substr(eq + 1).c_str());
  return 0;
}

int command_path(const std::string& args) {
  std::string text = trim(args);
  // run_command ends an internal name at "=", so "PATH=C:\DOS" arrives here as "=C:\DOS".
  if (!text.empty() && text[0] == '=') text = trim(text.substr(1));
  if (text.empty()) {
    const char* path = dos_getenv("PATH");
    say(path != nullptr && *path != '\0' ? std::string("PATH=") + path : msg::no_path);
    return 0;
  }
  // A lone ";" stores an empty PATH, because an empty argument already means "show it".
  dos_setenv("PATH", text == ";" ? "" : upper(text).c_str());
  return 0;
}

int command_prompt(const std::string& args) {
  std::string text = trim(args);
  // Only the "=" goes; blanks after it stay part of the prompt.
  if (!text.empty() && text[0] == '=') text = text.substr(1);
  dos_setenv("PROMPT", text.c_str());
  return 0;
}

// The first character of the arguments is the one that ended the command word, a separator and not
// part of the text.
int command_echo(const std::string& args) {
  // "ECHO." and "ECHO" with a blank: what follows is the text.
  std::string text = args.empty() ? "" : args.substr(1);
  // A bare "ECHO" or one with only blanks reports the state, while "ECHO." passes this test and
  // prints an empty line.
  if (args.empty() || (args[0] != '.' && trim(text).empty())) {
    say(interpreter.echo ? "ECHO is on" : "ECHO is off");
    return 0;
  }
  // The "." test lets "ECHO.ON" print the word ON instead of switching echo.
  if (args[0] != '.' && same_word(trim(text), "ON")) {
    interpreter.echo = true;
  } else if (args[0] != '.' && same_word(trim(text), "OFF")) {
    interpreter.echo = false;
  } else {
    say(text);
  }
  return 0;
}

int command_rem(const std::string&) { return 0; }

int command_pause(const std::string&) {
  say_inline(msg::press_a_key);
  wait_for_key();
  say("");
  return 0;
}

int command_exit(const std::string& args) {
  // This only records the request; the command itself returns like any other.
  interpreter.exit_requested = true;
  std::string text = trim(args);
  // The status is kept to 0-255: "EXIT 257" gives 1 and "EXIT -1" gives 255. Text that isn't a
  // number gives 0.
  interpreter.exit_status = text.empty() ? 0 : std::atoi(text.c_str()) & 0xFF;
  return interpreter.exit_status;
}

int command_date(const std::string& args) {
  say("Current date is " + expand_prompt("$D"));
  // The date is shown either way; only an attempt to set it fails.
  if (trim(args).empty()) return 0;
  say_error(msg::no_date_change);
  return 1;
}

int command_time(const std::string& args) {
  say("Current time is " + expand_prompt("$T"));
  if (trim(args).empty()) return 0;
  say_error(msg::no_time_change);
  return 1;
}

struct Internal {
  const char* name;
  InternalCommand run;
};

// Names are matched whole and without regard to case, so the order of rows doesn't matter. Aliases
// such as CD and CHDIR share one function.
constexpr Internal internal_commands[] = {
    {"DIR", command_dir},     {"CD", command_cd},         {"CHDIR", command_cd},   {"TYPE", command_type},
    {"COPY", command_copy},   {"DEL", command_del},       {"ERASE", command_del},  {"REN", command_ren},
    {"RENAME", command_ren},  {"MD", command_md},         {"MKDIR", command_md},   {"RD", command_rd},
    {"RMDIR", command_rd},    {"CLS", command_cls},       {"VER", command_ver},    {"VOL", command_vol},
    {"SET", command_set},     {"PATH", command_path},     {"PROMPT", command_prompt}, {"ECHO", command_echo},
    {"REM", command_rem},     {"PAUSE", command_pause},   {"EXIT", command_exit},  {"DATE", command_date},
    {"TIME", command_time},   {"IF", command_if},         {"FOR", command_for},    {"GOTO", command_goto},
    {"SHIFT", command_shift}, {"CALL", command_call},
};

}  // namespace

// nullptr sends run_command on to batch files and programs, so an internal command wins over a
// file of the same name.
InternalCommand find_internal(const std::string& name) {
  for (const Internal& command : internal_commands)
    if (same_word(name, command.name)) return command.run;
  return nullptr;
}
