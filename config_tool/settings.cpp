// The numeric answers of the configuration program: turning typed text into numbers
// and deciding which numbers may be stored.
#include "config_tool/config_tool.h"

namespace {

// Beyond this a typed number is clamped: it is far above every bound the program
// checks, and clamping keeps a long run of digits from overflowing.
constexpr int32_t number_limit = 99999999;

}  // namespace

// Decimal value of a typed number: leading blanks skipped, an optional sign, then
// digits up to the first other character; no digits give 0.
int32_t text_to_number(const char* text, const char** end) {
  const char* at = text;
  while (*at == ' ') ++at;
  bool negative = false;
  if (*at == '+' || *at == '-') negative = *at++ == '-';
  const char* digits = at;
  int32_t value = 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    value = value * 10 + (*at - '0');
    if (value > number_limit) value = number_limit;
  }
  if (end != nullptr) *end = at == digits ? text : at;
  return negative ? -value : value;
}

// The screen lines to store for a line count: 25, 43 or 50, anything else 25.
int16_t line_count(int32_t lines) {
  return lines == 25 || lines == 43 || lines == 50 ? static_cast<int16_t>(lines) : 25;
}

// The largest files-per-directory value: what the entry memory budget leaves after
// the archive table, less a margin. Computed in 16-bit unsigned arithmetic.
uint16_t directory_maximum(int16_t files_per_archive) {
  uint16_t archive_bytes = static_cast<uint16_t>(files_per_archive * entry_cost);
  uint16_t left = static_cast<uint16_t>(entry_memory_budget - archive_bytes);
  return static_cast<uint16_t>(left / entry_cost - 10);
}

// A typed capacity, if it may be stored: a whole number from the minimum to the
// maximum. Text after the number ("1,000", "12ab"), negative numbers and numbers
// outside the bounds (16-bit overflow included) are refused, so the caller asks again.
bool capacity_from_text(const char* text, uint16_t minimum, uint16_t maximum, int16_t* value) {
  const char* end = text;
  int32_t number = text_to_number(text, &end);
  while (*end == ' ') ++end;
  if (*end != '\0' || number < minimum || number > maximum) return false;
  *value = static_cast<int16_t>(number);
  return true;
}
