// Inside the emulated PC only: the front that shows video memory and supplies keys
// (terminal or headless), as the child-program runner needs it.
#pragma once

#include <cstdint>

// 1 when the headless front is in use (key script in, screen dumps out).
int front_is_headless();
// Shows video memory and the cursor as they are now (only changed cells are sent).
void front_flush();
// The host descriptor to poll for key input while a child runs, or -1 when keys come
// from a script and are always at hand.
int front_input_fd();
// Takes one keystroke for the running child if one is available without waiting: 1
// and the key, or 0. The terminal front may hold keys it has already read from the
// descriptor, so call it on every round, not only when the descriptor is readable.
// The headless front gives only the keys of the script's <child> sections (see
// front_headless.cpp); script commands met on the way (screen dumps) are carried out,
// and 2 says the section waits for a text the screen does not show yet.
int front_take_key(uint16_t* bios_key);
// Rows of the PC screen as the front shows it (25, 43 or 50). Use this rather than
// 0x40:0x84, which CGA and monochrome BIOSes leave at 0.
int front_screen_rows();
// The rows a child program runs on, from the top: those the user sees (a terminal
// shorter than the PC screen shows fewer than it has).
int front_child_rows();
// While rows > 0 the front shows the PC's first rows, where a child runs; 0 ends it.
void front_hold_child_rows(int rows);
