// Inside the emulated PC only: which front is in use, and the calls the BIOS keyboard
// and the exit path make on it. Each front's own entry points are in its header.
#pragma once

#include <cstdint>

enum class FrontKind { none, terminal, headless };

// The front in use; none in a test machine.
FrontKind front_kind();
void set_front_kind(FrontKind kind);

// Shows the screen, then waits for the program's next keystroke. Without a front it
// aborts (a test asked for a key it never queued); the headless front ends the
// program when its key script is used up.
uint16_t front_wait_key();
// The program's next keystroke if one is at hand now: 1 and the key, or 0.
int front_poll_key(uint16_t* bios_key);
// Gives the front back (terminal restored, final screen dump written); once only.
void front_stop();
