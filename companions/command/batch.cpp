// Batch files and their language: lines run one by one with %0-%9 and %NAME%
// replaced, "@" and ECHO OFF keeping lines from being shown, labels and GOTO, SHIFT,
// CALL, IF and FOR.
#include <cctype>
#include <cstdlib>

#include "companions/command/interpreter.h"
#include "companions/command/messages.h"

namespace {

constexpr int max_depth = 32;

// The lines of a file (LF or CR LF ends, a Ctrl-Z ends the text). false when it
// cannot be read.
bool read_lines(const std::string& path, std::vector<std::string>* lines) {
  FILE* file = dos_fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  lines->clear();
  std::string line;
  int c;
  while ((c = std::fgetc(file)) != EOF && c != 0x1A) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines->push_back(line);
      line.clear();
    } else {
      line += char(c);
    }
  }
  if (!line.empty()) lines->push_back(line);
  std::fclose(file);
  return true;
}

// Runs the frame's lines until its end, an EXIT, or a GOTO to a missing label.
void run_frame(BatchFrame* frame) {
  while (!frame->ended && frame->next < frame->lines.size() && !interpreter.exit_requested &&
         !interpreter.interrupted) {
    std::string line = trim(substitute(frame->lines[frame->next++], *frame));
    if (line.empty() || line[0] == ':') continue;
    bool quiet = line[0] == '@';
    if (quiet) line = trim(line.substr(1));
    if (interpreter.echo && !quiet) say(prompt_text() + line);
    run_line(line);
  }
}

// The words of a FOR's set, patterns replaced by the files they match.
std::vector<std::string> for_items(const std::string& set) {
  std::vector<std::string> items;
  for (const std::string& word : split_words(set)) {
    if (!has_wildcard(word)) {
      items.push_back(word);
      continue;
    }
    for (std::string& file : matching_files(word)) items.push_back(std::move(file));
  }
  return items;
}

}  // namespace

std::string substitute(const std::string& line, const BatchFrame& frame) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%' || i + 1 >= line.size()) {
      out += line[i];
      continue;
    }
    char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (next >= '0' && next <= '9') {
      size_t n = size_t(next - '0');
      if (n < frame.params.size()) out += frame.params[n];
      ++i;
    } else {
      size_t close = line.find('%', i + 1);
      std::string name = close == std::string::npos ? "" : line.substr(i + 1, close - i - 1);
      if (name.empty() || name.find_first_of(" \t") != std::string::npos) {
        out += line[i];  // a lone % stays (FOR's %X at the prompt)
        continue;
      }
      const char* value = dos_getenv(name.c_str());
      if (value == nullptr) value = dos_getenv(upper(name).c_str());
      if (value != nullptr) out += value;
      i = close;
    }
  }
  return out;
}

int run_batch(const std::string& path, const std::string& name, const std::string& tail) {
  BatchFrame frame;
  if (!read_lines(path, &frame.lines)) {
    say_error(msg::file_not_found);
    return 1;
  }
  frame.params.push_back(name);
  for (const std::string& word : split_words(tail)) frame.params.push_back(word);
  bool called = interpreter.calling;
  interpreter.calling = false;
  if (interpreter.batch != nullptr && !called) {
    // Started from a batch file without CALL: it takes that one's place.
    *interpreter.batch = frame;
    return 0;
  }
  // CALLs within CALLs end somewhere, before the stack does.
  static int depth = 0;
  if (depth >= max_depth) {
    say_error(msg::nested_too_deeply);
    return 1;
  }
  BatchFrame* outer = interpreter.batch;
  bool echo = interpreter.echo;
  interpreter.batch = &frame;
  ++depth;
  run_frame(&frame);
  --depth;
  interpreter.batch = outer;
  if (outer == nullptr) interpreter.echo = echo;
  return interpreter.errorlevel;
}

int command_call(const std::string& args) {
  interpreter.calling = true;
  int status = run_command(args);
  interpreter.calling = false;
  return status;
}

