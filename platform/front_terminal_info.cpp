// What the terminal front asks of the terminfo entry before it starts: whether the
// terminal can show the PC screen at all, and capabilities sent with their padding.
// Apart from front_terminal.cpp because term.h defines a macro for every capability
// name (lines, columns, ...).
#include "platform/front_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace {

FILE* padded_out = nullptr;
std::string* padded_text = nullptr;

// Output of tputs.
int put_byte(int ch) { return std::fputc(ch, padded_out); }
int append_byte(int ch) {
  padded_text->push_back(char(ch));
  return ch;
}

}  // namespace

// Reads the entry with setupterm (which sends nothing) and frees it again: unset,
// unknown, generic or hardcopy types, and types without cursor addressing, are refused.
std::string terminal_refusal(const char* type, int fd) {
  if (type == nullptr) type = std::getenv("TERM");
  if (type == nullptr || *type == '\0')
    return "TERM is not set; set it to the terminal's type (for instance xterm-256color)";
  std::string name = std::string("the terminal type \"") + type + "\"";
  std::string cannot = name + " cannot place the cursor, which a full-screen program needs";
  int error = 0;
  TERMINAL* before = cur_term;
  if (setupterm(type, fd, &error) != OK) {
    set_curterm(before);
    // setupterm tells an unknown type from a generic one by neither.
    return name + " is unknown to terminfo or too generic to place the cursor; set TERM to the terminal's type";
  }
  char* place = tigetstr("cup");
  bool can_place = place != nullptr && place != reinterpret_cast<char*>(-1);
  TERMINAL* read = set_curterm(before);
  del_curterm(read);
  return can_place ? "" : cannot;
}

// tputs to the given file, which applies padding such as vt100's "$<50>".
void terminal_put_padded(const char* capability, FILE* out) {
  padded_out = out;
  tputs(capability, 1, put_byte);
  std::fflush(out);
}

// The same into a text, for output gathered before it is sent.
void terminal_append_padded(const char* capability, std::string* out) {
  padded_text = out;
  tputs(capability, 1, append_byte);
}

// Terminfo's flags for the last column: auto margins, and whether the wrap waits for
// the next character (so writing the last cell of the last line does not scroll).
void terminal_margins(bool* auto_margin, bool* wrap_waits) {
  *auto_margin = tigetflag("am") > 0;
  *wrap_waits = tigetflag("xenl") > 0;
}
