#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/testing.h"
#include "text/text.h"

namespace {

constexpr uint16_t key_x = 0x2D78, key_n = 0x316E, key_y = 0x1579, key_esc = 0x011B, key_f1 = 0x3B00;

TEST(TextChoice, WaitChoiceIgnoresOtherKeys)
{
    pc_test_reset(AdapterKind::vga, 25);
    for (uint16_t key : {key_x, key_esc, key_f1, key_n, key_y})
        pc_test_push_key(key);
    char answer = '?';
    wait_choice(&answer, "YN");
    EXPECT_EQ(answer, 'N');
    // It stopped at n: the y is still waiting.
    uint16_t next = 0;
    ASSERT_EQ(bios_peek_key(&next), 1);
    EXPECT_EQ(next, key_y);
}

TEST(TextChoice, WaitChoiceTakesUpperCaseKeysAndLeavesChoicesAlone)
{
    pc_test_reset(AdapterKind::vga, 25);
    pc_test_push_key(0x1245); // E
    char answer = '?';
    wait_choice(&answer, "NED"); // a literal: must not be written
    EXPECT_EQ(answer, 'E');
    // Choices are compared upper-cased, as if the string had been upper-cased.
    pc_test_push_key(0x1265); // e
    wait_choice(&answer, "ned");
    EXPECT_EQ(answer, 'E');
}

TEST(TextChoice, ReadKeyCodes)
{
    pc_test_reset(AdapterKind::vga, 25);
    pc_test_push_key(key_f1);
    pc_test_push_key(key_x);
    char character = '?';
    uint8_t scan = 0;
    read_key_codes(&character, &scan);
    EXPECT_EQ(character, '\0');
    EXPECT_EQ(scan, 0x3B);
    read_key_codes(&character, &scan);
    EXPECT_EQ(character, 'x');
    EXPECT_EQ(scan, 0x2D);
}

} // namespace
