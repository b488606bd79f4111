// The text builders and the member-name rules.
#include "commands/compose.h"

#include <cstring>

#include "text/text.h"

bool str_append(char* dst, size_t capacity, std::initializer_list<const char*> pieces) {
  if (pieces.size() == 0) return true;
  size_t length = std::strlen(dst);
  for (const char* piece : pieces) {
    // The length dst must reach if the whole piece fits: "-a " plus "BIG.ARC" wants 10. Any other
    // result ends the loop, so later pieces are never tried after a cut one.
    size_t wanted = length + std::strlen(piece);
    length = append_text(dst, capacity, piece);
    if (length != wanted) return false;
  }
  return true;
}

bool str_join(char* dst, size_t capacity, std::initializer_list<const char*> pieces) {
  if (pieces.size() == 0) return true;
  // Lets str_append measure from zero even when dst was uninitialised; a piece must therefore not
  // point into dst.
  if (capacity > 0) dst[0] = '\0';
  return str_append(dst, capacity, pieces);
}

const char* name_refusal(const char* name, bool one_word) {
  if (name[0] == '\0') return "Member has no name";
  if (std::strpbrk(name, ":\\/") != nullptr) return "Member name has a path";
  if (std::strpbrk(name, "*?") != nullptr) return "Member name has a wildcard";
  // Without the cast, a signed char would make bytes from 0x80 up negative and refuse them as
  // control bytes.
  for (const char* p = name; *p != '\0'; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return "Member name has control bytes";
  // "MY FILE.TXT" passes up to here and is refused only as a command word.
  if (!one_word) return nullptr;
  if (std::strchr(name, ' ') != nullptr) return "Member name has a blank";
  if (std::strpbrk(name, "|<>") != nullptr) return "Member name has | < or >";
  return nullptr;
}

bool is_plain_file_name(const char* name) { return name_refusal(name, false) == nullptr; }

bool is_command_safe_name(const char* name) { return name_refusal(name, true) == nullptr; }
