// The terminal front: video memory shown at the top left of the terminal's alternate
// screen through ncursesw, code page 437 as Unicode, PC colours as the terminal's,
// the cursor's shape and visibility; keys decoded into BIOS keystrokes.
//
// A copy of what the terminal shows is kept, so a flush hands ncurses only the cells
// that changed since the last one; a flush happens whenever the program waits for a
// key or the child runner shows new output.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/front_terminal.h"
#include "platform/front_viewport.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/pc.h"

// How long after Esc a letter still makes Alt-letter, in milliseconds; and how long
// ncurses waits for the rest of an escape sequence.
constexpr int alt_window_ms = 30;
constexpr int escape_delay_ms = 25;
// The fewest lines that show part of the PC screen; a shorter terminal gets the notice.
constexpr int fewest_lines = 20;
// Ends the program from the notice, as an interrupted program ends.
constexpr int notice_exit_status = 130;
// Shift-Up and Shift-Down, which move the view of a short terminal: no PC keystroke
// has these values.
constexpr uint16_t view_up = 0xFF01, view_down = 0xFF02;

// How the terminal writes a cell: its colours and attributes.
struct Ink {
  int fg = -1, bg = -1;  // terminal colours, -1 none (a terminal without colours)
  bool bold = false, blink = false, reverse = false, underline = false;
};

static struct {
  SCREEN* screen = nullptr;
  FILE* in = nullptr;
  FILE* out = nullptr;
  bool active = false;
  int colours = 0;  // 16, 8, or 0 for a terminal without colours
  uint8_t shown[max_screen_rows * screen_columns * 2];
  bool valid = false;  // shown[] is what the terminal has
  int rows = 0;
  bool blink = false;
  bool mono = false;
  int cursor = -1;  // the cursor in force: 0 hidden, 1 underline, 2 block
  const char* set_shape = nullptr;  // terminfo Ss (DECSCUSR), when the terminal has it
  bool shape_changed = false;  // Ss was sent, so Ss 0 gives the terminal's own shape back
  const char* clear = nullptr;  // terminfo clear, sent at the end without an alternate screen
  bool notice = false;  // the too-small notice is on the terminal
  int notice_lines = 0, notice_columns = 0;  // the size it names
  int notice_escapes = 0;  // Esc keys typed in a row at the notice
  int top = -1;  // first PC row shown on a short terminal; -1 while it shows them all
  int requested_top = -1;  // where the user moved the view to, for the next flush
  int pinned_rows = 0;  // a child runs on the first pinned_rows rows: the view holds them
  const char* title_start = nullptr;  // terminfo tsl and fsl: the terminal's title line
  const char* title_end = nullptr;
  std::string title;  // what the title shows, "" when it was not set
  bool hinted = false;  // the hint about a taller terminal has been shown
  int hint_line = -1;  // terminal line the hint is on, -1 when it is not shown
  bool hint_done = false;  // a key came while the hint was shown: it goes at the next flush
  int bells = 0;
  // The terminal's state as the cells are sent (ncurses draws only the notice).
  std::string pending;  // output gathered for the next send
  Ink ink;
  bool ink_known = false;  // ink is what the terminal writes in
  int at_line = -1, at_column = -1;  // the terminal's cursor, -1 when not known
  bool dirty[max_screen_rows] = {};  // rows whose terminal line does not hold shown[]
  struct {
    const char *cup, *sgr0, *bold, *blink, *rev, *smul, *setaf, *setab, *csr, *ind, *ri, *clear;
  } cap = {};
  bool auto_margin = false, wrap_waits = false;
} term;

// PC colour numbers (blue = 1, red = 4) as curses colours (red = 1, blue = 4).
static const short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                       COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pair numbers: pair 0 is light grey on black (as assume_default_colors sets it), so
// the foreground enters as colour ^ 7 and every (foreground, background) gets its own.
static short pair_number(int foreground, int background, int colours) {
  return short(background * colours + (foreground ^ 7));
}

