// The archive window's layout and the moves of its selection. Rows are drawn only where
// something changed: a move inside the page rewrites the nine marker cells of two rows,
// a move over the page edge scrolls the list area one line and draws the one new row.
#include "archive_window/listing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "archive/archive.h"
#include "archive_window/archive_window.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

WindowState window_state;

namespace {

constexpr char window_footer[] =
    "\x18\x19 Pgup-dnHomeEnd^Home^End(ESC=EXIT F1=HELP F2=CDIR F8=EDIT F9=SORT F10=DOS)";
constexpr char marker[] = "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD>";
constexpr char no_marker[] = "         ";
constexpr int16_t marker_width = 9;
constexpr int16_t list_left = 1, list_right = 78;
constexpr int16_t password_note_end = 22;  // the column after "[Password being used]"

int16_t colour(int role) { return int16_t(shell.colour_words[role]); }

// Last entry index the page starting at first can show.
int16_t page_end(int16_t first) {
  return int16_t(std::min<int>(shell.last_entry, first + shell.page_rows - 1));
}

}  // namespace

void draw_window_frame() {
  int16_t main = colour(role_main_window);
  // The title stands in brackets between the corners: 76 columns of the top row. A
  // longer path keeps its end, where the archive's name is.
  char title[sizeof shell.archive_path];
  copy_text_end(title, shell.archive_path, 76);
  open_window(0, 0, shell.last_screen_row, 79, main, main, window_plain, title, window_footer);
  print_at(1, 1, colour(role_main_header), "SELECT   %-13.13s  %8s  %8s  %8s  %8s  %11s", "NAME",
           "SIZE", "DATE", "TIME", "LENGTH", "COMPRESSION   ");
  if (shell.extract_switch[0] == 'r') draw_overwrite_mark();
}

void draw_overwrite_mark() {
  put_char(1, 78, colour(role_main_header), shell.extract_switch[0] == 'r' ? 'O' : ' ');
}

void draw_separator() {
  int16_t header = colour(role_main_header);
  put_char(2, 0, colour(role_main_window), 0xC6);
  fill_rows(2, 1, 2, 78, 0xCD, header);
  put_char(2, 79, colour(role_main_window), 0xB5);
  if (shell.password_option[0] != '\0') put_text(2, 1, header, "[Password being used]");
  // More members than the table holds: the user learns that the list stops short and
  // how to make room. The note ends at column 78 and leaves the password note its place.
  if (shell.member_count > shell.last_entry + 1) {
    char note[80];
    std::snprintf(note, sizeof note, "[First %d of %ld shown: tovelcfg raises the limit]",
                  shell.last_entry + 1, static_cast<long>(shell.member_count));
    note[std::min<size_t>(std::strlen(note), 79 - password_note_end - 1)] = '\0';
    put_text(2, int16_t(79 - std::strlen(note)), header, note);
  }
}

void draw_entry(int16_t row, int16_t index) {
  const ArcEntry& entry = shell.entry_table[index];
  // The reader only keeps header types 1-11; anything else shows no method name.
  const char* method = entry.method < method_name_count ? method_names[entry.method] : "";
  print_at(row, 1, colour(entry.tag != 0 ? role_highlight_bar : role_main_window),
           "         %-13.13s  %8.1ld  %8.8s  %8.8s  %8.1ld  %8.8s", entry.name, entry.size,
           date_text(8, entry.date), time_text(8, entry.time), entry.length, method);
}

void draw_marker() {
  put_text(window_state.cursor_row, 1, colour(role_highlight_bar), marker);
}

void erase_marker() {
  put_text(window_state.cursor_row, 1, colour(role_main_window), no_marker);
}

void draw_list(int16_t first) {
  clear_rect(shell.first_list_row, list_left, shell.last_list_row, list_right,
             colour(role_main_window));
  if (shell.last_entry < 0) {
    put_text(shell.first_list_row, 10, colour(role_main_window), "NO FILES IN ARCHIVE MATCHING MASK");
    return;
  }
  for (int16_t index = first, row = shell.first_list_row;
       row <= shell.last_list_row && index <= shell.last_entry; ++index, ++row)
    draw_entry(row, index);
}

