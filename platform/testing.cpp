// Test hooks: a machine with no front, keys queued by the test.
#include <cstdio>
#include <cstdlib>

#include "platform/fronts.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/testing.h"

// A machine of the kind with no front, so a read from an empty queue aborts.
void pc_test_reset(AdapterKind kind, int rows) {
  set_front_kind(FrontKind::none);
  machine_reset(kind, rows);
}

// Queued keys come back through bios_read_key in order.
void pc_test_push_key(uint16_t bios_key) {
  if (!key_queue_push(bios_key)) {
    std::fprintf(stderr, "pc_test_push_key: the keyboard queue is full\n");
    std::abort();
  }
}

// Each character as typed on a US keyboard.
void pc_test_push_text(const char* text) {
  for (const char* p = text; *p; ++p) pc_test_push_key(bios_key_for_char(uint8_t(*p)));
}

// What the machine has counted and the interrupt flag, for assertions.
PcTestCounters pc_test_counters() { return machine.counters; }

int pc_test_interrupts_enabled() { return machine.interrupts_enabled ? 1 : 0; }