// Chooses 16 colours (bright ones as colours 8-15), 8 colours (bright foregrounds
// through bold) or none, by what the terminal offers.
static void setup_colours() {
  term.colours = 0;
  if (!has_colors() || start_color() != OK) return;
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  if (COLORS >= 16 && COLOR_PAIRS >= 256) {
    term.colours = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    term.colours = 8;
  } else {
    return;
  }
  for (int background = 0; background < term.colours; ++background) {
    for (int foreground = 0; foreground < term.colours; ++foreground) {
      short pair = pair_number(foreground, background, term.colours);
      if (pair != 0) init_pair(pair, short(foreground), short(background));
    }
  }
}

// A string capability of the terminal's description, nullptr when it has none.
static const char* string_capability(const char* name) {
  char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// Raw keys (Ctrl-C and Ctrl-Z are keys the programs use), no echo, keypad
// sequences decoded, a short wait for the rest of an escape sequence.
bool terminal_start(FILE* out, FILE* in, const char* type) {
  // A front started again (tests, benchmarks) replaces the screen it had.
  if (term.screen && !term.active) {
    delscreen(term.screen);
    term.screen = nullptr;
  }
  if (term.active) return true;
  if (!terminal_refusal(type, fileno(out)).empty()) return false;
  term.screen = newterm(type, out, in);
  if (!term.screen) return false;
  set_term(term.screen);
  term.in = in;
  term.out = out;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(escape_delay_ms);
  setup_colours();
  term.active = true;
  term.valid = false;
  term.notice = false;
  term.cursor = -1;
  term.set_shape = string_capability("Ss");
  term.shape_changed = false;
  // Without an alternate screen the picture would stay behind at the end.
  term.clear = string_capability("smcup") ? nullptr : string_capability("clear");
  term.notice_escapes = 0;
  term.top = -1;
  term.requested_top = -1;
  term.pinned_rows = 0;
  term.title_start = string_capability("tsl");
  term.title_end = string_capability("fsl");
  if (!term.title_start || !term.title_end) term.title_start = term.title_end = nullptr;
  term.title.clear();
  term.hinted = false;
  term.hint_line = -1;
  term.hint_done = false;
  term.bells = machine.counters.bells;
  term.cap = {string_capability("cup"),  string_capability("sgr0"),  string_capability("bold"),
              string_capability("blink"), string_capability("rev"),  string_capability("smul"),
              string_capability("setaf"), string_capability("setab"), string_capability("csr"),
              string_capability("ind"),  string_capability("ri"),    string_capability("clear")};
  terminal_margins(&term.auto_margin, &term.wrap_waits);
  term.ink_known = false;
  term.at_line = term.at_column = -1;
  // ncurses sends its start-up (alternate screen, modes) and clears the screen.
  wrefresh(stdscr);
  return true;
}

// The terminal's size as ncurses knows it.
void terminal_size(int* rows, int* columns) {
  getmaxyx(stdscr, *rows, *columns);
}

int terminal_colours() { return term.colours; }

// The descriptor keys arrive on, for the child runner's poll.
int terminal_input_fd() { return term.in ? fileno(term.in) : -1; }

// The next flush draws every cell, and ncurses repaints its whole screen.
void terminal_invalidate() {
  term.valid = false;
  if (term.active) clearok(curscr, TRUE);
}

// The ink a PC attribute byte is shown in. A monochrome display shows attributes as
// its adapter does: underline for foreground 1, reverse for 70h, nothing for 00h,
// intensity for bit 3. Without colours, reverse stands for a background at least as
// light as the foreground, bold for a bright foreground.
static Ink ink_of(uint8_t attr, const VideoView& view) {
  int foreground = attr & 15;
  int background = attr >> 4 & 7;
  Ink ink;
  if (view.mono) {
    int kind = attr & 0x77;
    if (kind == 0) {
      foreground = 0;
    } else if (kind == 0x70) {
      foreground = 0;
      background = 7;
    } else {
      foreground = 7 | (attr & 8);
      background = 0;
      ink.underline = (attr & 7) == 1;
    }
  }
  if (attr & 0x80) {
    if (view.blink) {
      ink.blink = true;
    } else {
      background |= 8;
    }
  }
  int fg = curses_colour[foreground & 7];
  int bg = curses_colour[background & 7];
  if (term.colours == 16) {
    ink.fg = fg | (foreground & 8);
    ink.bg = bg | (background & 8);
  } else if (term.colours == 8) {
    ink.fg = fg;
    ink.bg = bg;
    ink.bold = (foreground & 8) != 0;
  } else {
    ink.reverse = (background & 7) != 0 && (background & 7) >= (foreground & 7);
    ink.bold = (foreground & 8) != 0;
  }
  return ink;
}

// Appends a capability (nullptr: nothing) with its padding.
static void put_capability(const char* capability) {
  if (capability) terminal_append_padded(capability, &term.pending);
}

// The parameters of an SGR sequence ("\033[" parameters "m"), or false for another form.
static bool sgr_parameters(const std::string& sequence, std::string* parameters) {
  if (sequence.size() < 3 || sequence.compare(0, 2, "\033[") != 0 || sequence.back() != 'm') return false;
  *parameters = sequence.substr(2, sequence.size() - 3);
  return parameters->find_first_not_of("0123456789;") == std::string::npos;
}

// Switches the terminal to the ink: attributes it must drop first through sgr0, then
// what it lacks; colour and attribute sequences of the SGR form go as one.
static void put_ink(const Ink& want) {
  auto& have = term.ink;
  if (term.ink_known && have.fg == want.fg && have.bg == want.bg && have.bold == want.bold &&
      have.blink == want.blink && have.reverse == want.reverse && have.underline == want.underline)
    return;
  if (!term.ink_known || (have.bold && !want.bold) || (have.blink && !want.blink) || (have.reverse && !want.reverse) ||
      (have.underline && !want.underline)) {
    put_capability(term.cap.sgr0);
    have = {};
    have.fg = have.bg = -2;  // the terminal's own colours
  }
  std::vector<std::string> parts;
  if (want.bold && !have.bold && term.cap.bold) parts.push_back(term.cap.bold);
  if (want.blink && !have.blink && term.cap.blink) parts.push_back(term.cap.blink);
  if (want.reverse && !have.reverse && term.cap.rev) parts.push_back(term.cap.rev);
  if (want.underline && !have.underline && term.cap.smul) parts.push_back(term.cap.smul);
  if (want.fg >= 0 && want.fg != have.fg && term.cap.setaf) parts.push_back(tiparm(term.cap.setaf, want.fg));
  if (want.bg >= 0 && want.bg != have.bg && term.cap.setab) parts.push_back(tiparm(term.cap.setab, want.bg));
  std::string merged, parameters;
  bool mergeable = parts.size() > 1;
  for (const std::string& part : parts) {
    if (!mergeable || !sgr_parameters(part, &parameters)) {
      mergeable = false;
      break;
    }
    merged += (merged.empty() ? "" : ";") + parameters;
  }
  if (mergeable) {
    term.pending += "\033[" + merged + "m";
  } else {
    for (const std::string& part : parts) put_capability(part.c_str());
  }
  have = want;
  term.ink_known = true;
}

// Moves the terminal's cursor unless it is there.
static void put_move(int line, int column) {
  if (term.at_line == line && term.at_column == column) return;
  std::string move = tiparm(term.cap.cup, line, column);
  // "ESC [ row ; 1 H" says the same as "ESC [ row H" (a missing parameter is 1).
  if (move.size() > 5 && move.compare(0, 2, "\033[") == 0 && move.compare(move.size() - 3, 3, ";1H") == 0 &&
      move.find_first_not_of("0123456789", 2) == move.size() - 3)
    move.replace(move.size() - 3, 3, "H");
  put_capability(move.c_str());
  term.at_line = line;
  term.at_column = column;
}

// Writes one PC cell at the terminal's cursor position (line, column).
static void put_cell(int line, int column, uint8_t ch, uint8_t attr, const VideoView& view, int lines) {
  // The last cell of the last line would scroll a terminal whose wrap does not wait.
  if (term.auto_margin && !term.wrap_waits && line == lines - 1 && column == screen_columns - 1) return;
  put_move(line, column);
  put_ink(ink_of(attr, view));
  if (view.mono && (attr & 0x77) == 0) ch = ' ';
  char utf8[4];
  term.pending.append(utf8, size_t(utf8_encode(cp437_to_unicode(ch), utf8)));
  ++term.at_column;
  if (term.at_column >= screen_columns) term.at_line = term.at_column = -1;  // a wrap may be pending
}

// Sends what was gathered.
static void send_pending() {
  if (term.pending.empty()) return;
  std::fwrite(term.pending.data(), 1, term.pending.size(), term.out);
  std::fflush(term.out);
  term.pending.clear();
}

// Shown instead of the PC screen while the terminal cannot hold enough of it.
static void show_size_notice(int lines, int columns, int rows) {
  // ncurses draws it on a screen it clears itself, from the terminal's own ink.
  put_capability(term.cap.sgr0);
  send_pending();
  term.ink_known = false;
  term.at_line = term.at_column = -1;
  clearok(curscr, TRUE);
  werase(stdscr);
  const std::string text[] = {
      "This terminal is " + std::to_string(columns) + " x " + std::to_string(lines) + ".",
      "The PC screen needs 80 x " + std::to_string(rows) + " (80 x " + std::to_string(fewest_lines) +
          " shows part of it).",
      "Please make the terminal larger.",
      "Ctrl-C or Esc twice ends the program.",
  };
  int row = lines / 2 - 2 < 0 ? 0 : lines / 2 - 2;
  for (const std::string& line : text) {
    if (row < lines) mvwaddnstr(stdscr, row++, 0, line.c_str(), columns);
  }
  curs_set(0);
  term.cursor = 0;
  term.notice = true;
  term.notice_lines = lines;
  term.notice_columns = columns;
  term.notice_escapes = 0;
  term.valid = false;
  term.top = -1;
  wrefresh(stdscr);
}

// Sends a sequence of our own to the terminal. ncurses has sent everything it had by
// the end of each refresh, so this lands in order between two of them.
static void send_sequence(const char* sequence) {
  if (sequence == nullptr) return;
  std::fputs(sequence, term.out);
  std::fflush(term.out);
}

// Shows the cursor as the PC has it: hidden, or visible as an underline or a block.
// Terminals that know DECSCUSR (terminfo Ss) get the blinking underline or block a PC
// shows; others only their "very visible" cursor for the block.
static void show_cursor_shape(int cursor) {
  if (cursor == 0) {
    curs_set(0);
    return;
  }
  if (term.set_shape) {
    curs_set(1);
    send_sequence(tiparm(term.set_shape, cursor == 2 ? 1 : 3));
    term.shape_changed = true;
    return;
  }
  if (curs_set(cursor) == ERR && cursor == 2) curs_set(1);
}

// The hint shown once when the terminal shows only part of the PC screen.
static std::string hint_text(int lines, int rows) {
  std::string text = "Showing " + std::to_string(lines) + " of " + std::to_string(rows) +
                     " rows; Shift-Up and Shift-Down move the view.";
  text.resize(screen_columns, ' ');
  return text;
}

// Draws PC row `row` on terminal line `line`: every cell, or those that differ from
// what the terminal shows. Cells that did not change between two that did are written
// again when that costs less than moving the cursor over them.
static void draw_row(int line, int row, bool all, const VideoView& view, int lines) {
  const uint8_t* now = view.cells + row * screen_columns * 2;
  const uint8_t* was = term.shown + row * screen_columns * 2;
  auto changed = [&](int c) { return all || now[c * 2] != was[c * 2] || now[c * 2 + 1] != was[c * 2 + 1]; };
  for (int column = 0; column < screen_columns;) {
    if (!changed(column)) {
      ++column;
      continue;
    }
    put_cell(line, column, now[column * 2], now[column * 2 + 1], view, lines);
    ++column;
    // Unchanged cells up to the next change, when a move would cost more.
    int next = column;
    while (next < screen_columns && !changed(next)) ++next;
    if (next >= screen_columns || next - column > 3) continue;
    bool same_ink = true;
    for (int c = column; c < next; ++c) same_ink = same_ink && now[c * 2 + 1] == now[column * 2 - 1];
    bool ascii = true;
    for (int c = column; c < next; ++c) ascii = ascii && now[c * 2] >= 0x20 && now[c * 2] < 0x7F;
    if (same_ink && ascii && term.at_line == line) {
      for (int c = column; c < next; ++c) put_cell(line, c, now[c * 2], now[c * 2 + 1], view, lines);
      column = next;
    }
  }
}

// Where the PC's rows in view moved up or down a row as a block (a list scrolling),
// the terminal scrolls that region itself (scroll region, index or reverse index), so
// that only the row moved in is sent (in full: a terminal without background colour
// erase fills it with its own colour).
static void scroll_rows(const VideoView& view, int top, int shown_rows, int lines) {
  if (!term.cap.csr || !term.cap.cup) return;
  size_t row_bytes = screen_columns * 2;
  int end = top + shown_rows;  // rows top .. end - 1 are in view
  // now[r] is what the terminal has on the line of PC row was.
  auto same = [&](int r, int was) {
    return !term.dirty[was] && std::memcmp(view.cells + r * row_bytes, term.shown + was * row_bytes, row_bytes) == 0;
  };
  for (int step : {1, -1}) {
    if ((step == 1 && !term.cap.ind) || (step == -1 && !term.cap.ri)) continue;
    // The longest run of changed rows r with now[r] == was[r + step].
    int best_first = -1, best_count = 0;
    for (int first = top; first < end;) {
      int count = 0;
      while (first + count < end && first + count + step >= top && first + count + step < end &&
             !same(first + count, first + count) && same(first + count, first + count + step))
        ++count;
      if (count > best_count) best_first = first, best_count = count;
      first += count > 0 ? count : 1;
    }
    if (best_count < 3) continue;
    // Up: the region first .. last + 1 moves up, its last row comes in; down: the
    // region first - 1 .. last moves down, its first row comes in.
    int region_top = step == 1 ? best_first : best_first - 1;
    int region_bottom = region_top + best_count;
    put_capability(tiparm(term.cap.csr, region_top - top, region_bottom - top));
    term.at_line = term.at_column = -1;  // the cursor goes home on many terminals
    put_move((step == 1 ? region_bottom : region_top) - top, 0);
    put_capability(step == 1 ? term.cap.ind : term.cap.ri);
    put_capability(tiparm(term.cap.csr, 0, lines - 1));
    term.at_line = term.at_column = -1;
    uint8_t* region = term.shown + region_top * row_bytes;
    size_t moved = size_t(best_count) * row_bytes;
    if (step == 1) {
      std::memmove(region, region + row_bytes, moved);
      for (int r = region_top; r < region_bottom; ++r) term.dirty[r] = term.dirty[r + 1];
      term.dirty[region_bottom] = true;
    } else {
      std::memmove(region + row_bytes, region, moved);
      for (int r = region_bottom; r > region_top; --r) term.dirty[r] = term.dirty[r - 1];
      term.dirty[region_top] = true;
    }
    return;
  }
}

// A character that shows nothing.
// The first and last PC rows the update wrote: rows that differ from what the last
// flush sent (every row when all is set) and have something on them; -1 when none.
static void written_rows(const VideoView& view, bool all, int* first, int* last) {
  *first = *last = -1;
  for (int row = 0; row < view.rows; ++row) {
    size_t at = size_t(row) * screen_columns * 2;
    if (!all && std::memcmp(view.cells + at, term.shown + at, screen_columns * 2) == 0) continue;
    bool written = false;
    for (int column = 0; column < screen_columns && !written; ++column) written = !is_blank(view.cells[at + column * 2]);
    if (!written) continue;
    if (*first < 0) *first = row;
    *last = row;
  }
}

// The first PC row to show on a terminal of the given lines: where the user moved the
// view, row 0 while a child runs on the rows in view, else by the rule of
// front_viewport.h.
static int choose_top(const VideoView& view, int lines, bool all) {
  if (lines >= view.rows) return 0;
  if (term.pinned_rows > 0) return 0;
  if (term.requested_top >= 0) return std::min(term.requested_top, view.rows - lines);
  ViewportInput in{view.rows, lines, term.top, -1, -1, view.cursor_visible ? view.cursor_row : -1, -1, -1};
  written_rows(view, all, &in.first_changed, &in.last_changed);
  if (in.first_changed >= 0 && in.last_changed - in.first_changed + 1 > lines)
    highlight_rows(view.cells, in.first_changed, in.last_changed, &in.marker_first, &in.marker_last);
  return viewport_top(in);
}

// Puts the hint on the terminal line farthest from the cursor, or takes it away once
// a key has come, giving the line back to the PC row under it.
static void update_hint(const VideoView& view, int lines, int top) {
  if (term.hint_line >= 0 && (term.hint_done || lines >= view.rows)) {
    if (term.hint_line < lines && term.hint_line + top < view.rows)
      draw_row(term.hint_line, term.hint_line + top, true, view, lines);
    term.hint_line = -1;
  }
  if (lines >= view.rows || (term.hinted && term.hint_line < 0)) return;
  int cursor_line = view.cursor_visible ? view.cursor_row - top : -1;
  int line = cursor_line == lines - 1 ? 0 : lines - 1;
  if (term.hint_line >= 0 && term.hint_line != line) draw_row(term.hint_line, term.hint_line + top, true, view, lines);
  term.hinted = true;
  term.hint_line = line;
  Ink reverse;
  reverse.reverse = true;
  put_move(line, 0);
  put_ink(reverse);
  std::string text = hint_text(lines, view.rows);
  if (term.auto_margin && !term.wrap_waits && line == lines - 1) text.pop_back();
  term.pending += text;
  term.at_line = term.at_column = -1;
}

// While the terminal shows only part of the PC screen, its title line (where it has
// one) shows the text of the PC's top row, the title of what is on the screen (the
// open archive's name), so that it can be told whatever part is in view.
static void update_title(const VideoView& view, int lines) {
  if (!term.title_start || lines >= view.rows) return;
  std::string text;
  char utf8[4];
  for (int column = 0; column < screen_columns; ++column) {
    uint8_t ch = view.cells[column * 2];
    // Frame characters and shades (B0h-DFh) are no text of the title.
    if (ch >= 0xB0 && ch <= 0xDF) ch = ' ';
    if (is_blank(ch) && (text.empty() || text.back() == ' ')) continue;
    text.append(utf8, size_t(utf8_encode(cp437_to_unicode(ch), utf8)));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty() || text == term.title) return;
  // The terminal's own title is pushed first (xterm's title stack), to come back at
  // the end; a terminal without the stack ignores this.
  if (term.title.empty()) term.pending += "\033[22;0t";
  term.title = text;
  term.pending += term.title_start + text + term.title_end;
}

// Draws the cells that differ from what the terminal shows (all of them after a
// change of rows, blink or mode, or when a short terminal's window moves), the
// cursor, a pending bell. A terminal of fewer lines than the PC screen shows the
// window of it that front_viewport.h chooses; one narrower than the PC screen, or
// shorter than fewest_lines, the notice.
void terminal_flush() {
  if (!term.active) return;
  VideoView view = video_view();
  int lines, columns;
  getmaxyx(stdscr, lines, columns);
  if (columns < screen_columns || (lines < view.rows && lines < fewest_lines)) {
    if (!term.notice || lines != term.notice_lines || columns != term.notice_columns)
      show_size_notice(lines, columns, view.rows);
    return;
  }
  bool all = !term.valid || term.notice || view.rows != term.rows || view.blink != term.blink || view.mono != term.mono;
  int top = choose_top(view, lines, all);
  term.requested_top = -1;
  bool moved = top != (term.top < 0 ? 0 : term.top);
  if (all) {
    // A cleared screen takes the colours in force on some terminals: the terminal's own.
    put_capability(term.cap.sgr0);
    term.ink_known = false;
    put_capability(term.cap.clear);
    term.at_line = term.at_column = -1;
  }
  int shown_rows = lines < view.rows ? lines : view.rows;
  if (!all && !moved) scroll_rows(view, top, shown_rows, lines);
  for (int line = 0; line < shown_rows; ++line) {
    int row = top + line;
    if (line != term.hint_line || term.hint_done) draw_row(line, row, all || moved || term.dirty[row], view, lines);
  }
  update_hint(view, lines, top);
  std::memcpy(term.shown, view.cells, size_t(view.rows) * screen_columns * 2);
  std::fill(std::begin(term.dirty), std::end(term.dirty), false);
  term.valid = true;
  term.notice = false;
  term.rows = view.rows;
  term.blink = view.blink;
  term.mono = view.mono;
  term.top = lines < view.rows ? top : -1;
  update_title(view, lines);
  int cursor = view.cursor_visible ? (view.cursor_block ? 2 : 1) : 0;
  if (cursor != term.cursor) {
    send_pending();  // ncurses sends the cursor's visibility itself
    show_cursor_shape(cursor);
    term.cursor = cursor;
  }
  if (view.cursor_visible && view.cursor_row - top >= 0 && view.cursor_row - top < lines)
    put_move(view.cursor_row - top, view.cursor_column);
  send_pending();
  if (machine.counters.bells != term.bells) {
    term.bells = machine.counters.bells;
    beep();
  }
}

// After an error from a blocking read: a terminal that has gone away ends the run as
// a hang-up would; otherwise (a signal) the read is tried again.
static void check_hangup() {
  pollfd fd{terminal_input_fd(), POLLIN, 0};
  if (poll(&fd, 1, 100) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) raise(SIGHUP);
}

// The next character if one comes within the window; a decoded key that comes instead
// is put back.
static bool next_char(wint_t* ch) {
  wtimeout(stdscr, alt_window_ms);
  int kind = wget_wch(stdscr, ch);
  if (kind == OK) return true;
  if (kind == KEY_CODE_YES) ungetch(int(*ch));
  return false;
}

// What came after an Esc: Alt with a letter or digit (terminals send Alt-X as Esc
// and X), an escape sequence ncurses did not decode (decoded here; 0 when it is no
// key or comes cut short, so it is dropped rather than typed), or Esc itself.
static uint16_t after_escape() {
  wint_t next;
  if (!next_char(&next)) return key_esc;
  if (next == '[' || next == 'O') {
    char introducer = char(next);
    std::string body;
    wint_t c;
    while (body.size() < 16 && next_char(&c)) {
      // Parameters, then one final character (a letter or "~"; rxvt also ends numbers
      // with "^", "$" and "@"); the Linux console's "[[A" has a "[" before its letter.
      bool parameter = (c >= 0x30 && c <= 0x3F) || (introducer == '[' && body.empty() && c == '[');
      bool final = !parameter && ((c >= 0x40 && c <= 0x7E) || (c == '$' && introducer == '['));
      if (!parameter && !final) {
        unget_wch(wchar_t(c));  // no key sends this: it is a key of its own
        break;
      }
      body += char(c);
      if (final && introducer == '[' && (body == "1;2A" || body == "a")) return view_up;
      if (final && introducer == '[' && (body == "1;2B" || body == "b")) return view_down;
      if (final) return bios_key_for_sequence(introducer, body);
    }
    if (!body.empty()) return 0;
    if (introducer == 'O') return bios_alt_key('O');
    unget_wch(L'[');
    return key_esc;
  }
  if (uint16_t alt = bios_alt_key(next)) return alt;
  unget_wch(wchar_t(next));
  return key_esc;
}

// Moves the view of a short terminal by a row; false when the terminal shows all rows
// (or a child holds the view).
static bool move_view(int step) {
  VideoView view = video_view();
  int lines, columns;
  getmaxyx(stdscr, lines, columns);
  if (term.notice || lines >= view.rows || term.pinned_rows > 0) return false;
  int top = term.top < 0 ? 0 : term.top;
  term.requested_top = std::clamp(top + step, 0, view.rows - lines);
  if (term.hint_line >= 0) term.hint_done = true;
  terminal_flush();
  return true;
}

// Keys from ncurses as BIOS keystrokes; a resize repaints and keys without a
// keystroke are dropped.
int terminal_read_key(bool wait, uint16_t* bios_key) {
  if (!term.active) return 0;
  for (;;) {
    wtimeout(stdscr, wait ? -1 : 0);
    wint_t ch;
    int kind = wget_wch(stdscr, &ch);
    if (kind == ERR) {
      if (!wait) return 0;
      check_hangup();
      continue;
    }
    uint16_t key;
    if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
      // ncurses would draw its own (stale) window again at the next read.
      werase(stdscr);
      untouchwin(stdscr);
      terminal_invalidate();
      terminal_flush();
      continue;
    }
    if (kind == KEY_CODE_YES && (ch == KEY_SR || ch == KEY_SF)) {
      key = ch == KEY_SR ? view_up : view_down;
    } else if (kind == KEY_CODE_YES) {
      key = bios_key_for_terminal(true, ch);
    } else if (ch == 27) {
      key = after_escape();
    } else {
      key = bios_key_for_terminal(false, ch);
    }
    if (key == 0) continue;
    if (key == view_up || key == view_down) {
      if (move_view(key == view_up ? -1 : 1)) continue;
      key = key == view_up ? key_up : key_down;  // all rows in view: the arrow itself
    }
    if (term.notice) {
      // Keys are the program's only once it shows; Ctrl-C or two Esc end it here.
      term.notice_escapes = key == key_esc ? term.notice_escapes + 1 : 0;
      if ((key & 0xFF) == 3 || term.notice_escapes >= 2) {
        terminal_stop();
        pc_exit(notice_exit_status);
      }
      continue;
    }
    if (term.hint_line >= 0) term.hint_done = true;
    *bios_key = key;
    return 1;
  }
}

// The rows a child gets: those in view (all of them on a tall terminal), so nothing it
// draws is hidden. The view holds them until the child ends.
int terminal_child_rows(int pc_rows) {
  if (!term.active) return pc_rows;
  int lines, columns;
  getmaxyx(stdscr, lines, columns);
  return lines >= pc_rows || lines < fewest_lines ? pc_rows : lines;
}

void terminal_hold_child_rows(int rows) { term.pinned_rows = rows; }

// endwin leaves the alternate screen and restores the terminal's modes. The cursor
// gets the terminal's own shape (DECSCUSR 0, not terminfo's Se, which names a fixed
// one); a terminal without an alternate screen is cleared so no picture stays.
void terminal_stop() {
  if (!term.active) return;
  term.active = false;
  put_capability(term.cap.sgr0);  // ncurses does not know the ink the cells left
  send_pending();
  if (term.shape_changed) send_sequence(tiparm(term.set_shape, 0));
  if (!term.title.empty()) send_sequence("\033[23;0t");
  endwin();
  if (term.clear) {
    terminal_put_padded(term.clear, term.out);
  }
}