void re_anchor(int16_t index) {
  if (shell.last_entry < 0) index = 0;
  index = std::clamp<int16_t>(index, 0, std::max<int16_t>(shell.last_entry, 0));
  window_state = {index, index, shell.first_list_row};
  draw_list(index);
}

bool window_state_valid() {
  const WindowState& s = window_state;
  if (shell.last_entry < 0)
    return s.first_shown == 0 && s.selected_entry == 0 && s.cursor_row == shell.first_list_row;
  return s.first_shown >= 0 && s.first_shown <= s.selected_entry &&
         s.selected_entry <= page_end(s.first_shown) &&
         s.cursor_row == shell.first_list_row + (s.selected_entry - s.first_shown);
}

bool settle_window_state() {
  if (window_state_valid()) return false;
  WindowState& s = window_state;
  if (shell.last_entry < 0) {
    s = {0, 0, shell.first_list_row};
    return true;
  }
  s.first_shown = std::clamp<int16_t>(s.first_shown, 0, shell.last_entry);
  s.selected_entry = std::clamp<int16_t>(s.selected_entry, s.first_shown, page_end(s.first_shown));
  s.cursor_row = int16_t(shell.first_list_row + (s.selected_entry - s.first_shown));
  return true;
}

// Down: the next entry, scrolling the list one line at the bottom of the page.
static void move_down() {
  WindowState& s = window_state;
  if (s.selected_entry == shell.last_entry) return;
  ++s.selected_entry;
  if (s.cursor_row < shell.last_list_row) {
    ++s.cursor_row;
    return;
  }
  ++s.first_shown;
  scroll_up(shell.first_list_row, list_left, shell.last_list_row, list_right,
            colour(role_main_window), 1);
  draw_entry(shell.last_list_row, s.selected_entry);
}

// Up: the previous entry, scrolling the list one line at the top of the page.
static void move_up() {
  WindowState& s = window_state;
  if (s.cursor_row > shell.first_list_row) {
    --s.cursor_row;
    --s.selected_entry;
  } else if (s.selected_entry > 0) {
    --s.first_shown;
    --s.selected_entry;
    scroll_down(shell.first_list_row, list_left, shell.last_list_row, list_right,
                colour(role_main_window), 1);
    draw_entry(shell.first_list_row, s.selected_entry);
  }
}

bool move_selection(int16_t key) {
  WindowState& s = window_state;
  switch (key) {
    case key_down: case key_up: case key_pgdn: case key_pgup:
    case key_home: case key_end: case key_ctrl_home: case key_ctrl_end:
      break;
    default:
      return false;
  }
  erase_marker();
  switch (key) {
    case key_down:
      move_down();
      break;
    case key_up:
      move_up();
      break;
    case key_pgdn:
      // Only a further page moves; the selection never jumps to the last entry.
      if (shell.last_entry + 1 > shell.page_rows && s.first_shown + shell.page_rows <= shell.last_entry)
        re_anchor(int16_t(s.first_shown + shell.page_rows));
      break;
    case key_pgup:
      if (s.first_shown != 0) re_anchor(int16_t(std::max(0, s.first_shown - shell.page_rows)));
      break;
    case key_home:
      s.cursor_row = shell.first_list_row;
      s.selected_entry = s.first_shown;
      break;
    case key_end:
      s.selected_entry = page_end(s.first_shown);
      s.cursor_row = int16_t(shell.first_list_row + (s.selected_entry - s.first_shown));
      break;
    case key_ctrl_home:
      re_anchor(0);
      break;
    case key_ctrl_end:
      re_anchor(int16_t(std::max(0, shell.last_entry - shell.page_rows + 1)));
      break;
  }
  return true;
}

void clear_tags() {
  for (int16_t index = 0; index <= shell.last_entry; ++index) shell.entry_table[index].tag = 0;
}