int command_goto(const std::string& args) {
  BatchFrame* frame = interpreter.batch;
  if (frame == nullptr) return 0;
  std::vector<std::string> words = split_words(args);
  std::string label = words.empty() ? "" : words[0];
  if (!label.empty() && label[0] == ':') label.erase(0, 1);
  label = upper(label.substr(0, 8));
  for (size_t i = 0; i < frame->lines.size(); ++i) {
    std::string line = trim(frame->lines[i]);
    if (line.empty() || line[0] != ':') continue;
    std::vector<std::string> name = split_words(line.substr(1));
    if (!name.empty() && upper(name[0].substr(0, 8)) == label && !label.empty()) {
      frame->next = i + 1;
      return 0;
    }
  }
  say_error(msg::label_not_found);
  frame->ended = true;
  return 1;
}

int command_shift(const std::string&) {
  if (interpreter.batch != nullptr && !interpreter.batch->params.empty())
    interpreter.batch->params.erase(interpreter.batch->params.begin());
  return 0;
}

// IF [NOT] ERRORLEVEL n command, IF [NOT] EXIST file command, IF [NOT] a==b command.
int command_if(const std::string& args) {
  std::string rest = trim(args);
  auto take_word = [&rest]() {
    size_t end = 0;
    while (end < rest.size() && !is_blank(rest[end])) ++end;
    std::string word = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return word;
  };
  bool negate = false;
  std::string word = take_word();
  if (same_word(word, "NOT")) {
    negate = true;
    word = take_word();
  }
  bool holds;
  if (same_word(word, "ERRORLEVEL")) {
    std::string number = take_word();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      say_error(msg::syntax_error);
      return 1;
    }
    holds = interpreter.errorlevel >= std::atoi(number.c_str());
  } else if (same_word(word, "EXIST")) {
    std::string file = take_word();
    DosFind find;
    holds = !file.empty() && dos_find_first(file.c_str(), 0, &find) == 0;
  } else {
    // a==b, with or without blanks around "=="
    rest = word + " " + rest;
    size_t equals = rest.find("==");
    if (equals == std::string::npos) {
      say_error(msg::syntax_error);
      return 1;
    }
    std::string left = trim(rest.substr(0, equals));
    rest = trim(rest.substr(equals + 2));
    std::string right = take_word();
    holds = left == right;
  }
  if (rest.empty()) {
    say_error(msg::syntax_error);
    return 1;
  }
  return holds != negate ? run_command(rest) : 0;
}

// FOR %X IN (set) DO command: the command once for each item, %X replaced by it.
int command_for(const std::string& args) {
  std::string text = trim(args);
  size_t open = text.find('('), close = text.find(')');
  std::vector<std::string> head = split_words(text.substr(0, open == std::string::npos ? 0 : open));
  if (open == std::string::npos || close == std::string::npos || close < open || head.size() != 2 ||
      head[0].size() != 2 || head[0][0] != '%' || !same_word(head[1], "IN")) {
    say_error(msg::syntax_error);
    return 1;
  }
  std::string after = trim(text.substr(close + 1));
  if (after.size() < 3 || !same_word(after.substr(0, 2), "DO") || !is_blank(after[2])) {
    say_error(msg::syntax_error);
    return 1;
  }
  if (interpreter.in_for) {
    say_error(msg::for_nested);
    return 1;
  }
  std::string command = trim(after.substr(2));
  const std::string variable = head[0];
  int status = 0;
  interpreter.in_for = true;
  for (const std::string& item : for_items(text.substr(open + 1, close - open - 1))) {
    std::string line;
    for (size_t i = 0; i < command.size(); ++i) {
      if (command.compare(i, 2, variable) == 0) {
        line += item;
        ++i;
      } else {
        line += command[i];
      }
    }
    status = run_command(line);
    if (interpreter.exit_requested) break;
  }
  interpreter.in_for = false;
  return status;
}
