/*
 * Checks the library's own printf-style formatter and the routines that send its output to a
 * buffer, the screen, the console or a stream. Most cases go through one helper that collects the
 * output in a local buffer and returns it as a string. The later tests start a fresh machine and
 * read the result back from video memory or from captured output, which shows where each route
 * cuts long text and how it treats a newline.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "screen/cells.h"
#include "screen/format.h"
#include "screen_machine.h"

namespace {

// What format_text produces for the format and arguments.
std::string formatted(const char* format, ...)
{
    char buffer[512];
    // The cursor holds the next free byte and the end of the buffer; out_to_buffer stops one byte
    // short of that end, so the terminator written afterwards has room.
    TextCursor cursor{buffer, buffer + sizeof buffer};
    va_list args;
    va_start(args, format);
    format_text(out_to_buffer, &cursor, format, args);
    va_end(args);
    *cursor.next = '\0';
    return buffer;
}

std::string blanks(size_t n)
{
    return std::string(n, ' ');
}

TEST(ScreenFormat, ConversionTable)
{
    const int16_t minus_one = -1;
    EXPECT_EQ(formatted("%d", minus_one), "-1");
    EXPECT_EQ(formatted("%u", minus_one), "65535");
    EXPECT_EQ(formatted("%x", minus_one), "ffff");
    EXPECT_EQ(formatted("%o", 8), "10");
    EXPECT_EQ(formatted("%b", 5), "101");
    // 40000 - 65536 = -25536; without the l modifier only the low 16 bits count.
    EXPECT_EQ(formatted("%d", 40000), "-25536"); // taken as 16 bits
    EXPECT_EQ(formatted("%ld", int32_t(-65536)), "-65536");
    EXPECT_EQ(formatted("%lx", int32_t(-1)), "ffffffff");
    EXPECT_EQ(formatted("%lu", uint32_t(4000000000u)), "4000000000");
    EXPECT_EQ(formatted("%Lb", uint32_t(0x80000001u)), "1" + std::string(30, '0') + "1");
    EXPECT_EQ(formatted("%ld", int32_t(INT32_MIN)), "-2147483648");
    EXPECT_EQ(formatted("%5s", "ABCDEFG"), "ABCDEFG");
    EXPECT_EQ(formatted("%.3s", "ABCDEFG"), "ABC");
    // A precision of 0 acts as no precision, so the whole string comes out.
    EXPECT_EQ(formatted("%.0s", "ABCDEFG"), "ABCDEFG");
    // Centring splits the 5 spare columns into 2 on the left and 3 on the right: the odd blank
    // goes right.
    EXPECT_EQ(formatted("%|7d", 42), "  42   ");
    // The sign counts towards the width and stands before the zeros, so two zeros fill the five
    // columns.
    EXPECT_EQ(formatted("%05d", -42), "-0042");
    EXPECT_EQ(formatted("%012ld", int32_t(INT32_MIN)), "-02147483648");
    // With both flags the zeros go on the right, which changes the value a reader sees: 42 appears
    // as 42000.
    EXPECT_EQ(formatted("%-05d", 42), "42000");
    EXPECT_EQ(formatted("%-04d", 7), "7000");
    EXPECT_EQ(formatted("%6d", -42), "   -42");
    EXPECT_EQ(formatted("%c", 65), "A");
    EXPECT_EQ(formatted("%5c", 65), "    A");
    EXPECT_EQ(formatted("%|6s", "AB"), "  AB  ");
    // The high word is the segment and the low word the offset, both in hexadecimal without
    // leading zeros.
    EXPECT_EQ(formatted("%p", uint32_t(0x12340005u)), "1234:5");
    EXPECT_EQ(formatted("100%%"), "100%");
    EXPECT_EQ(formatted("%X"), "X");
    EXPECT_EQ(formatted("a\nb"), "a\nb");
}

TEST(ScreenFormat, FlagsOnlyInTheirOrder)
{
    // After "|" a "-" is no flag: it is taken as the conversion character.
    EXPECT_EQ(formatted("%|-5d", 1), "-5d");
    // After "0" neither "-" nor "|" is a flag.
    EXPECT_EQ(formatted("%0-5d", 1), "-5d");
    // "|" wins over "-".
    EXPECT_EQ(formatted("%-|5d", 1), "  1  ");
    // Every specification starts afresh.
    EXPECT_EQ(formatted("%05d%3d", 1, 2), "00001  2");
}

TEST(ScreenFormat, PathsPaddingAndPrecision)
{
    const std::string path13 = "C:\\ARC\\X.ARC\\"; // 13 characters
    ASSERT_EQ(path13.size(), 13u);
    // 62 - 13 leaves 49 blanks: 24 before the path and 25 after it.
    EXPECT_EQ(formatted("%|62.62s", path13.c_str()), blanks(24) + path13 + blanks(25));
    const std::string path80(80, 'P');
    EXPECT_EQ(formatted("%|62.62s", path80.c_str()), std::string(62, 'P'));
    EXPECT_EQ(formatted("%-*.*s", 10, 10, "==>"), "==>" + blanks(7));
    // Precision limits strings but not numbers: all five digits remain, and only the width of 8
    // adds blanks.
    EXPECT_EQ(formatted("%8.1ld", int32_t(12345)), "   12345");
    EXPECT_EQ(formatted("%02.2d", 5), "05");
    EXPECT_EQ(formatted("%*d|", 4, 7), "   7|");
}

TEST(ScreenFormat, FormatEndingInPercentStops)
{
    EXPECT_EQ(formatted("ab%"), "ab");
    // Flags already read before the format runs out produce no output either.
    EXPECT_EQ(formatted("ab%-0"), "ab");
}

TEST(ScreenFormat, NumberToText)
{
    struct Case {
        uint32_t value;
        int16_t base;
        bool is_signed;
        const char* text;
    };
    // In base 16 the all-ones value prints as ffffffff even when signed is asked for; in base 10
    // the same value becomes -1.
    const Case cases[] = {
        {0, 10, true, "0"},          {0, 2, false, "0"},
        {uint32_t(-1), 10, true, "-1"}, {uint32_t(-1), 10, false, "4294967295"},
        {uint32_t(-1), 16, true, "ffffffff"}, {255, 8, false, "377"},
        {0xFFFFFFFFu, 2, false, "11111111111111111111111111111111"},
    };
    for (const Case& c : cases) {
        char buffer[number_text_size];
        EXPECT_STREQ(number_to_text(c.value, buffer, sizeof buffer, c.base, c.is_signed), c.text);
    }
    struct {
        char text[4];
        char guard[4];
    } b;
    // The guard bytes directly follow the four-byte text, so a write past its end would change
    // them. Three digits and the terminator fit, and the leading digits are the ones kept.
    memset(&b, '#', sizeof b);
    number_to_text(123456, b.text, sizeof b.text, 10, false);
    EXPECT_STREQ(b.text, "123");
    EXPECT_EQ(memcmp(b.guard, "####", 4), 0);
}

TEST(ScreenFormat, OutToBufferKeepsRoomForTheNul)
{
    char buffer[4];
    TextCursor cursor{buffer, buffer + sizeof buffer};
    for (char ch : std::string("ABCDEFG"))
        out_to_buffer(ch, &cursor);
    // Four of the seven characters are dropped, and the cursor stays on the last byte however many
    // more arrive.
    EXPECT_EQ(cursor.next, buffer + 3);
    *cursor.next = '\0';
    EXPECT_STREQ(buffer, "ABC");
}

TEST(ScreenFormat, PrintAt)
{
    start_method(Method::direct);
    EXPECT_EQ(print_at(3, 10, 0x1E, "%-6s|%3d", "AB", 7), 0);
    EXPECT_EQ(screen_text(3, 10, 10), "AB    |  7");
    EXPECT_EQ(screen_attr(3, 10), 0x1E);

    // An empty text writes nothing.
    const std::vector<uint8_t> before(cell(0, 0), cell(0, 0) + 25 * 160);
    print_at(3, 10, 0x70, "");
    print_at(3, 10, 0x70, "%s", "");
    EXPECT_EQ(std::vector<uint8_t>(cell(0, 0), cell(0, 0) + 25 * 160), before);

    // What does not fit the 160-byte buffer is cut: 159 characters reach the screen.
    const std::string wide(300, 'W');
    print_at(10, 0, 0x07, "%s", wide.c_str());
    EXPECT_EQ(screen_text(10, 0, 80), std::string(80, 'W'));
    EXPECT_EQ(screen_text(11, 0, 80), std::string(79, 'W') + " ");
}

TEST(ScreenFormat, PrintfAt)
{
    start_method(Method::direct);
    // 2.25 is exact in binary and lies halfway between 2.2 and 2.3; the expected text takes the
    // even digit, then pads with zeros to five columns.
    EXPECT_EQ(printf_at(1, 2, 0x1F, "%-5s%05.1f", "X", 2.25), 0);
    EXPECT_EQ(screen_text(1, 2, 10), "X    002.2");
    const std::string wide(300, 'W');
    printf_at(10, 0, 0x07, "%s", wide.c_str());
    // This route shows more than print_at does: 80 characters on row 10 and 81 from row 11 on, 161
    // in all.
    EXPECT_EQ(screen_text(11, 0, 82), std::string(81, 'W') + " ");
}

TEST(ScreenFormat, TtyPrintfAddsCarriageReturns)
{
    start_method(Method::direct);
    set_cursor(5, 10);
    // The newline must also return to column 0; a bare line feed would leave the b below the text,
    // at column 12.
    tty_printf("a%d\nb", 1);
    EXPECT_EQ(screen_text(5, 10, 2), "a1");
    EXPECT_EQ(screen_text(6, 0, 1), "b");
    int16_t row, column;
    get_cursor(&row, &column);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(column, 1);
}

TEST(ScreenFormat, ConPrintfAddsCarriageReturns)
{
    dos_start_plain();
    testing::internal::CaptureStdout();
    con_printf("a\nb%s", "c");
    // Buffered bytes must reach the captured stream before it is read.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\r\nbc");
}

TEST(ScreenFormat, FilePrintfWritesToTheStream)
{
    FILE* stream = tmpfile();
    ASSERT_NE(stream, nullptr);
    // The stream route passes the newline on unchanged, unlike the console and tty routes.
    file_printf(stream, "%|5s\n%lu", "ab", uint32_t(70000));
    rewind(stream);
    char text[32] = {};
    size_t n = fread(text, 1, sizeof text - 1, stream);
    fclose(stream);
    EXPECT_EQ(std::string(text, n), " ab  \n70000");
}

} // namespace
