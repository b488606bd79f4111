// The file list window: a full-height window at the left edge listing the files of a
// specification (and, outside the picking mode, the subdirectories of its directory),
// with a bar to move, tags, a letter search, and keys that view, delete, inspect and
// sort files, change directory and drive, and shell out to DOS.
#include "file_list/file_list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "archive_window/help.h"
#include "archive_window/prompts.h"
#include "commands/compose.h"
#include "commands/run.h"
#include "file_list/line_mode.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

char list_drive[2], list_dir[67], list_name[9], list_ext[4];
char chosen_path[81];

namespace {

constexpr int16_t window_right = 15;
constexpr int16_t bar_column = 2, bar_width = 12;
constexpr uint8_t tag_mark = 0xAF;
constexpr int16_t key_f2 = key_f1 + 1, key_f3 = key_f1 + 2, key_f4 = key_f1 + 3,
                  key_f5 = key_f1 + 4, key_f6 = key_f1 + 5, key_f7 = key_f1 + 6;
constexpr const char main_key_line[] =
    "F1=HELP F2=CDIR F3=VIEW F4=DEL F5=STAT F6=SORT F7=CREATE F10=DOS";
constexpr const char pick_key_line[] =
    " F1=HELP         F3=VIEW F4=DELETE F5=STATS F6=SORT F10=DOS";

// What one call of the window works on; nothing of it outlives the call.
struct ListWindow {
  DirEntry* table;
  int16_t capacity;
  int16_t mode;          // 0: the table as left, 1: files and subdirectories, 2: files only
  char* spec;
  int16_t colour;
  int16_t bar_colour;
  int16_t top = 1;       // position (from 1) of the entry on the first list row
  int16_t bar_row = 1;
  int16_t rows_shown = 0;
  bool scrolled_down = false;
  int16_t pending = 0;   // a key handled before the next read, 0 for none
};

// How a key ends the window, if it does.
enum class Leave { stay, chosen, esc, new_spec, create };

bool is_live(const DirEntry& entry) {
  return entry.name[0] != '\0' && entry.name[0] != DELETED_MARK;
}
bool is_subdirectory(const DirEntry& entry) { return entry.name[0] == '<'; }

int16_t last_screen_row() { return shell.last_screen_row; }
int16_t last_list_row() { return shell.last_list_row; }

// Number of records in use: up to the first empty name, within the capacity.
int16_t used_records(const ListWindow& w) {
  int16_t used = 0;
  while (used < w.capacity && w.table[used].name[0] != '\0') ++used;
  return used;
}

// The entry drawn on a list row: the row-th live entry from top, or nullptr.
DirEntry* entry_on_row(const ListWindow& w, int16_t row) {
  if (row < 1 || row > w.rows_shown) return nullptr;
  int16_t seen = 0;
  for (int16_t index = int16_t(w.top - 1); index < w.capacity; ++index) {
    DirEntry& entry = w.table[index];
    if (entry.name[0] == '\0') return nullptr;
    if (entry.name[0] == DELETED_MARK) continue;
    if (++seen == row) return &entry;
  }
  return nullptr;
}

DirEntry* highlighted(const ListWindow& w) { return entry_on_row(w, w.bar_row); }

// The highlighted entry when it is a file, else nullptr.
DirEntry* highlighted_file(const ListWindow& w) {
  DirEntry* entry = highlighted(w);
  return entry != nullptr && !is_subdirectory(*entry) ? entry : nullptr;
}

// The entry's full path (drive, directory and its name without blanks) into chosen_path.
void set_chosen_path(const DirEntry& entry) {
  char name[sizeof entry.name];
  size_t length = 0;
  for (size_t k = 0; k < sizeof entry.name && entry.name[k] != '\0'; ++k)
    if (entry.name[k] != ' ') name[length++] = entry.name[k];
  name[length] = '\0';
  join_path(chosen_path, list_drive, list_dir, name, "");
}

void paint_bar(const ListWindow& w, int16_t attr) {
  if (w.rows_shown > 0) paint_attr(w.bar_row, bar_column, attr, bar_width);
}

// Clears the inside and draws the entries from top on, passing over deleted ones; the
// bar goes to the last list row after a scroll down, else to row 1.
void draw_page(ListWindow& w) {
  clear_inside(0, 0, last_screen_row(), window_right, w.colour);
  int16_t row = 1;
  for (int16_t index = int16_t(w.top - 1);
       index < w.capacity && w.table[index].name[0] != '\0' && row <= last_list_row(); ++index) {
    const DirEntry& entry = w.table[index];
    if (entry.name[0] == DELETED_MARK) continue;
    put_char(row, 1, w.colour, entry.tagged ? tag_mark : uint8_t(' '));
    if (is_subdirectory(entry))
      printf_at(row, 1, w.colour, "%-14.14s", entry.name);
    else
      printf_at(row, 2, w.colour, "%-12.12s", entry.name);
    ++row;
  }
  w.rows_shown = int16_t(row - 1);
  w.bar_row = w.scrolled_down ? last_list_row() : int16_t(1);
}

// Mode 0: the table as the last call left it. The live entries are counted (deleted
// ones lie behind them and do not count), and the entry picked last comes to the top.
void recount_table(ListWindow& w) {
  dir_entry_count = 0;
  int16_t used = used_records(w);
  for (int16_t index = 0; index < used; ++index) {
    DirEntry& entry = w.table[index];
    if (!is_live(entry)) continue;
    ++dir_entry_count;
    if (entry.chosen) w.top = dir_entry_count;
    entry.chosen = 0;
  }
}

// Joins the specification, shows it in the environment box, fills the table and draws
// the window with its key line. False when there is nothing to list.
bool build_list(ListWindow& w) {
  char joined[path_join_size];
  join_path(joined, list_drive, list_dir, list_name, list_ext);
  copy_text(w.spec, path_spec_size, joined);
  if (w.mode != 2) print_at(16, 17, shell.colour_words[role_main_window], "%|62.62s", w.spec);
  if (w.mode == 0)
    recount_table(w);
  else
    scan_directory(w.table, w.capacity, w.spec, w.mode);
  if (dir_entry_count <= 0) return false;
  hide_cursor();
  open_window(0, 0, last_screen_row(), window_right, w.colour, w.colour, window_plain,
              "FILE LIST", "ESC=EXIT");
  printf_at(last_screen_row(), 16, w.colour, "%-64.64s",
            w.mode == 2 ? pick_key_line : main_key_line);
  return true;
}

// Moves every deleted entry behind the live ones, each group in its order; deleted
// entries carry no tag or chosen flag.
void compact_table(ListWindow& w) {
  int16_t used = used_records(w);
  DirEntry* dead = std::stable_partition(w.table, w.table + used, is_live);
  for (DirEntry* entry = dead; entry < w.table + used; ++entry) entry->tagged = entry->chosen = 0;
}

// After an outside program: the line mode if it changed, the window as it was, no cursor.
void restore_after_program() {
  if (screen_rows() != video_state.rows) reapply_line_mode();
  restore_screen(0, 0, last_screen_row(), 79, shell.list_save);
  hide_cursor();
}

// Enter on a subdirectory: into it, or up for "<..>". A directory that would not fit
// is not entered.
bool change_directory(ListWindow& w, const DirEntry& entry) {
  char directory[sizeof list_dir + sizeof entry.name + 1];
  copy_text(directory, list_dir);
  if (std::strcmp(entry.name, "<..>") == 0) {
    parent_dir(directory);
  } else {
    str_append(directory, {entry.name, "\\"});
    char* out = directory;
    for (const char* in = directory; *in != '\0'; ++in)
      if (*in != '<' && *in != '=' && *in != '>') *out++ = *in;
    *out = '\0';
  }
  if (std::strlen(directory) >= sizeof list_dir) return false;
  copy_text(list_dir, directory);
  w.mode = 1;
  w.top = 1;
  w.scrolled_down = false;
  return true;
}

// F4: asks on the bar row; after Y the file is deleted and, once it is gone, taken out
// of the list. A file that could not be deleted (read-only, gone) stays listed and the
// error box says so. With nothing left in the list there is nothing to ask about.
void delete_file(ListWindow& w) {
  if (highlighted(w) == nullptr) return;
  int16_t row = w.bar_row;
  uint8_t saved[rect_buffer_size(0, 0, 0, 79)];
  save_rect(row, 0, row, 79, saved);
  printf_at(row, 16, shell.colour_words[role_main_header], "%-63.63s",
            "<==DELETE HIGHLIGHTED FILE? (Y OR N)-> ");
  int16_t key = read_key();
  restore_rect(row, 0, row, 79, saved);
  DirEntry* entry = highlighted_file(w);
  if ((key != 'y' && key != 'Y') || entry == nullptr) return;
  set_chosen_path(*entry);
  if (dos_delete(chosen_path) != 0) {
    error_box("FILE COULD NOT BE DELETED");
    return;
  }
  entry->name[0] = DELETED_MARK;
  entry->tagged = entry->chosen = 0;
  compact_table(w);
  w.top = 1;
  w.scrolled_down = false;
  if (dir_entry_count > 0) --dir_entry_count;
  draw_page(w);
}

// F5: the file's date, time and length on the bar row until a key is pressed; nothing
// when the file cannot be opened for reading and writing.
void show_file_information(const ListWindow& w) {
  DirEntry* entry = highlighted_file(w);
  if (entry == nullptr) return;
  set_chosen_path(*entry);
  uint16_t handle = 0;
  if (dos_open(chosen_path, DOS_OPEN_READ_WRITE, &handle) != 0) return;
  uint16_t time = 0, date = 0;
  uint32_t length = 0;
  dos_get_stamp(handle, &time, &date);
  dos_seek(handle, 0, DOS_SEEK_END, &length);
  dos_close(handle);
  int16_t row = w.bar_row, attr = shell.colour_words[role_main_header];
  uint8_t saved[rect_buffer_size(0, 0, 0, 79)];
  save_rect(row, 0, row, 79, saved);
  printf_at(row, 16, attr, "%63.63s", " ");
  printf_at(row, 16, attr, "<==[FILE DATE=%02d/%02d/%d  TIME=%02d:%02d:%02d  SIZE=%ld]",
            (date >> 5) & 0x0F, date & 0x1F, (date >> 9) + 1980, time >> 11, (time >> 5) & 0x3F,
            (time & 0x1F) * 2, long(length));
  read_key();
  restore_rect(row, 0, row, 79, saved);
}

// F3: the viewer on the highlighted file.
void view_file(const ListWindow& w) {
  DirEntry* entry = highlighted_file(w);
  if (entry == nullptr) return;
  set_chosen_path(*entry);
  save_screen(0, 0, last_screen_row(), 79, shell.list_save);
  run_program("list", chosen_path);
  restore_after_program();
}

// F10: the command interpreter on the cleared command screen.
void shell_to_dos() {
  save_screen(0, 0, last_screen_row(), 79, shell.list_save);
  clear_screen(shell.colour_words[role_command_screen]);
  set_cursor_shape(cursor_underline);
  run_program("command.com", "");
  restore_after_program();
}

// The letter search: the first entry starting with the letter, or the one before the
// first that starts higher, comes to the top. Nothing when the walk finds neither.
void search_letter(ListWindow& w, int16_t key) {
  char letter = char(key >= 'a' ? key - 'a' + 'A' : key);
  for (int16_t index = 0; index < w.capacity && w.table[index].name[0] != '\0'; ++index) {
    char first = w.table[index].name[0];
    if (first >= 'a' && first <= 'z') first = char(first - 'a' + 'A');
    if (first == letter || uint8_t(first) > uint8_t(letter)) {
      w.top = first == letter ? int16_t(index + 1) : std::max<int16_t>(1, index);
      w.scrolled_down = false;
      draw_page(w);
      return;
    }
  }
}

// Acts on one key; says whether and how the window ends.
Leave handle_key(ListWindow& w, int16_t key) {
  switch (key) {
    case key_enter: {
      DirEntry* entry = highlighted(w);
      if (entry == nullptr) return Leave::stay;
      if (w.mode != 2 && is_subdirectory(*entry)) {
        if (change_directory(w, *entry)) {
          if (!build_list(w)) return Leave::esc;
          draw_page(w);
        }
        return Leave::stay;
      }
      entry->chosen = 1;
      set_chosen_path(*entry);
      return Leave::chosen;
    }
    case key_esc:
      return Leave::esc;
    case key_f7:
      return Leave::create;
    case key_f2:
      if (w.mode != 2 && switch_prompt()) return Leave::new_spec;
      return Leave::stay;
    case ' ': {
      DirEntry* entry = highlighted_file(w);
      if (entry == nullptr) return Leave::stay;
      entry->tagged = entry->tagged ? 0 : 1;
      put_char(w.bar_row, 1, w.colour, entry->tagged ? tag_mark : uint8_t(' '));
      w.pending = key_down;
      return Leave::stay;
    }
    case key_f1:
      help_window();
      return Leave::stay;
    case key_f3:
      view_file(w);
      return Leave::stay;
    case key_f4:
      delete_file(w);
      return Leave::stay;
    case key_f5:
      show_file_information(w);
      return Leave::stay;
    case key_f6:
      if (dir_entry_count >= 2) {
        std::sort(w.table, w.table + dir_entry_count, [](const DirEntry& a, const DirEntry& b) {
          return compare_dir_entries(&a, &b) < 0;
        });
        draw_page(w);
      }
      return Leave::stay;
    case key_f10:
      shell_to_dos();
      return Leave::stay;
    case key_home:
      w.top = 1;
      w.scrolled_down = false;
      draw_page(w);
      return Leave::stay;
    case key_up:
      w.scrolled_down = false;
      paint_bar(w, w.colour);
      if (w.bar_row == 1 && w.top > 1) {
        --w.top;
        draw_page(w);
      } else if (--w.bar_row < 1) {
        w.bar_row = std::max<int16_t>(1, w.rows_shown);
      }
      return Leave::stay;
    case key_down:
      paint_bar(w, w.colour);
      if (w.bar_row == last_list_row() && w.top + last_list_row() - 1 < dir_entry_count) {
        ++w.top;
        w.scrolled_down = true;
        draw_page(w);
      } else if (++w.bar_row > w.rows_shown) {
        w.bar_row = 1;
      }
      return Leave::stay;
    case key_pgup:
      w.scrolled_down = false;
      if (dir_entry_count >= last_screen_row()) {
        w.top = std::max<int16_t>(1, int16_t(w.top - last_list_row()));
        draw_page(w);
      }
      return Leave::stay;
    case key_pgdn:
      w.scrolled_down = false;
      if (dir_entry_count >= last_screen_row() && w.top + last_list_row() <= dir_entry_count) {
        w.top = int16_t(w.top + last_list_row());
        draw_page(w);
      }
      return Leave::stay;
    default:
      w.scrolled_down = false;
      if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) search_letter(w, key);
      return Leave::stay;
  }
}

}  // namespace

