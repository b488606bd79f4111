// The keyboard queue of the test machine.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/testing.h"

namespace {

TEST(VideoKeyboard, QueuedKeysComeBackInOrderAndPeekLeavesThem) {
  pc_test_reset(AdapterKind::vga, 25);
  uint16_t key = 0;
  EXPECT_EQ(bios_peek_key(&key), 0);
  pc_test_push_key(0x3B00);
  // Text joins the same queue behind the pushed key, one keystroke per character: 'a' comes out as
  // 1E61h and '\r' as 1C0Dh.
  pc_test_push_text("a\r");
  EXPECT_EQ(bios_peek_key(&key), 1);
  EXPECT_EQ(key, 0x3B00);
  EXPECT_EQ(bios_read_key(), 0x3B00);
  EXPECT_EQ(bios_read_key(), 0x1E61);
  EXPECT_EQ(bios_read_key(), 0x1C0D);
  EXPECT_EQ(bios_peek_key(&key), 0);
}

// EXPECT_DEATH makes the read in a child process, so the abort does not end the test run.
TEST(VideoKeyboardDeathTest, ReadingAnEmptyQueueAbortsInsteadOfHanging) {
  pc_test_reset(AdapterKind::vga, 25);
  EXPECT_DEATH(bios_read_key(), "keyboard queue is empty");
}

}  // namespace
