// Test hooks of the emulated PC: the machine in memory, without a front, so unit tests
// can drive the BIOS and look at video memory directly.
#pragma once

#include <cstdint>

enum class AdapterKind { vga, ega, cga, mono };

// A fresh machine: the adapter of the kind with the given row count (25, 43 or 50;
// cga and mono always 25), video memory blank in attribute 7, cursor at 0,0 with the
// adapter's default shape, blink on, page 0, an empty keyboard queue, no front.
void pc_test_reset(AdapterKind kind, int rows);
// Queue a BIOS keystroke, (scan << 8) | ascii, or each character of a text as its key.
void pc_test_push_key(uint16_t bios_key);
void pc_test_push_text(const char* text);
// Reading a key from an empty queue in a test machine aborts with a message, so a test
// that waits for a key it never queued fails at once instead of hanging.

// What the machine counted since the last reset: CLI and STI executions, BEL
// characters sent through teletype, selections of the alternate print-screen routine.
struct PcTestCounters {
  int cli;
  int sti;
  int bells;
  int print_screen_selects;
};
PcTestCounters pc_test_counters();
// 1 while interrupts are enabled (after STI or reset), 0 after CLI.
int pc_test_interrupts_enabled();
