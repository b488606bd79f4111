// The headless front: keys come from a key script, the screen goes out as text dumps.
// Tests drive the real programs with it, without a terminal.
//
// Selected with TOVEL_FRONT=headless, or when standard input or output is not a
// terminal. Settings:
//   TOVEL_KEYS  file holding the key script (unset: no keys at all)
//   TOVEL_DUMP  file the dumps are appended to (unset: standard output)
//   TOVEL_ROWS  screen rows, 25 (the default), 43 or 50 (cga and mono: always 25)
//
// Key script: what a person types, in order.
//   - Any character stands for its own key: "abc" types a, b, c; UTF-8 characters of
//     code page 437 (e.g. "é") type that byte as Alt+keypad would.
//   - Line breaks are not keys; they only lay the script out. Type Enter as <Enter>.
//   - <Name> is a named key, case ignored: <Enter> <Esc> <Tab> <Shift-Tab> <BS>
//     <Space> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del>
//     <Ctrl-Home> <Ctrl-End> <Ctrl-Left> <Ctrl-Right> <Ctrl-PgUp> <Ctrl-PgDn>
//     <F1>..<F12> (also <Shift-F1>, <Ctrl-F1>, <Alt-F1>...), <Ctrl-A>..<Ctrl-Z>,
//     <Alt-A>..<Alt-Z>, <Alt-0>..<Alt-9>; <lt> types "<" and <gt> ">"; <0x3B00>
//     is a raw BIOS keystroke, (scan << 8) | ASCII, in hex.
//   - <dump> or <dump some label>: when the program next waits for a key, the screen
//     is dumped (with the label).
//   - <wait some text>: in a <child> section, the keys and dumps after it wait until
//     some row of the screen shows the text (a prompt, a first page), however long the
//     child takes to draw it; "<" and ">" are written <lt> and <gt> in it. Where the
//     program itself waits for a key, the screen is final: a text it does not show
//     ends the run with status 126 and a message.
//   - <child> ... </child>: the keys in between are typed into the program the
//     running program starts (a viewer, an editor, a shell) while it runs, instead of
//     into the running program. A section serves one child; the program's own keys
//     after </child> wait until the child has ended. <dump> inside a section dumps the
//     screen while the child runs.
//   - An unknown <name> or a "<" without ">" ends the program with status 125.
//
// When the program waits for a key and the script is used up, the final dump is
// written (label "out of keys") and the program ends with status 124. When it ends on
// its own, the final dump has the label "exit". So a run never hangs on the keyboard.
//
// Dump format (rows = the screen's row count):
//   === dump 2: some label            (": label" only when there is one)
//   rows 25, mode 3, blink on, cursor 3,10 underline    (or block, or hidden)
//   <rows lines of exactly 80 characters, code page 437 as UTF-8, 00h as a blank>
//   --- attributes
//   <rows lines of 160 hex digits, the attribute byte of each cell, upper case>
//   === end
#include "platform/front_headless.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/bios.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/pc.h"

// Case-blind comparison with a lower-case word.
static bool is_word(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    if (c != word[i]) return false;
  }
  return true;
}

// The keystroke of a tag's name, raw hex (0x....) included; 0 when unknown.
static uint16_t tag_key(std::string_view name) {
  if (name.size() > 2 && name.size() <= 6 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    unsigned value = 0;
    for (char c : name.substr(2)) {
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return 0;
      value = value * 16 + unsigned(digit);
    }
    return uint16_t(value);
  }
  return bios_key_for_name(name);
}

// <wait text>: the text runs to the first ">" that does not close an <lt> or <gt>.
static ScriptItem wait_item(std::string_view script, size_t* pos) {
  size_t start = *pos, text = start + 6, end = text;
  while (end < script.size() && script[end] != '>') {
    std::string_view rest = script.substr(end, 4);
    end += is_word(rest, "<lt>") || is_word(rest, "<gt>") ? 4 : 1;
  }
  if (end >= script.size() || end == text) {
    *pos = end >= script.size() ? script.size() : end + 1;
    return {ScriptItemKind::error, 0, script.substr(start, 20)};
  }
  *pos = end + 1;
  return {ScriptItemKind::wait, 0, script.substr(text, end - text)};
}

