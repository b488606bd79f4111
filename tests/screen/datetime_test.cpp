/*
 * Checks the date and time texts built from DOS packed words and from the current clock. Two
 * helpers pack plain numbers into those words, and a table runs both formatters through a function
 * pointer, so one loop covers every length limit. The remaining tests depend on each formatter
 * returning its own fixed buffer, which its next call overwrites.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "screen/datetime.h"

namespace {

constexpr uint16_t packed_time(unsigned hours, unsigned minutes, unsigned seconds)
{
    // Seconds are stored halved in five bits: 13:26:28 gives 26624 + 832 + 14 = 27470, and an odd
    // second would lose its last unit.
    return uint16_t(hours << 11 | minutes << 5 | seconds / 2);
}

constexpr uint16_t packed_date(unsigned year, unsigned month, unsigned day)
{
    // The year is an offset from 1980 in seven bits, so 2107 is the last that fits; 1989-01-20
    // packs to 4608 + 32 + 20 = 4660.
    return uint16_t((year - 1980) << 9 | month << 5 | day);
}

TEST(ScreenDateTime, PackedTexts)
{
    struct Case {
        const char* (*text)(int16_t, uint16_t);
        int16_t n;
        uint16_t packed;
        const char* expected;
    };
    const Case cases[] = {
        {time_text, 8, packed_time(13, 26, 28), "13:26:28"},
        {time_text, 11, packed_time(13, 26, 28), "13:26:28:00"},
        {time_text, 5, packed_time(13, 26, 28), "13:26"},
        {time_text, 40, packed_time(13, 26, 28), "13:26:28:00"},
        {time_text, 8, packed_time(0, 0, 0), "00:00:00"},
        {time_text, 8, packed_time(23, 59, 58), "23:59:58"},
        {time_text, 0, packed_time(1, 2, 4), ""},
        {time_text, -3, packed_time(1, 2, 4), ""},
        {date_text, 8, uint16_t(9 << 9 | 1 << 5 | 20), "01/20/89"},
        {date_text, 8, packed_date(1980, 12, 31), "12/31/80"},
        {date_text, 5, packed_date(1989, 1, 20), "01/20"},
        {date_text, 20, packed_date(1989, 1, 20), "01/20/89"},
        // From 2000 on: the year's last two digits.
        {date_text, 8, packed_date(2000, 1, 1), "01/01/00"},
        {date_text, 8, packed_date(2024, 7, 4), "07/04/24"},
        {date_text, 8, packed_date(2107, 12, 31), "12/31/07"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text(c.n, c.packed), c.expected) << c.expected;
}

TEST(ScreenDateTime, OneBufferPerKind)
{
    const char* first = date_text(8, packed_date(1989, 1, 20));
    const char* second = date_text(8, packed_date(1990, 2, 21));
    // Equal pointers mean the second call has replaced the first text, so a caller must copy a
    // date it wants to keep.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "02/21/90");
    EXPECT_NE(static_cast<const void*>(time_text(8, 0)), static_cast<const void*>(first));
}

TEST(ScreenDateTime, NowTextsFollowTheDosClock)
{
    uint16_t year;
    uint8_t month, day, weekday;
    dos_get_date(&year, &month, &day, &weekday);
    char expected[16];
    snprintf(expected, sizeof expected, "%02u/%02u/%02u", unsigned(month), unsigned(day), unsigned(year % 100));
    const std::string date = date_text_now(8);
    // The date could turn over between the two calls; then both come from the new day.
    if (date != expected) {
        dos_get_date(&year, &month, &day, &weekday);
        snprintf(expected, sizeof expected, "%02u/%02u/%02u", unsigned(month), unsigned(day),
                 unsigned(year % 100));
    }
    EXPECT_EQ(date, expected);

    const std::string time = time_text_now(11);
    // An assertion, because the indexing below needs all 11 characters.
    ASSERT_EQ(time.size(), 11u);
    for (size_t i : {2, 5, 8})
        EXPECT_EQ(time[i], ':');
    EXPECT_LT(std::stoi(time.substr(0, 2)), 24);
    EXPECT_EQ(std::string(time_text_now(2)).size(), 2u);
}

} // namespace
