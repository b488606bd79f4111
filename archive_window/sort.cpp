// Ordering of the archive listing: the prompt for the key and the comparison of two
// entries by name, by extension then name, or by date with the newest first.
#include "archive_window/sort.h"

#include <algorithm>
#include <cstring>

#include "archive/archive.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

char sort_mode = 'N';

namespace {

// The key of mode E: the first three characters of the extension, blank-padded to
// three, then the base name (at most 9 characters); empty unless the name has exactly
// two fields around a dot.
void extension_key(const char* name, char key[13]) {
  key[0] = '\0';
  if (count_fields(name, '.') != 2) return;
  char base[10];
  char extension[5];
  get_field(name, 1, base, '.', 9);
  get_field(name, 2, extension, '.', 4);
  extension[3] = '\0';
  size_t length = copy_text(key, 13, extension);
  while (length < 3) key[length++] = ' ';
  key[length] = '\0';
  append_text(key, 13, base);
}

// Byte order of the standard string comparison, as a -1, 0 or 1.
int16_t compare_texts(const char* a, const char* b) {
  int result = std::strcmp(a, b);
  return int16_t(result < 0 ? -1 : result > 0 ? 1 : 0);
}

}  // namespace

// A small window in the input-field colour that takes N, E or D in either case; no
// other key, Esc included, does anything.
void sort_prompt() {
  int16_t attr = shell.colour_words[role_input_field];
  save_screen(5, 1, 8, 79, shell.window_save);
  open_window(5, 1, 7, 76, attr, attr, window_shadow, "Sort by Name, Ext, Date?", nullptr);
  put_text(6, 2, attr, "Enter N,E, or D==>");
  wait_choice(&sort_mode, "NED");
  restore_screen(5, 1, 8, 79, shell.window_save);
}

// Names compare as stored (upper case in ARC archives); dates as unsigned words, the
// later one first, members of one day not ordered further.
int16_t compare_entries(const ArcEntry* a, const ArcEntry* b) {
  switch (sort_mode) {
    case 'D':
      return int16_t(a->date < b->date ? 1 : a->date > b->date ? -1 : 0);
    case 'E': {
      char key_a[13], key_b[13];
      extension_key(a->name, key_a);
      extension_key(b->name, key_b);
      return compare_texts(key_a, key_b);
    }
    default:
      return compare_texts(a->name, b->name);
  }
}

// Whole records move, tag words included; equal keys end in no particular order.
void sort_entries() {
  if (shell.last_entry < 1) return;
  ArcEntry* first = shell.entry_table;
  std::sort(first, first + shell.last_entry + 1,
            [](const ArcEntry& a, const ArcEntry& b) { return compare_entries(&a, &b) < 0; });
}
