// Inside the emulated PC only: the headless front, which types keys from a key script
// and writes the screen out as text dumps. The formats are described at the top of
// front_headless.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

// Exit statuses of a headless run that did not end by itself.
constexpr int exit_out_of_keys = 124;  // the program waited for a key the script lacks
constexpr int exit_bad_key_script = 125;
constexpr int exit_wait_not_shown = 126;  // a <wait> for a text the waiting program does not show

enum class ScriptItemKind { key, dump, wait, child_begin, child_end, end, error };

// One item of a key script: a keystroke, a dump (with its label), a wait for a text on
// the screen, the start or end of the keys for a child program, the end of the script,
// or an error (text names it).
struct ScriptItem {
  ScriptItemKind kind;
  uint16_t key;
  std::string_view text;
};

// Reads the item at *pos and moves *pos past it.
ScriptItem script_next(std::string_view script, size_t* pos);

// Writes the screen as it is now as dump number, with an optional label.
void write_screen_dump(FILE* out, int number, std::string_view label);

// Starts the headless front: the key script named by TOVEL_KEYS (none: no keys), the
// dumps to the file named by TOVEL_DUMP (appended) or else standard output. Returns
// false, with a message, when the script cannot be read.
bool headless_start();
// Starts it on a script text and a dump file (nullptr: standard output), for tests.
void headless_start_with(std::string_view script, const char* dump_path);

// The program's next keystroke: script commands before it are carried out, keys meant
// for a child are passed over; at the end of the script the final dump is written and
// the program ends with exit_out_of_keys.
uint16_t headless_wait_key();
// 1 and the key when the script's next item is a keystroke for the program, else 0.
int headless_poll_key(uint16_t* bios_key);
// The next keystroke of the script's section for a running child: 1 and the key; 0
// when the section has no more (or none is open); 2 while the section waits for a text
// the screen does not show yet (ask again once the child has written more).
int headless_child_key(uint16_t* bios_key);
// True when some row of the screen holds the text (UTF-8, code page 437 characters).
bool headless_screen_shows(std::string_view text);
// Writes the final dump.
void headless_stop();
