// list's own pager: screen lines, pages, keys (see page_view.h).
#include "companions/list/page_view.h"

#include <algorithm>
#include <csignal>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int tab_width = 8;
constexpr const char* reset = "\x1b[0m";

// The colour sequence at text[at] (ESC [ digits and ';' m): its length, else 0.
size_t colour_length(std::string_view text, size_t at) {
  if (text[at] != '\x1b' || at + 1 >= text.size() || text[at + 1] != '[') return 0;
  size_t i = at + 2;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ';')) ++i;
  return i < text.size() && text[i] == 'm' ? i + 1 - at : 0;
}

// The terminal as it was, for the way out (also from a signal handler).
struct termios saved_mode;
int saved_fd = -1;
FILE* saved_out = nullptr;
constexpr char leave_screen[] = "\x1b[0m\x1b[?1049l";

// Puts the terminal back: its modes and the normal screen.
void restore_terminal() {
  if (saved_fd < 0) return;
  tcsetattr(saved_fd, TCSAFLUSH, &saved_mode);
  ssize_t ignored = write(fileno(saved_out), leave_screen, sizeof leave_screen - 1);
  (void)ignored;
  saved_fd = -1;
}

// A signal ends the view: the terminal back, then the program ends as the signal says.
void on_signal(int signal_number) {
  restore_terminal();
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// What a key sequence after ESC asks for: +1 or -1 a line, +2 or -2 a page, 0 for
// nothing known; -9 for Esc alone (nothing follows at once), which ends the view.
int escape_key(int keys_fd) {
  struct pollfd ready = {keys_fd, POLLIN, 0};
  if (poll(&ready, 1, 30) <= 0) return -9;
  char sequence[8];
  ssize_t n = read(keys_fd, sequence, sizeof sequence);
  std::string_view keys(sequence, n > 0 ? size_t(n) : 0);
  if (keys == "[A" || keys == "OA") return -1;
  if (keys == "[B" || keys == "OB") return 1;
  if (keys == "[5~") return -2;
  if (keys == "[6~") return 2;
  return 0;
}

// The terminal's rows and columns, 25 x 80 when it does not say.
void terminal_size(FILE* out, int* rows, int* columns) {
  struct winsize size = {};
  bool known = ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_row > 1 && size.ws_col > 0;
  *rows = known ? size.ws_row : 25;
  *columns = known ? size.ws_col : 80;
}

}  // namespace

std::vector<std::string> screen_lines(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line, colour;
  int column = 0;
  auto end_line = [&](bool goes_on) {
    if (!colour.empty()) line += reset;
    lines.push_back(std::move(line));
    line = goes_on ? colour : std::string();
    if (!goes_on) colour.clear();
    column = 0;
  };
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      end_line(false);
      i += c == '\n' ? 1 : 2;
    } else if (size_t n = colour_length(text, i)) {
      std::string_view sequence = text.substr(i, n);
      colour = sequence == reset || sequence == "\x1b[m" ? "" : std::string(sequence);
      line += sequence;
      i += n;
    } else if ((uint8_t(c) & 0xC0) == 0x80) {
      line += c;  // the rest of a UTF-8 character
      ++i;
    } else {
      int cells = c == '\t' ? tab_width - column % tab_width : 1;
      for (int k = 0; k < cells; ++k) {
        if (column == width) end_line(true);
        line += c == '\t' ? ' ' : c;
        ++column;
      }
      ++i;
    }
  }
  if (!line.empty() && line != colour) end_line(false);
  return lines;
}

void page_view(std::string_view text, int keys_fd, FILE* out, std::string (*convert)(const std::string&)) {
  int rows, columns;
  terminal_size(out, &rows, &columns);
  std::vector<std::string> lines = screen_lines(text, columns);
  int page = rows - 1;
  size_t last_top = lines.size() > size_t(page) ? lines.size() - size_t(page) : 0;

  if (tcgetattr(keys_fd, &saved_mode) == 0) {
    saved_fd = keys_fd;
    saved_out = out;
    struct termios raw = saved_mode;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(keys_fd, TCSAFLUSH, &raw);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, on_signal);
  }
  std::fputs("\x1b[?1049h", out);
  size_t top = 0;
  for (;;) {
    std::fputs("\x1b[H\x1b[2J", out);
    for (size_t i = top; i < top + size_t(page) && i < lines.size(); ++i)
      std::fprintf(out, "%s\r\n", convert(lines[i]).c_str());
    bool at_end = top >= last_top;
    std::fprintf(out, "\x1b[%dH\x1b[7m%s\x1b[0m", rows,
                 at_end ? " (END) Space or q: quit, b: back " : " Space: next page, b: back, q: quit ");
    std::fflush(out);
    char key;
    if (read(keys_fd, &key, 1) != 1) break;
    int move = key == '\x1b' ? escape_key(keys_fd) : 0;
    if (key == 'q' || key == 'Q' || move == -9) break;
    if (key == ' ' || key == 'f' || move == 2) {
      if (at_end) break;
      top = std::min(top + size_t(page), last_top);
    } else if (key == 'b' || key == 'B' || move == -2) {
      top = top > size_t(page) ? top - size_t(page) : 0;
    } else if (key == '\r' || key == '\n' || key == 'j' || move == 1) {
      top = std::min(top + 1, last_top);
    } else if (key == 'k' || move == -1) {
      top = top > 0 ? top - 1 : 0;
    }
  }
  std::fflush(out);
  if (saved_fd >= 0) {
    restore_terminal();
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, SIG_DFL);
  } else {
    std::fputs(leave_screen, out);
    std::fflush(out);
  }
}
