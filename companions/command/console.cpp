// The prompt's line editor, on the terminal's keys (see console.h).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "companions/command/console.h"
#include "platform/cp437.h"

namespace {

enum class Key { character, enter, backspace, escape, f1, f3, up, down, interrupt, end_of_input, other };

struct Typed {
  Key key;
  char ch = 0;
};

// The lines typed before, oldest first, and the last one (the template F1 and F3 copy).
std::vector<std::string> history;
constexpr size_t history_size = 50;

// The terminal in raw mode (no echo, no line editing, no signals) while it lives.
struct RawTerminal {
  bool active = false;
  termios saved{};
  RawTerminal() {
    if (tcgetattr(0, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= tcflag_t(~(IXON | ICRNL));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active = tcsetattr(0, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (active) tcsetattr(0, TCSANOW, &saved);
  }
};

// A byte read ahead and given back: the next read_byte returns it.
int pushed_back = -1;

// One byte of input, -1 at its end; with wait_ms >= 0, -2 when nothing came in time.
int read_byte(int wait_ms = -1) {
  if (pushed_back >= 0) {
    int c = pushed_back;
    pushed_back = -1;
    return c;
  }
  if (wait_ms >= 0) {
    pollfd fd = {0, POLLIN, 0};
    if (poll(&fd, 1, wait_ms) <= 0) return -2;
  }
  unsigned char c;
  for (;;) {
    ssize_t n = read(0, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

// An escape sequence after Esc: "[" or "O", parameters, a final byte. A lone Esc
// is one with nothing after it within 50 ms (a sequence arrives in one piece), or
// with something else after it, which is then read as the next key.
Key escape_sequence() {
  int c = read_byte(50);
  if (c == -2 || c == -1) return Key::escape;
  if (c != '[' && c != 'O') {
    pushed_back = c;
    return Key::escape;
  }
  std::string parameters;
  int final = read_byte(50);
  while (final >= 0 && ((final >= '0' && final <= '9') || final == ';')) {
    parameters += char(final);
    final = read_byte(50);
  }
  if (final < 0) return Key::other;
  switch (final) {
    case 'A': return Key::up;
    case 'B': return Key::down;
    case 'C': return Key::f1;         // Right copies one character, as F1
    case 'D': return Key::backspace;  // Left takes one back
    case 'P': return parameters.empty() ? Key::f1 : Key::other;
    case 'R': return parameters.empty() ? Key::f3 : Key::other;  // with numbers, a cursor report
    case '~':
      if (parameters == "11") return Key::f1;
      if (parameters == "13") return Key::f3;
      return Key::other;
    default: return Key::other;
  }
}

Typed read_key() {
  int c = read_byte();
  if (c < 0 || c == 4 || c == 26) return {Key::end_of_input};
  if (c == '\r' || c == '\n') return {Key::enter};
  if (c == 8 || c == 127) return {Key::backspace};
  if (c == 3) return {Key::interrupt};
  if (c == 27) return {escape_sequence()};
  if (c < 32) return {Key::other};
  if (c < 0x80) return {Key::character, char(c)};
  // A UTF-8 character: its code page 437 byte.
  std::string sequence(1, char(c));
  size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  while (sequence.size() < length) {
    int next = read_byte(50);
    if (next < 0) break;
    sequence += char(next);
  }
  size_t at = 0;
  long code = utf8_decode(sequence, &at);
  int byte = code < 0x80 ? -1 : unicode_to_cp437(char32_t(code));
  if (byte < 0x80) return {Key::other};
  return {Key::character, char(byte)};
}

void show(const std::string& text) {
  console_write(text, stdout);
  std::fflush(stdout);
}

void erase_shown(const std::string& text) {
  size_t n = text.size();
  show(std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b'));
}

// Replaces what the line shows and holds.
void replace_line(std::string* line, const std::string& text) {
  erase_shown(*line);
  *line = text;
  show(text);
}

// Line input from a terminal, DOS's keys and the history.
bool edit_line(std::string* line, bool with_history) {
  RawTerminal raw;
  const std::string templ = with_history && !history.empty() ? history.back() : "";
  size_t recalled = history.size();
  line->clear();
  for (;;) {
    Typed typed = read_key();
    switch (typed.key) {
      case Key::character:
        *line += typed.ch;
        show(std::string(1, typed.ch));
        break;
      case Key::enter:
        show("\n");
        return true;
      case Key::backspace:
        if (!line->empty()) {
          line->pop_back();
          show("\b \b");
        }
        break;
      case Key::escape:  // the line is dropped and typing starts again below
        show("\\\n");
        line->clear();
        break;
      case Key::f1:
        if (line->size() < templ.size()) {
          std::string piece = templ.substr(line->size(), 1);
          *line += piece;
          show(piece);
        }
        break;
      case Key::f3:
        if (line->size() < templ.size()) {
          std::string rest = templ.substr(line->size());
          *line += rest;
          show(rest);
        }
        break;
      case Key::up:
        if (with_history && recalled > 0) replace_line(line, history[--recalled]);
        break;
      case Key::down:
        if (with_history && recalled < history.size()) {
          ++recalled;
          replace_line(line, recalled < history.size() ? history[recalled] : "");
        }
        break;
      case Key::interrupt:
        show("^C\n");
        line->clear();
        return true;
      case Key::end_of_input:
        if (!line->empty()) break;
        show("\n");
        return false;
      case Key::other: break;
    }
  }
}

// Line input from a file or a pipe, shown as if typed when asked.
bool plain_line(std::string* line, bool shown) {
  line->clear();
  int c;
  while ((c = read_byte()) >= 0 && c != '\n') line->push_back(char(c));
  if (c < 0 && line->empty()) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  if (shown) show(*line + "\n");
  return true;
}

}  // namespace

bool read_command_line(std::string* line, bool prompted) {
  std::fflush(stdout);
  bool read = isatty(0) ? edit_line(line, true) : plain_line(line, prompted);
  if (read && !line->empty() && (history.empty() || history.back() != *line)) {
    history.push_back(*line);
    if (history.size() > history_size) history.erase(history.begin());
  }
  return read;
}

bool read_answer(std::string* line) {
  std::fflush(stdout);
  return isatty(0) ? edit_line(line, false) : plain_line(line, true);
}

bool wait_for_key() {
  std::fflush(stdout);
  if (!isatty(0)) return read_byte() >= 0;
  RawTerminal raw;
  return read_key().key != Key::end_of_input;
}

int console_rows() {
  winsize size{};
  if (ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_row > 2) return size.ws_row;
  return 25;
}

void clear_console() {
  if (isatty(1)) show("\x1b[H\x1b[2J");
}

void console_write(const std::string& text, FILE* stream) {
  if (!isatty(fileno(stream))) {
    std::fputs(text.c_str(), stream);
    return;
  }
  std::fputs(cp437_to_utf8(text).c_str(), stream);
}
