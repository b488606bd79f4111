// The file commands: DIR, TYPE, COPY, DEL and REN, on the DOS directory search and
// file services.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "companions/command/console.h"
#include "companions/command/interpreter.h"
#include "companions/command/messages.h"
#include "companions/list/view_text.h"

namespace {

// A path's file names and its switches, apart.
struct Arguments {
  std::vector<std::string> names;
  std::string switches;  // the letters, upper case ("WP")
};

// A word apart from the switches written on to its end, as DOS takes them ("*.TXT/W",
// "/W/P"). After a name only the command's own switches are split off, so that a host
// path such as SUB/A stays whole.
std::vector<std::string> switches_apart(std::string word, const char* known) {
  std::vector<std::string> words;
  bool all_switches = word.starts_with('/');
  while (word.size() >= 2 && word[word.size() - 2] == '/' &&
         (all_switches || std::strchr(known, std::toupper(static_cast<unsigned char>(word.back()))) != nullptr)) {
    words.insert(words.begin(), word.substr(word.size() - 2));
    word.resize(word.size() - 2);
  }
  if (!word.empty()) words.insert(words.begin(), word);
  return words;
}

// false (said) for a switch the command does not know.
bool parse_arguments(const std::string& args, const char* known, Arguments* out) {
  std::vector<std::string> words;
  for (const std::string& given : split_words(args))
    for (std::string& word : switches_apart(given, known)) words.push_back(std::move(word));
  for (const std::string& word : words) {
    if (!is_switch(word)) {
      out->names.push_back(word);
      continue;
    }
    char letter = upper(word.substr(1))[0];
    if (std::string(known).find(letter) == std::string::npos) {
      say_error(msg::invalid_switch);
      return false;
    }
    out->switches += letter;
  }
  return true;
}

bool has(const Arguments& arguments, char letter) { return arguments.switches.find(letter) != std::string::npos; }

// What a name stands for as a search: a directory stands for everything in it, a name
// without extension for all its extensions (DIR) or for itself (the others).
std::string search_pattern(const std::string& name, bool any_extension) {
  if (name.empty()) return "*.*";
  if (is_directory(name)) {
    char last = name.back();
    return name + (last == '\\' || last == '/' || last == ':' ? "*.*" : "\\*.*");
  }
  std::string base = name.substr(directory_part(name).size());
  if (any_extension && base.find('.') == std::string::npos) return name + ".*";
  return name;
}

// A find's name as DIR shows it: name and extension in columns.
std::string listed_name(const DosFind& find) {
  std::string name = find.name, extension;
  size_t dot = name.find('.');
  if (dot != std::string::npos && name != "." && name != "..") {
    extension = name.substr(dot + 1);
    name.erase(dot);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%-8s %-3s", name.c_str(), extension.c_str());
  return text;
}

// One of DIR's lines: name, size or <DIR>, date, time.
std::string listing_line(const DosFind& find) {
  char size[16], line[80];
  if (find.attribute & DOS_ATTR_DIRECTORY)
    std::snprintf(size, sizeof size, "%-9s", "<DIR>");
  else
    std::snprintf(size, sizeof size, "%9lu", static_cast<unsigned long>(find.size));
  unsigned hour = find.time >> 11, minute = (find.time >> 5) & 63;
  std::snprintf(line, sizeof line, "%s %s %02u-%02u-%02u  %2u:%02u%c", listed_name(find).c_str(), size,
                (find.date >> 5) & 15, find.date & 31, (1980 + (find.date >> 9)) % 100, hour % 12 == 0 ? 12 : hour % 12,
                minute, hour < 12 ? 'a' : 'p');
  return line;
}

// Lines on the console, with a pause when asked (DIR /P) before a line that would not
// fit on a screenful, so that the listing's end never waits for a key.
struct Pager {
  bool pause;
  int shown = 0;
  void line(const std::string& text) {
    if (pause && shown >= console_rows() - 2) {
      say_inline(msg::press_a_key);
      wait_for_key();
      say("");
      shown = 0;
    }
    say(text);
    ++shown;
  }
};

// Copies a whole open file into another. false when a read or write fails.
bool copy_content(uint16_t from, uint16_t to) {
  static char buffer[32768];
  for (;;) {
    uint16_t done = 0, written = 0;
    if (dos_read(from, buffer, sizeof buffer, &done) != 0) return false;
    if (done == 0) return true;
    if (dos_write(to, buffer, done, &written) != 0 || written != done) return false;
  }
}

// Appends a file to an open replacement; the stamp too when asked.
bool append_file(const std::string& path, uint16_t to, bool keep_stamp) {
  uint16_t from;
  if (dos_open(path.c_str(), DOS_OPEN_READ, &from) != 0) return false;
  bool copied = copy_content(from, to);
  uint16_t time, date;
  if (copied && keep_stamp && dos_get_stamp(from, &time, &date) == 0) dos_set_stamp(to, time, date);
  dos_close(from);
  return copied;
}

void say_copied(int count) {
  char text[48];
  std::snprintf(text, sizeof text, "%9d File(s) copied", count);
  say(text);
}

// COPY's operands: sources joined by "+", then the target if any. false (said) when
// a source is missing or there are more operands.
bool copy_operands(const std::vector<std::string>& names, std::vector<std::string>* sources, std::string* target) {
  size_t i = 0;
  while (i < names.size()) {
    if (names[i] == "+") {
      ++i;
      continue;
    }
    sources->push_back(names[i++]);
    if (i < names.size() && names[i] != "+") break;
  }
  if (i < names.size()) *target = names[i++];
  if (sources->empty() || names.back() == "+") {
    say_error(msg::required_parameter);
    return false;
  }
  if (i < names.size()) {
    say_error(msg::too_many_parameters);
    return false;
  }
  return true;
}

// Says why a copy's target could not be opened: its directory or drive missing, or
// the file refused.
void say_target_error(int error) {
  say_error(error == DOS_PATH_NOT_FOUND  ? msg::invalid_directory
            : error == DOS_INVALID_DRIVE ? msg::invalid_drive
                                         : msg::access_denied);
}

// Copies one file, its stamp kept, through a replacement: the target holds its old
// content or the whole new one, never a part. false (said) when it fails.
bool copy_file(const std::string& file, const std::string& destination) {
  if (full_path(destination) == full_path(file)) {
    say_error(msg::copied_onto_itself);
    return false;
  }
  uint16_t out;
  if (int error = dos_replace_open(destination.c_str(), &out); error != 0) {
    say_target_error(error);
    return false;
  }
  if (!append_file(file, out, true)) {
    dos_close(out);
    say_error(msg::access_denied);
    return false;
  }
  if (dos_replace_commit(out) == 0) return true;
  say_error(msg::access_denied);
  return false;
}

// A copy of several files into one (sources joined by "+", or a pattern into a file).
int copy_joined(const std::vector<std::string>& sources, const std::string& target) {
  uint16_t out;
  if (int error = dos_replace_open(target.c_str(), &out); error != 0) {
    say_target_error(error);
    say_copied(0);
    return 1;
  }
  bool any = false, failed = false;
  for (const std::string& source : sources) {
    for (const std::string& file : matching_files(source)) {
      if (!append_file(file, out, false)) failed = true;
      any = true;
    }
  }
  if (!any || failed) {
    dos_close(out);
    say_error(any ? msg::access_denied : msg::file_not_found);
    say_copied(0);
    return 1;
  }
  if (dos_replace_commit(out) != 0) {
    say_error(msg::access_denied);
    say_copied(0);
    return 1;
  }
  say_copied(1);
  return 0;
}

// TYPE into a file or a pipe: the bytes up to the end-of-file mark, as they are.
void type_bytes(FILE* file) {
  int c;
  while ((c = std::fgetc(file)) != EOF && c != 0x1A && !interpreter.interrupted) std::fputc(c, stdout);
}

// TYPE on a terminal: the text as a DOS screen showed it (code page 437 glyphs), or
// UTF-8 text as it is, and no escape sequence but colour, so a file cannot work the
// terminal. Converted a run of whole lines at a time, told apart by the first run.
void type_to_terminal(FILE* file) {
  std::string pending;
  bool decided = false, plain = false, ended = false;
  static char buffer[65536];
  while (!ended && !interpreter.interrupted) {
    size_t n = std::fread(buffer, 1, sizeof buffer, file);
    if (n == 0) ended = true;
    pending.append(buffer, n);
    size_t mark = pending.find('\x1A');
    if (mark != std::string::npos) {
      pending.erase(mark);
      ended = true;
    }
    size_t cut = ended ? pending.size() : pending.rfind('\n') + 1;  // npos + 1 is 0
    if (cut == 0 && pending.size() >= sizeof buffer * 16) cut = pending.size();  // a line without end
    if (cut == 0) continue;
    std::string_view piece(pending.data(), cut);
    if (!decided) plain = view_kind(piece) == ViewKind::plain;
    decided = true;
    std::fputs((plain ? plain_text(piece) : dos_text(piece)).c_str(), stdout);
    pending.erase(0, cut);
  }
}

}  // namespace

// The files a pattern matches, as paths in the pattern's directory.
std::vector<std::string> matching_files(const std::string& pattern) {
  std::vector<std::string> files;
  DosFind find;
  for (int error = dos_find_first(pattern.c_str(), 0, &find); error == 0; error = dos_find_next(&find))
    files.push_back(directory_part(pattern) + find.name);
  return files;
}

int command_dir(const std::string& args) {
  Arguments arguments;
  if (!parse_arguments(args, "WP", &arguments)) return 1;
  join_long_name(&arguments.names);
  if (arguments.names.size() > 1) {
    say_error(msg::too_many_parameters);
    return 1;
  }
  std::string pattern = search_pattern(arguments.names.empty() ? "" : arguments.names[0], true);
  char full_text[dos_path_size];
  int error = dos_full_path(pattern.c_str(), full_text, sizeof full_text);
  std::string full = full_text;
  DosFind find;
  if (error == 0) error = dos_find_first(pattern.c_str(), DOS_ATTR_DIRECTORY, &find);
  if (error == DOS_INVALID_DRIVE) {
    say_error(msg::invalid_drive);
    return 1;
  }
  std::string directory = directory_part(full);
  if (directory.size() > 3) directory.pop_back();
  Pager pager{has(arguments, 'P')};
  char text[96];
  std::snprintf(text, sizeof text, msg::no_label, full.empty() ? 'A' + dos_get_drive() : full[0]);
  pager.line(text);
  pager.line(" Directory of " + (full.empty() ? pattern : directory));
  pager.line("");
  if (error != 0) {
    say_error(msg::file_not_found);
    return 1;
  }
  bool wide = has(arguments, 'W');
  unsigned count = 0;
  std::string row;
  for (; error == 0 && !interpreter.interrupted; error = dos_find_next(&find)) {
    ++count;
    if (!wide) {
      pager.line(listing_line(find));
      continue;
    }
    row += listed_name(find) + "   ";
    if (count % 5 == 0) {
      pager.line(row);
      row.clear();
    }
  }
  if (!row.empty()) pager.line(row);
  uint64_t free_bytes = 0;
  dos_disk_free(directory.c_str(), &free_bytes);
  std::snprintf(text, sizeof text, "%9u File(s) %11llu bytes free", count, static_cast<unsigned long long>(free_bytes));
  pager.line(text);
  return 0;
}

int command_type(const std::string& args) {
  Arguments arguments;
  if (!parse_arguments(args, "", &arguments)) return 1;
  join_long_name(&arguments.names);
  if (arguments.names.empty()) {
    say_error(msg::required_parameter);
    return 1;
  }
  if (arguments.names.size() > 1) {
    say_error(msg::too_many_parameters);
    return 1;
  }
  const std::string& name = arguments.names[0];
  if (has_wildcard(name)) {
    say_error(msg::file_not_found);
    return 1;
  }
  int error = 0;
  FILE* file = dos_fopen(name.c_str(), "rb", &error);
  if (file == nullptr) {
    say_error(error == DOS_ACCESS_DENIED ? msg::access_denied
              : error == DOS_INVALID_DRIVE ? msg::invalid_drive : msg::file_not_found);
    return 1;
  }
  if (isatty(1))
    type_to_terminal(file);
  else
    type_bytes(file);
  std::fclose(file);
  std::fflush(stdout);
  return 0;
}

int command_copy(const std::string& args) {
  // "+" joins sources, with or without blanks around it.
  std::string spaced;
  for (char c : args) spaced += c == '+' ? std::string(" + ") : std::string(1, c);
  Arguments arguments;
  if (!parse_arguments(spaced, "ABV", &arguments)) return 1;
  std::vector<std::string> sources;
  std::string target;
  if (!copy_operands(arguments.names, &sources, &target)) return 1;
  // "COPY A+B": the first source is the target and gets the others appended.
  if (target.empty() && sources.size() > 1) target = sources[0];
  if (target.empty()) target = ".";
  bool into_directory = is_directory(target);
  if (!into_directory && !has_wildcard(target) && (sources.size() > 1 || has_wildcard(sources[0])))
    return copy_joined(sources, target);
  std::vector<std::string> files = matching_files(search_pattern(sources[0], false));
  if (files.empty()) {
    say_error(msg::file_not_found);
    say_copied(0);
    return 1;
  }
  int count = 0;
  for (const std::string& file : files) {
    std::string name = file.substr(directory_part(file).size());
    std::string destination;
    if (into_directory) {
      char last = target.back();
      destination = target + (last == '\\' || last == '/' || last == ':' ? "" : "\\") + name;
    } else {
      destination = directory_part(target) + name_from_template(name, target.substr(directory_part(target).size()));
    }
    count += copy_file(file, destination) ? 1 : 0;
  }
  say_copied(count);
  return count == int(files.size()) ? 0 : 1;
}

int command_del(const std::string& args) {
  Arguments arguments;
  if (!parse_arguments(args, "", &arguments)) return 1;
  join_long_name(&arguments.names);
  if (arguments.names.size() != 1) {
    say_error(arguments.names.empty() ? msg::required_parameter : msg::too_many_parameters);
    return 1;
  }
  std::string pattern = search_pattern(arguments.names[0], false);
  DosFcbName fcb;
  dos_parse_name(pattern.substr(directory_part(pattern).size()).c_str(), 0, &fcb, nullptr);
  if (std::string(fcb.name, 11) == std::string(11, '?')) {
    say(msg::all_files_deleted);
    std::string answer;
    do {
      say_inline(msg::are_you_sure);
      if (!read_answer(&answer)) return 1;
      answer = upper(trim(answer));
    } while (answer != "Y" && answer != "N");
    if (answer == "N") return 0;
  }
  std::vector<std::string> files = matching_files(pattern);
  if (files.empty()) {
    say_error(msg::file_not_found);
    return 1;
  }
  int status = 0;
  for (const std::string& file : files) {
    if (dos_delete(file.c_str()) != 0) {
      say_error(msg::access_denied);
      status = 1;
    }
  }
  return status;
}

int command_ren(const std::string& args) {
  Arguments arguments;
  if (!parse_arguments(args, "", &arguments)) return 1;
  if (arguments.names.size() != 2) {
    say_error(arguments.names.size() < 2 ? msg::required_parameter : msg::too_many_parameters);
    return 1;
  }
  const std::string& from = arguments.names[0];
  const std::string& to = arguments.names[1];
  if (!directory_part(to).empty()) {
    say_error(msg::syntax_error);
    return 1;
  }
  std::vector<std::string> files = matching_files(from);
  int status = files.empty() ? 1 : 0;
  for (const std::string& file : files) {
    std::string name = file.substr(directory_part(file).size());
    if (dos_rename(file.c_str(), (directory_part(file) + name_from_template(name, to)).c_str()) != 0) status = 1;
  }
  if (status != 0) say_error(msg::duplicate_or_not_found);
  return status;
}
