// Text helpers the internal commands share: words, switches, names and templates.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "companions/command/console.h"
#include "companions/command/interpreter.h"

bool same_word(const std::string& a, const char* b) {
  // Equal lengths are required first, so a mere beginning such as "EC" doesn't match "ECHO" and
  // the loop stays inside both strings.
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Text of blanks only gives "", as the two ends meet.
std::string trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && is_blank(text[first])) ++first;
  while (last > first && is_blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A pair of quotes with nothing between them still makes a word, an empty one, so callers can't
// assume that every word has characters.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string word;
    bool quote = false;
    // Quotes may open in the middle of a word: a"b c"d becomes the one word ab cd. A quote left
    // open runs to the end of the text.
    while (i < text.size() && (quote || !is_blank(text[i]))) {
      if (text[i] == '"')
        quote = !quote;
      else
        word += text[i];
      ++i;
    }
    words.push_back(word);
  }
  return words;
}

bool is_switch(const std::string& word) { return word.size() == 2 && word[0] == '/'; }

bool has_wildcard(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

std::string directory_part(const std::string& path) {
  // "C:\A\B.TXT" gives "C:\A\" and "C:B.TXT" gives "C:", so a file name can be appended directly.
  size_t end = path.find_last_of("\\/:");
  return end == std::string::npos ? "" : path.substr(0, end + 1);
}

std::string name_from_template(const std::string& name, const std::string& templ) {
  // Both names become 11 characters, 8 for the name and 3 for the extension, padded with blanks.
  // A.TXT with the template *.BAK takes "A" from the source and BAK from the template, giving
  // A.BAK.
  DosFcbName source, pattern;
  dos_parse_name(name.c_str(), 0, &source, nullptr);
  dos_parse_name(templ.c_str(), 0, &pattern, nullptr);
  char made[11];
  for (int i = 0; i < 11; ++i) made[i] = pattern.name[i] == '?' ? source.name[i] : pattern.name[i];
  std::string base(made, 8), extension(made + 8, 3);
  // For a part that is all blanks the search gives npos, and npos + 1 is 0, so the whole part is
  // erased.
  base.erase(base.find_last_not_of(' ') + 1);
  extension.erase(extension.find_last_not_of(' ') + 1);
  return extension.empty() ? base : base + "." + extension;
}

void say(const std::string& text) { console_write(text + "\n", stdout); }

void say_inline(const std::string& text) { console_write(text, stdout); }

void say_error(const std::string& text) {
  // Output still buffered goes out first, so the error appears after the text that came before it.
  std::fflush(stdout);
  console_write(text + "\n", stderr);
}

std::string full_path(const std::string& path) {
  char full[dos_path_size];
  return dos_full_path(path.c_str(), full, sizeof full) == 0 ? full : "";
}

bool is_directory(const std::string& path) {
  if (path.empty() || has_wildcard(path)) return false;
  // Trailing separators are dropped, except one right after the drive's colon: "C:\" is the root,
  // but "C:" is that drive's current directory.
  std::string name = path;
  while (name.size() > 1 && (name.back() == '\\' || name.back() == '/') && name[name.size() - 2] != ':') name.pop_back();
  std::string full = full_path(name);
  if (full.empty()) return false;
  if (full.size() == 3) return true;  // "C:\", a drive's root
  uint8_t attribute = 0;
  return dos_get_attributes(full.c_str(), &attribute) == 0 && (attribute & DOS_ATTR_DIRECTORY) != 0;
}

// It is all or nothing: the words are joined with single blanks, and unless that whole name exists
// the list stays as it was.
void join_long_name(std::vector<std::string>* names) {
  if (names->size() < 2) return;
  std::string joined;
  for (const std::string& name : *names) joined += (joined.empty() ? "" : " ") + name;
  uint8_t attribute;
  if (is_directory(joined) || dos_get_attributes(joined.c_str(), &attribute) == 0) *names = {joined};
}
