// The directory scan behind the file list window: the matching files first, then (in
// mode 1) every subdirectory as "<NAME>", sorted when the configuration asks for it.
#include "file_list/scan.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"
#include "shell/shell_state.h"
#include "text/text.h"

int16_t dir_entry_count;

namespace {

// Upper case of the letters a to z only.
uint8_t fold(char ch) {
  uint8_t byte = uint8_t(ch);
  return byte >= 'a' && byte <= 'z' ? uint8_t(byte - 'a' + 'A') : byte;
}

bool is_subdirectory(const DirEntry& entry) { return entry.name[0] == '<'; }

}  // namespace

// Clears the whole table, then takes the files of the specification in directory
// order and, unless the mode is 2, the subdirectories of its directory, while room is
// left (the last record always stays empty). Hidden entries never come in.
void scan_directory(DirEntry* table, int16_t capacity, const char* spec, int16_t mode) {
  dir_entry_count = 0;
  if (capacity <= 0) return;
  std::memset(table, 0, sizeof(DirEntry) * size_t(capacity));
  int16_t room = int16_t(capacity - 1);

  DosFind find;
  for (int status = dos_find_first(spec, DOS_ATTR_ARCHIVE, &find); status == 0 && room > 0;
       status = dos_find_next(&find)) {
    if ((find.attribute & (DOS_ATTR_DIRECTORY | DOS_ATTR_HIDDEN)) != 0) continue;
    copy_text(table[dir_entry_count].name, find.name);
    ++dir_entry_count;
    --room;
  }

  if (mode != 2) {
    char drive[path_drive_size] = "", directory[path_directory_size] = "";
    char name[path_name_size] = "", extension[path_extension_size] = "";
    split_path(spec, drive, directory, name, extension);
    char pattern[path_join_size];
    join_path(pattern, drive, directory, "*", "*");
    for (int status = dos_find_first(pattern, DOS_ATTR_DIRECTORY, &find);
         status == 0 && room > 0; status = dos_find_next(&find)) {
      if ((find.attribute & DOS_ATTR_DIRECTORY) == 0) continue;
      if ((find.attribute & DOS_ATTR_HIDDEN) != 0) continue;
      if (std::strcmp(find.name, ".") == 0) continue;
      char* entry_name = table[dir_entry_count].name;
      copy_text(entry_name, sizeof table->name, "<");
      append_text(entry_name, sizeof table->name, find.name);
      append_text(entry_name, sizeof table->name, ">");
      ++dir_entry_count;
      --room;
    }
  }

  if (dir_entry_count > 1 && shell.config.sort_flag[0] == 'Y')
    std::sort(table, table + dir_entry_count, [](const DirEntry& a, const DirEntry& b) {
      return compare_dir_entries(&a, &b) < 0;
    });
}

// Subdirectories before files; otherwise the names byte by byte with a to z folded to
// upper case: the difference of the first bytes that differ.
int16_t compare_dir_entries(const DirEntry* a, const DirEntry* b) {
  if (is_subdirectory(*a) && !is_subdirectory(*b)) return -1;
  if (is_subdirectory(*b) && !is_subdirectory(*a)) return 1;
  for (size_t k = 0; k < sizeof a->name; ++k) {
    uint8_t x = fold(a->name[k]), y = fold(b->name[k]);
    if (x != y) return int16_t(x - y);
    if (x == '\0') break;
  }
  return 0;
}
