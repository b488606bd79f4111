/*
 * Checks how delimited text is counted and fetched by field number, starting at 1, and how the two
 * colours of a screen attribute change places.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/text.h"

namespace {

TEST(TextFields, CountFields)
{
    struct Case {
        const char* text;
        int16_t fields;
    };
    // A delimiter closes a field, and what follows the last one counts only when it is not empty:
    // "A,B," has 2 fields, "," has 1, "A,,B" has 3.
    const Case cases[] = {
        {"", 0}, {"ABC", 1}, {"A,B,C", 3}, {"A,B,", 2}, {",", 1}, {",A", 2}, {"A,,B", 3}, {"EXE,COM", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(count_fields(c.text, ','), c.fields) << c.text;
}

TEST(TextFields, GetField)
{
    struct Case {
        const char* text;
        int16_t n;
        char delimiter;
        int16_t maximum;
        const char* expected; // nullptr: the null result, out empty
    };
    // An empty field gives the same null result as a missing one, so a caller cannot tell field 2
    // of "A,,B" from field 3 of "EXE,COM".
    const Case cases[] = {
        {"README.DOC", 2, '.', 3, "DOC"},
        {"README", 2, '.', 3, nullptr},
        {"LONGNAME.EXE", 1, '.', 4, "LONG"},
        {"A,,B", 2, ',', 8, nullptr},
        {"A,,B", 3, ',', 8, "B"},
        {"EXE,COM", 2, ',', 3, "COM"},
        {"EXE,COM", 3, ',', 3, nullptr},
        {"EXE,COM", 0, ',', 3, nullptr},
        {"EXE,COM", -1, ',', 3, nullptr},
        {"EXE,COM", 1, ',', 0, nullptr},
    };
    for (const Case& c : cases) {
        // The old content shows that out is emptied even when the result is null.
        char out[16] = "junk";
        char* result = get_field(c.text, c.n, out, c.delimiter, c.maximum);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, nullptr) << c.text << " " << c.n;
            EXPECT_STREQ(out, "");
        } else {
            EXPECT_EQ(result, out);
            EXPECT_STREQ(out, c.expected) << c.text << " " << c.n;
        }
    }
}

TEST(TextFields, GetFieldStaysWithinMaximum)
{
    struct {
        char out[4];
        char guard[4];
    } b;
    memset(&b, '#', sizeof b);
    // The maximum leaves out the NUL: 3 characters need these 4 bytes.
    EXPECT_NE(get_field("ABCDEFGH", 1, b.out, ',', 3), nullptr);
    EXPECT_STREQ(b.out, "ABC");
    EXPECT_EQ(memcmp(b.guard, "####", 4), 0);
}

TEST(TextFields, InvertAttr)
{
    struct Case {
        int16_t attribute;
        int16_t inverted;
    };
    // The three-bit colours swap while bits 3 and 7 stay put: 0x1F has background 1 and foreground
    // 7 with bit 3 set, which gives 0x79.
    const Case cases[] = {{0x1F, 0x79}, {0x28, 0x0A}, {0x07, 0x70}, {0x70, 0x07}, {0xCE, 0xEC}, {0x00, 0x00}};
    for (const Case& c : cases) {
        int16_t out = -1;
        invert_attr(c.attribute, &out);
        EXPECT_EQ(out, c.inverted) << std::hex << c.attribute;
    }
}

} // namespace
