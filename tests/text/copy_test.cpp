/*
 * Checks what text copies and appends do at the edge of a destination's capacity. The capacity
 * cases use a field of five bytes, four characters and the NUL, filled with '#' and followed by
 * guard bytes that must still be '#' afterwards. The length a call returns is that of the text now
 * in the field, not that of its source.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/text.h"

namespace {

// A small buffer with guard bytes behind it, to see that nothing is written past it.
struct Guarded {
    char text[5];
    char guard[4];
};

Guarded fresh()
{
    Guarded g;
    // With text filled too, the field starts without a NUL, so a missing terminator or an unwanted
    // write shows.
    memset(&g, '#', sizeof g);
    return g;
}

bool guard_intact(const Guarded& g)
{
    return memcmp(g.guard, "####", 4) == 0;
}

TEST(TextCopy, CopyCutsToCapacityAndTerminates)
{
    struct Case {
        const char* src;
        const char* expected;
        size_t length;
    };
    // "ABCD" fits exactly; "ABCDE" loses its E and returns 4. A null source counts as empty text.
    const Case cases[] = {
        {"", "", 0}, {"AB", "AB", 2}, {"ABCD", "ABCD", 4}, {"ABCDE", "ABCD", 4}, {"ABCDEFGHIJ", "ABCD", 4},
        {nullptr, "", 0},
    };
    for (const Case& c : cases) {
        Guarded g = fresh();
        EXPECT_EQ(copy_text(g.text, c.src), c.length);
        EXPECT_STREQ(g.text, c.expected);
        EXPECT_TRUE(guard_intact(g));
    }
}

TEST(TextCopy, ZeroCapacityWritesNothing)
{
    Guarded g = fresh();
    // The explicit 0 leaves no room even for a NUL, so the first byte must stay '#'.
    EXPECT_EQ(copy_text(g.text, 0, "ABC"), 0u);
    EXPECT_EQ(append_text(g.text, 0, "ABC"), 0u);
    EXPECT_EQ(g.text[0], '#');
}

TEST(TextCopy, CopyNTakesAtMostNCharacters)
{
    Guarded g = fresh();
    EXPECT_EQ(copy_text_n(g.text, "ABCDEF", 2), 2u);
    EXPECT_STREQ(g.text, "AB");
    // Here n is larger than the source and the field, so the capacity decides.
    EXPECT_EQ(copy_text_n(g.text, "ABCDEF", 9), 4u);
    EXPECT_STREQ(g.text, "ABCD");
    EXPECT_TRUE(guard_intact(g));
}

TEST(TextCopy, AppendCutsToCapacity)
{
    struct Case {
        const char* start;
        const char* tail;
        const char* expected;
    };
    const Case cases[] = {
        {"", "AB", "AB"}, {"AB", "CD", "ABCD"}, {"AB", "CDEF", "ABCD"}, {"ABCD", "E", "ABCD"},
        {"A", "", "A"},
    };
    for (const Case& c : cases) {
        Guarded g = fresh();
        copy_text(g.text, c.start);
        EXPECT_EQ(append_text(g.text, c.tail), strlen(c.expected));
        EXPECT_STREQ(g.text, c.expected);
        EXPECT_TRUE(guard_intact(g));
    }
}

TEST(TextCopy, AppendToUnterminatedBufferStaysInside)
{
    Guarded g = fresh(); // text holds "#####" without a NUL
    // An unterminated field counts as full: its fifth byte becomes the NUL and nothing of XY is
    // added.
    EXPECT_EQ(append_text(g.text, "XY"), 4u);
    EXPECT_STREQ(g.text, "####");
    EXPECT_TRUE(guard_intact(g));
}

TEST(TextCopy, CopyEndKeepsTheEndAndMarksTheCut)
{
    struct Case {
        const char* src;
        size_t width;
        const char* expected;
    };
    // The dots count towards the width: at 8, three dots leave room for the last five characters,
    // "B.ARC".
    const Case cases[] = {
        {"C:\\A.ARC", 8, "C:\\A.ARC"},          // fits as it is
        {"C:\\AB.ARC", 8, "...B.ARC"},           // one too many: the front goes
        {"C:\\LONGDIR\\A.ARC", 9, "...\\A.ARC"},
        {"", 4, ""},
        {nullptr, 4, ""},
    };
    for (const Case& c : cases) {
        char out[20];
        size_t length = copy_text_end(out, c.src, c.width);
        EXPECT_STREQ(c.expected, out) << c.width;
        EXPECT_EQ(strlen(c.expected), length);
    }
    // The capacity still bounds what is written.
    Guarded g = fresh();
    // Width 8 alone would give "...E.ARC"; the five-byte field then keeps its first four
    // characters.
    copy_text_end(g.text, sizeof g.text, "C:\\DIR\\NAME.ARC", 8);
    EXPECT_STREQ("...E", g.text);
    EXPECT_TRUE(guard_intact(g));
}

} // namespace
