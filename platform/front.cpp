// The front in use and the calls that go to it: the terminal front, the headless front,
// or none in a test machine.
#include <cstdio>
#include <cstdlib>

#include "platform/front.h"
#include "platform/front_headless.h"
#include "platform/front_terminal.h"
#include "platform/fronts.h"
#include "platform/machine.h"

static FrontKind current_front = FrontKind::none;

// The front in use, set by pc_start (or none by pc_test_reset).
FrontKind front_kind() { return current_front; }

void set_front_kind(FrontKind kind) { current_front = kind; }

// Queries and calls the child runner makes on whichever front is in use.
int front_is_headless() { return current_front == FrontKind::headless; }

void front_flush() {
  if (current_front == FrontKind::terminal) terminal_flush();
}

int front_input_fd() { return current_front == FrontKind::terminal ? terminal_input_fd() : -1; }

int front_take_key(uint16_t* bios_key) {
  switch (current_front) {
    case FrontKind::terminal: return terminal_read_key(false, bios_key);
    case FrontKind::headless: return headless_child_key(bios_key);
    default: return 0;
  }
}

// The rows a child runs on: those the user sees.
int front_child_rows() {
  int rows = video_view().rows;
  return current_front == FrontKind::terminal ? terminal_child_rows(rows) : rows;
}

void front_hold_child_rows(int rows) {
  if (current_front == FrontKind::terminal) terminal_hold_child_rows(rows);
}

// Rows as the adapter shows them (its BIOS may not record them).
int front_screen_rows() { return video_view().rows; }

// The program waits: the terminal shows the screen and blocks; the headless front
// carries out its script up to the next key.
uint16_t front_wait_key() {
  uint16_t key = 0;
  switch (current_front) {
    case FrontKind::terminal:
      terminal_flush();
      while (!terminal_read_key(true, &key)) {
      }
      return key;
    case FrontKind::headless:
      return headless_wait_key();
    default:
      std::fprintf(stderr, "bios_read_key: the test machine's keyboard queue is empty\n");
      std::abort();
  }
}

// A key for the program only when one is at hand now.
int front_poll_key(uint16_t* bios_key) {
  switch (current_front) {
    case FrontKind::terminal:
      terminal_flush();
      return terminal_read_key(false, bios_key);
    case FrontKind::headless: return headless_poll_key(bios_key);
    default: return 0;
  }
}

// The front is given back once; afterwards the machine has none.
void front_stop() {
  FrontKind kind = current_front;
  current_front = FrontKind::none;
  if (kind == FrontKind::terminal) terminal_stop();
  if (kind == FrontKind::headless) headless_stop();
}
