// The text builders and the member-name rules.
#include "commands/compose.h"

#include <cstring>

#include "text/text.h"

bool str_append(char* dst, size_t capacity, std::initializer_list<const char*> pieces) {
  if (pieces.size() == 0) return true;
  size_t length = std::strlen(dst);
  for (const char* piece : pieces) {
    size_t wanted = length + std::strlen(piece);
    length = append_text(dst, capacity, piece);
    if (length != wanted) return false;
  }
  return true;
}

bool str_join(char* dst, size_t capacity, std::initializer_list<const char*> pieces) {
  if (pieces.size() == 0) return true;
  if (capacity > 0) dst[0] = '\0';
  return str_append(dst, capacity, pieces);
}

bool is_plain_file_name(const char* name) {
  return name[0] != '\0' && std::strpbrk(name, ":\\/") == nullptr;
}

bool is_command_safe_name(const char* name) {
  return is_plain_file_name(name) && std::strpbrk(name, " |<>") == nullptr;
}
