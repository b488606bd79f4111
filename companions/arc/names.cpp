// Member names: the DOS 8.3 comparison form, wildcard matching, the check that a
// name stays inside its destination, and list files.
#include "companions/arc/arc.h"

#include <cstring>

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// "README.DOC" -> "README  DOC", "*.C" -> "????????C  ", as DOS's name parse gives: the
// name part runs to the first dot, the extension from there to the end; characters
// past 8 and 3 are dropped, and a '*' makes the rest of its part '?'.
void arc_fcb_form(const char* name, char out[12]) {
  std::memset(out, ' ', 11);
  out[11] = '\0';
  const char* p = name;
  for (int i = 0; *p != '\0' && *p != '.'; ++p) {
    if (*p == '*') {
      std::memset(out + i, '?', static_cast<size_t>(8 - i));
      while (*p != '\0' && *p != '.') ++p;
      break;
    }
    if (i < 8) out[i++] = upper(*p);
  }
  if (*p != '.') return;
  for (int i = 8; *++p != '\0';) {
    if (*p == '*') {
      std::memset(out + i, '?', static_cast<size_t>(11 - i));
      return;
    }
    if (i < 11) out[i++] = upper(*p);
  }
}

namespace {

// Whether the 8.3 form holds all of the name: parts of at most 8 and 3 characters,
// one dot at most.
bool whole_in_form(const char* name) {
  const char* dot = std::strchr(name, '.');
  size_t length = std::strlen(name);
  if (dot == nullptr) return length <= 8;
  size_t base = static_cast<size_t>(dot - name);
  return base <= 8 && length - base - 1 <= 3 && std::strchr(dot + 1, '.') == nullptr;
}

// Two names the same but for the case of ASCII letters.
bool same_any_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (upper(*a) != upper(*b)) return false;
  return *a == *b;
}

}  // namespace

void arc_name_form_words(const char (&name)[13], uint64_t words[2]) {
  char form[12];
  arc_fcb_form(name, form);
  arc_form_words(form, words);
}

ArcPattern arc_pattern(const char* pattern) {
  ArcPattern p;
  p.text = pattern;
  char form[12], mask[12] = {};
  arc_fcb_form(pattern, form);
  for (int i = 0; i < 11; ++i) mask[i] = form[i] == '?' ? 0 : static_cast<char>(0xFF);
  arc_form_words(form, p.form);
  arc_form_words(mask, p.mask);
  p.literal = std::strpbrk(pattern, "*?") == nullptr;
  p.whole = whole_in_form(pattern);
  return p;
}

// A pattern without wildcards names one member: a name or pattern longer than its 8.3
// form only when they are the same, case aside.
bool arc_match_literal(const char* name, const uint64_t form[2], const ArcPattern& pattern) {
  if (!pattern.whole || !whole_in_form(name)) return same_any_case(name, pattern.text.c_str());
  return form[0] == pattern.form[0] && form[1] == pattern.form[1];
}

bool arc_match(const char* name, const char* pattern) {
  if (pattern[0] == '*' && pattern[1] == '.' && pattern[2] == '*' && pattern[3] == '\0')
    return true;  // "*.*": its 8.3 form is all "?"
  char form[12];
  uint64_t words[2];
  arc_fcb_form(name, form);
  arc_form_words(form, words);
  return arc_match_form(name, words, arc_pattern(pattern));
}

// 8.3 and printable: what an archiver writes into a header. Damaged bytes rarely pass.
bool arc_likely_name(const char* name) {
  if (name[0] == '\0' || !whole_in_form(name) || name[0] == '.') return false;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= ' ' || c == 0x7F || std::strchr("\"*+,/:;<=>?[\\]|", c)) return false;
  }
  return true;
}

// Refuses anything that could point outside the destination.
bool arc_plain_name(const char* name) {
  if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  if (std::strstr(name, "..") != nullptr) return false;
  return std::strpbrk(name, ":\\/") == nullptr;
}

// Keeps the last path component, at most 8 name and 3 extension characters.
void arc_member_name(const char* file_name, char out[13]) {
  const char* base = file_name;
  for (const char* p = file_name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  const char* dot = std::strrchr(base, '.');
  int n = 0;
  for (const char* p = base; *p && p != dot && n < 8; ++p) out[n++] = upper(*p);
  if (dot) {
    out[n++] = '.';
    int e = 0;
    for (const char* p = dot + 1; *p && e < 3; ++p, ++e) out[n++] = upper(*p);
  }
  out[n] = '\0';
}

// Splits the text at line ends; the first line may name the directory with "@".
ArcListFile arc_parse_list(std::string_view text) {
  ArcListFile list;
  bool first = true;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t' ||
                             line.back() == 0x1A))
      line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty()) continue;
    if (first && line.front() == '@') list.directory = std::string(line.substr(1));
    else list.names.emplace_back(line);
    first = false;
  }
  return list;
}

// Each component before a separator a plain name.
bool arc_plain_directory(const std::string& directory) {
  size_t start = 0;
  while (start < directory.size()) {
    size_t end = directory.find('\\', start);
    if (end == std::string::npos || !arc_plain_name(directory.substr(start, end - start).c_str())) return false;
    start = end + 1;
  }
  return true;
}