// Opens the window on the specification, lists it in the mode and runs the keys until
// a pick (chosen_path, file_list_chosen), Esc (file_list_none), F2 with a new
// specification (file_list_new_spec) or F7 (file_list_create). An empty listing, or no
// memory for the screen save, gives file_list_none.
int16_t file_list_window(DirEntry* table, int16_t capacity, int16_t scan_mode, char* spec,
                         int16_t colour) {
  ListWindow w{.table = table, .capacity = capacity, .mode = scan_mode, .spec = spec,
               .colour = colour, .bar_colour = 0};
  invert_attr(colour, &w.bar_colour);
  split_path(spec, list_drive, list_dir, list_name, list_ext);
  uint8_t* save = new (std::nothrow) uint8_t[size_t(shell.screen_bytes)];
  if (save == nullptr) return file_list_none;
  save_screen(0, 0, last_screen_row(), 79, save);
  int16_t cursor_row = 0, cursor_column = 0;
  bool cursor_hidden = get_cursor(&cursor_row, &cursor_column) != 0;

  Leave leave = Leave::esc;
  if (build_list(w)) {
    draw_page(w);
    for (leave = Leave::stay; leave == Leave::stay;) {
      paint_bar(w, w.bar_colour);
      int16_t key = w.pending;
      w.pending = 0;
      if (key == 0) key = read_key();
      leave = handle_key(w, key);
    }
  }

  restore_screen(0, 0, last_screen_row(), 79, save);
  delete[] save;
  if (!cursor_hidden) set_cursor_shape(cursor_underline);
  set_cursor(cursor_row, cursor_column);
  switch (leave) {
    case Leave::chosen: return file_list_chosen;
    case Leave::new_spec: return file_list_new_spec;
    case Leave::create: return file_list_create;
    default: return file_list_none;
  }
}

// "\ARC\SUB\" becomes "\ARC\", "\ARC\" becomes "\".
void parent_dir(char* directory) {
  char* last = std::strrchr(directory, '\\');
  if (last != nullptr) {
    *last = '\0';
    last = std::strrchr(directory, '\\');
    if (last != nullptr) last[1] = '\0';
  }
  if (directory[0] == '\0') {
    directory[0] = '\\';
    directory[1] = '\0';
  }
}
