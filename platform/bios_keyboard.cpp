// Keyboard services (interrupt 16h): a queue of BIOS keystrokes, filled by the test
// hooks or by the front when the program looks for a key.
#include "platform/bios.h"
#include "platform/fronts.h"
#include "platform/machine.h"

// The queue is a ring; a full queue refuses the key, as the BIOS buffer does.
bool key_queue_push(uint16_t key) {
  if (machine.key_count == key_queue_size) return false;
  machine.keys[(machine.key_head + machine.key_count) % key_queue_size] = key;
  machine.key_count++;
  return true;
}

bool key_queue_peek(uint16_t* key) {
  if (machine.key_count == 0) return false;
  *key = machine.keys[machine.key_head];
  return true;
}

bool key_queue_pop(uint16_t* key) {
  if (!key_queue_peek(key)) return false;
  machine.key_head = (machine.key_head + 1) % key_queue_size;
  machine.key_count--;
  return true;
}

// 00h: a queued key first; otherwise the front shows the screen and waits.
uint16_t bios_read_key() {
  uint16_t key;
  if (key_queue_pop(&key)) return key;
  return front_wait_key();
}

// 01h: the key stays in the queue for the next 00h.
int bios_peek_key(uint16_t* key) {
  uint16_t next;
  if (!key_queue_peek(&next)) {
    if (!front_poll_key(&next)) return 0;
    key_queue_push(next);
  }
  if (key) *key = next;
  return 1;
}