// The text of a wait with <lt> and <gt> as the characters they stand for.
static std::string wait_text(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    std::string_view rest = text.substr(i, 4);
    if (is_word(rest, "<lt>") || is_word(rest, "<gt>")) {
      out += is_word(rest, "<lt>") ? '<' : '>';
      i += 4;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// True when some row of the screen holds the text.
bool headless_screen_shows(std::string_view text) {
  std::string wanted = wait_text(text);
  VideoView view = video_view();
  for (int row = 0; row < view.rows; ++row) {
    std::string line = cp437_cells_to_utf8(view.cells + row * screen_columns * 2, screen_columns);
    if (line.find(wanted) != std::string::npos) return true;
  }
  return false;
}

// Line breaks are skipped; a tag is a named key, a command or an error; any other
// character is typed as its code page 437 byte.
ScriptItem script_next(std::string_view script, size_t* pos) {
  while (*pos < script.size() && (script[*pos] == '\n' || script[*pos] == '\r')) ++*pos;
  if (*pos >= script.size()) return {ScriptItemKind::end, 0, {}};
  size_t start = *pos;
  if (script[start] == '<') {
    if (is_word(script.substr(start + 1, 5), "wait ")) return wait_item(script, pos);
    size_t close = script.find('>', start + 1);
    if (close == std::string_view::npos) {
      *pos = script.size();
      return {ScriptItemKind::error, 0, script.substr(start, 20)};
    }
    std::string_view name = script.substr(start + 1, close - start - 1);
    *pos = close + 1;
    if (is_word(name, "child")) return {ScriptItemKind::child_begin, 0, {}};
    if (is_word(name, "/child")) return {ScriptItemKind::child_end, 0, {}};
    if (is_word(name.substr(0, 4), "dump") && (name.size() == 4 || name[4] == ' ')) {
      std::string_view label = name.substr(name.size() == 4 ? 4 : 5);
      while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
      return {ScriptItemKind::dump, 0, label};
    }
    uint16_t key = tag_key(name);
    if (key == 0) return {ScriptItemKind::error, 0, script.substr(start, close + 1 - start)};
    return {ScriptItemKind::key, key, {}};
  }
  long code = utf8_decode(script, pos);
  int byte = code < 0 ? -1 : unicode_to_cp437(char32_t(code));
  if (byte < 0) {
    *pos = start + 1;
    return {ScriptItemKind::error, 0, script.substr(start, 4)};
  }
  return {ScriptItemKind::key, bios_key_for_char(uint8_t(byte)), {}};
}

// One dump in the format described at the top of this file.
void write_screen_dump(FILE* out, int number, std::string_view label) {
  VideoView view = video_view();
  std::fprintf(out, "=== dump %d", number);
  if (!label.empty()) std::fprintf(out, ": %.*s", int(label.size()), label.data());
  const char* cursor = !view.cursor_visible ? "hidden" : view.cursor_block ? "block" : "underline";
  std::fprintf(out, "\nrows %d, mode %d, blink %s, cursor %d,%d %s\n", view.rows, bios_data_byte(0x49),
               view.blink ? "on" : "off", view.cursor_row, view.cursor_column, cursor);
  for (int row = 0; row < view.rows; ++row) {
    std::string line = cp437_cells_to_utf8(view.cells + row * screen_columns * 2, screen_columns) + '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  }
  std::fputs("--- attributes\n", out);
  for (int row = 0; row < view.rows; ++row) {
    for (int column = 0; column < screen_columns; ++column) {
      std::fprintf(out, "%02X", view.cells[(row * screen_columns + column) * 2 + 1]);
    }
    std::fputc('\n', out);
  }
  std::fputs("=== end\n", out);
  std::fflush(out);
}

// The front's state for the whole run.
static struct {
  std::string script;
  size_t pos = 0;
  bool in_child = false;       // inside a <child> section being typed to a child
  bool child_section_used = false;  // a section ended; the next one waits for the program
  int dumps = 0;
  std::string dump_path;       // empty: standard output
  bool out_of_keys = false;
} headless;

// Appends a dump to the dump file or standard output.
static void dump_screen(std::string_view label) {
  ++headless.dumps;
  if (headless.dump_path.empty()) {
    write_screen_dump(stdout, headless.dumps, label);
    return;
  }
  FILE* out = std::fopen(headless.dump_path.c_str(), "a");
  if (!out) {
    std::fprintf(stderr, "cannot write the screen dump to %s\n", headless.dump_path.c_str());
    return;
  }
  write_screen_dump(out, headless.dumps, label);
  std::fclose(out);
}

// A broken key script ends the run at once: a test that typed a wrong name must fail.
[[noreturn]] static void bad_script(const ScriptItem& item) {
  std::fprintf(stderr, "key script: cannot read \"%.*s\"\n", int(item.text.size()), item.text.data());
  pc_exit(exit_bad_key_script);
}

// A fresh front on the script; dumps numbered from 1.
void headless_start_with(std::string_view script, const char* dump_path) {
  headless = {};
  headless.script.assign(script);
  if (dump_path) headless.dump_path = dump_path;
}

// The script and dump file from the environment.
bool headless_start() {
  const char* keys = std::getenv("TOVEL_KEYS");
  const char* dump = std::getenv("TOVEL_DUMP");
  std::string script;
  if (keys && *keys) {
    std::ifstream in(keys, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read the key script %s\n", keys);
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    script = text.str();
  }
  headless_start_with(script, dump && *dump ? dump : nullptr);
  return true;
}

// Reading a key also means the last child section is over: a later section is for
// the next child.
uint16_t headless_wait_key() {
  headless.child_section_used = false;
  for (;;) {
    ScriptItem item = script_next(headless.script, &headless.pos);
    switch (item.kind) {
      case ScriptItemKind::key:
        return item.key;
      case ScriptItemKind::dump:
        dump_screen(item.text);
        break;
      case ScriptItemKind::wait:
        // The program waits for a key: what the screen shows now is what it shows.
        if (!headless_screen_shows(item.text)) {
          std::fprintf(stderr, "key script: the screen does not show \"%s\"\n", wait_text(item.text).c_str());
          pc_exit(exit_wait_not_shown);
        }
        break;
      case ScriptItemKind::child_begin:
        // No child runs: its keys are not for the program.
        do {
          item = script_next(headless.script, &headless.pos);
        } while (item.kind != ScriptItemKind::child_end && item.kind != ScriptItemKind::end);
        break;
      case ScriptItemKind::child_end:
        break;
      case ScriptItemKind::end:
        headless.out_of_keys = true;
        pc_exit(exit_out_of_keys);
      case ScriptItemKind::error:
        bad_script(item);
    }
  }
}

// Only a plain key comes through a poll; commands wait for the next read.
int headless_poll_key(uint16_t* bios_key) {
  size_t pos = headless.pos;
  ScriptItem item = script_next(headless.script, &pos);
  if (item.kind != ScriptItemKind::key) return 0;
  headless.pos = pos;
  *bios_key = item.key;
  return 1;
}

// Keys of a <child> section, entered when the next item opens one.
int headless_child_key(uint16_t* bios_key) {
  for (;;) {
    size_t pos = headless.pos;
    ScriptItem item = script_next(headless.script, &pos);
    if (item.kind == ScriptItemKind::error) bad_script(item);
    if (!headless.in_child) {
      if (item.kind != ScriptItemKind::child_begin || headless.child_section_used) return 0;
      headless.pos = pos;
      headless.in_child = true;
      continue;
    }
    switch (item.kind) {
      case ScriptItemKind::key:
        headless.pos = pos;
        *bios_key = item.key;
        return 1;
      case ScriptItemKind::dump:
        headless.pos = pos;
        dump_screen(item.text);
        break;
      case ScriptItemKind::wait:
        if (!headless_screen_shows(item.text)) return 2;
        headless.pos = pos;
        break;
      case ScriptItemKind::child_end:
        headless.pos = pos;
        headless.in_child = false;
        headless.child_section_used = true;
        return 0;
      default:
        return 0;
    }
  }
}

// The final dump says why the run ended.
void headless_stop() { dump_screen(headless.out_of_keys ? "out of keys" : "exit"); }
