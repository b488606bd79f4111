#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screen/cells.h"
#include "screen/keys.h"
#include "text/text.h"
#include "screen_machine.h"

namespace {

// BIOS keystrokes, (scan << 8) | ASCII.
constexpr uint16_t bios_enter = 0x1C0D, bios_esc = 0x011B, bios_backspace = 0x0E08, bios_home = 0x4700,
                   bios_left = 0x4B00, bios_right = 0x4D00, bios_end = 0x4F00, bios_ins = 0x5200,
                   bios_del = 0x5300, bios_ctrl_end = 0x7500, bios_f1 = 0x3B00, bios_up = 0x4800,
                   bios_alt_x = 0x2D00;

class ScreenKeys : public testing::Test {
protected:
    void SetUp() override { start_method(Method::direct); }

    // Queues a script: texts are typed character by character, numbers are keystrokes.
    void keys(std::initializer_list<uint16_t> strokes)
    {
        for (uint16_t key : strokes)
            pc_test_push_key(key);
    }
    void type(const char* text) { pc_test_push_text(text); }

    static std::pair<int16_t, int16_t> cursor()
    {
        int16_t row, column;
        get_cursor(&row, &column);
        return {row, column};
    }
};

TEST_F(ScreenKeys, ReadKeyCodes)
{
    struct Case {
        uint16_t bios;
        int16_t code;
    };
    const Case cases[] = {{0x1E61, 97}, {bios_f1, 315}, {bios_alt_x, 301}, {bios_enter, 13},
                          {bios_ctrl_end, 373}, {bios_up, 328}, {0x4400, 324}};
    for (const Case& c : cases) {
        pc_test_push_key(c.bios);
        EXPECT_EQ(read_key(), c.code) << std::hex << c.bios;
    }
}

TEST_F(ScreenKeys, TrimRight)
{
    struct Case {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {{"   ", ""}, {"ab  ", "ab"}, {"", ""}, {" a", " a"}, {"a b ", "a b"}};
    for (const Case& c : cases) {
        char text[16];
        copy_text(text, c.text);
        EXPECT_EQ(trim_right(text), int16_t(strlen(c.trimmed)));
        EXPECT_STREQ(text, c.trimmed);
    }
}

TEST_F(ScreenKeys, EditFieldShowsThePromptAndStartsEmpty)
{
    char buffer[10] = "OLDTEXT";
    set_cursor(20, 7);
    type("hi");
    keys({bios_enter});
    EXPECT_EQ(edit_field(2, 4, 20, "Name: ", buffer, sizeof buffer, 0x1E), 13);
    EXPECT_STREQ(buffer, "hi");
    EXPECT_EQ(screen_text(2, 4, 20), "Name: hi            ");
    EXPECT_EQ(screen_attr(2, 23), 0x1E);
    EXPECT_EQ(screen_attr(2, 24), 0x07);
    EXPECT_EQ(cursor(), std::make_pair(int16_t(20), int16_t(7)));
}

TEST_F(ScreenKeys, EditFieldEditingKeys)
{
    struct Case {
        const char* typed_first;
        std::initializer_list<uint16_t> then;
        const char* result;
    };
    const Case cases[] = {
        {"abc", {bios_home, 0x2D78}, "xabc"},
        {"abc", {bios_end, 0x2D78}, "abcx"},
        {"abcd", {bios_left, bios_left, bios_backspace}, "acd"},
        {"abcd", {bios_left, bios_left, bios_del}, "abd"},
        {"abcd", {bios_del}, "abcd"},
        {"ab", {bios_home, bios_backspace, bios_left, 0x2D78}, "xab"},
        {"ab", {bios_left, bios_right, bios_right, 0x2D78}, "abx"},
    };
    for (const Case& c : cases) {
        char buffer[20];
        type(c.typed_first);
        for (uint16_t key : c.then)
            pc_test_push_key(key);
        pc_test_push_key(bios_enter);
        EXPECT_EQ(edit_field(0, 0, 30, "> ", buffer, sizeof buffer, 0x07), 13);
        EXPECT_STREQ(buffer, c.result) << c.typed_first;
    }
}

TEST_F(ScreenKeys, EditFieldFullBufferRefusesCharacters)
{
    char buffer[2];
    type("ab");
    keys({bios_enter});
    EXPECT_EQ(edit_field(0, 0, 10, "?", buffer, sizeof buffer, 0x07), 13);
    EXPECT_STREQ(buffer, "a");
}

TEST_F(ScreenKeys, EditFieldScrollsSideways)
{
    // A 3-character prompt in 74 columns leaves 71 for the input.
    char buffer[100];
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&()*+,-/";
    type(text.substr(0, 70).c_str());
    keys({bios_f1});
    EXPECT_EQ(edit_field(5, 2, 74, "ab>", buffer, sizeof buffer, 0x07), 315);
    EXPECT_EQ(screen_text(5, 5, 71), text.substr(0, 70) + " ");
    EXPECT_EQ(cursor(), std::make_pair(int16_t(5), int16_t(75)));

    type(text.substr(0, 71).c_str());
    keys({bios_f1});
    edit_field(5, 2, 74, "ab>", buffer, sizeof buffer, 0x07);
    EXPECT_EQ(screen_text(5, 5, 71), text.substr(1, 70) + " ");
    EXPECT_EQ(cursor(), std::make_pair(int16_t(5), int16_t(75)));

    type(text.substr(0, 72).c_str());
    keys({bios_home, bios_f1});
    edit_field(5, 2, 74, "ab>", buffer, sizeof buffer, 0x07);
    EXPECT_EQ(screen_text(5, 5, 71), text.substr(0, 71));
    EXPECT_EQ(cursor(), std::make_pair(int16_t(5), int16_t(5)));
    EXPECT_EQ(std::string(buffer), text.substr(0, 72));
    EXPECT_EQ(screen_text(5, 76, 1), " "); // nothing past the field

    // Left (from the end) and Right (from Home) scroll the area one column at a time:
    // 71 presses leave the text shown from its second character.
    const struct {
        uint16_t first_key; // 0: none
        uint16_t key;
        int16_t cursor_column;
    } scrolls[] = {{0, bios_left, 5}, {bios_home, bios_right, 75}};
    for (const auto& s : scrolls) {
        type(text.substr(0, 72).c_str());
        if (s.first_key != 0)
            pc_test_push_key(s.first_key);
        for (int i = 0; i < 71; ++i)
            pc_test_push_key(s.key);
        keys({bios_f1});
        edit_field(5, 2, 74, "ab>", buffer, sizeof buffer, 0x07);
        EXPECT_EQ(screen_text(5, 5, 71), text.substr(1, 71)) << std::hex << s.key;
        EXPECT_EQ(cursor(), std::make_pair(int16_t(5), s.cursor_column)) << std::hex << s.key;
    }
}

TEST_F(ScreenKeys, EditFieldEndingKeys)
{
    char buffer[10];
    // Esc: the text typed so far stays, the cursor goes back and is hidden again.
    set_cursor(9, 9);
    hide_cursor();
    type("ab");
    keys({bios_esc});
    EXPECT_EQ(edit_field(0, 0, 20, "x", buffer, sizeof buffer, 0x07), 27);
    EXPECT_STREQ(buffer, "ab");
    int16_t row, column;
    EXPECT_EQ(get_cursor(&row, &column), 1);
    EXPECT_EQ(row, 9);

    // Any other key returns at once, the cursor left in the field and shown.
    type("ab");
    keys({bios_up});
    EXPECT_EQ(edit_field(0, 0, 20, "x", buffer, sizeof buffer, 0x07), 328);
    EXPECT_EQ(get_cursor(&row, &column), 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 3);
}

TEST_F(ScreenKeys, EditSecretFieldShowsStarsOnly)
{
    // Editing works as in edit_field; the screen shows one star a character, also
    // once the area scrolls, and never a typed character.
    char buffer[100];
    type("secret");
    keys({bios_left, bios_backspace, bios_enter});
    EXPECT_EQ(edit_secret_field(5, 2, 20, "==>", buffer, sizeof buffer, 0x07), 13);
    EXPECT_STREQ(buffer, "secrt");
    EXPECT_EQ(screen_text(5, 2, 20), "==>*****            ");

    const std::string text(80, 'p');
    type(text.c_str());
    keys({bios_home, bios_f1});
    EXPECT_EQ(edit_secret_field(5, 2, 20, "==>", buffer, sizeof buffer, 0x07), 315);
    EXPECT_EQ(std::string(buffer), text);
    EXPECT_EQ(screen_text(5, 5, 17), std::string(17, '*'));

    type("pq");
    keys({bios_end, bios_f1});
    edit_secret_field(5, 2, 20, "==>", buffer, sizeof buffer, 0x07);
    EXPECT_EQ(screen_text(5, 2, 20), "==>**               ");
    for (int column = 0; column < 80; ++column)
        for (int row = 0; row < 25; ++row)
            EXPECT_NE(screen_text(row, column, 1), "p");
}

TEST_F(ScreenKeys, EditLongFieldShowsAndReturnsTheValue)
{
    char buffer[13] = "*.ARC";
    keys({bios_enter});
    EXPECT_EQ(edit_long_field(4, 10, buffer, 12, 0x70, 12), 13);
    EXPECT_STREQ(buffer, "*.ARC");
    EXPECT_EQ(screen_text(4, 10, 13), "*.ARC        ");
    EXPECT_EQ(screen_attr(4, 21), 0x70);
    EXPECT_EQ(screen_attr(4, 22), 0x07);
}

TEST_F(ScreenKeys, EditLongFieldKeys)
{
    struct Case {
        const char* value;
        std::initializer_list<uint16_t> strokes;
        const char* result;
        int16_t cursor_column; // column of the cursor when editing ended
    };
    const uint16_t x = 0x2D78, y = 0x1579, z = 0x2C7A;
    const Case cases[] = {
        {"ABC", {x}, "xBC", 1},                                  // overwrite mode
        {"ABC", {bios_ins, x}, "xABC", 1},                       // insert mode
        {"ABCDEFGH", {bios_ins, x}, "xABCDEFG", 1},               // full: the last one is lost
        {"ABCDEFGH", {bios_ins, bios_end, y, z}, "ABCDEFGz", 7},  // at the end: replaced, stays
        {"ABC", {bios_backspace}, " BC", 0},                     // at 0: first blanked
        {"ABC", {bios_right, bios_right, bios_backspace}, "A C", 1},
        {"ABCD", {bios_right, bios_del}, "ACD", 1},
        {"ABCD", {bios_ctrl_end}, "", 0},
        {"ABCD", {bios_right, bios_right, bios_ctrl_end}, "AB", 2},
        {"AB", {bios_end, x}, "ABx", 3},
        {"AB", {bios_left, bios_left, x}, "xB", 1},
        {"AB", {bios_right, bios_right, bios_right, bios_home, x}, "xB", 1},
        {"", {bios_end}, "", 0},
        {"ABCDEFGH", {bios_end, bios_right, bios_right}, "ABCDEFGH", 7},
        {"A\tB", {}, "A B", 0}, // characters outside 32 to 126 become blanks
    };
    for (const Case& c : cases) {
        char buffer[9];
        copy_text(buffer, c.value);
        for (uint16_t key : c.strokes)
            pc_test_push_key(key);
        pc_test_push_key(bios_f1);
        EXPECT_EQ(edit_long_field(0, 0, buffer, 8, 0x70, 8), 315);
        EXPECT_STREQ(buffer, c.result) << c.value;
        EXPECT_EQ(cursor().second, c.cursor_column) << c.value;
    }
}

TEST_F(ScreenKeys, EditLongFieldWindowFollowsTheCursor)
{
    char buffer[21] = "ABCDEFGHIJ";
    keys({bios_end, bios_f1});
    edit_long_field(1, 30, buffer, 20, 0x70, 5);
    // End: pos 10, off = 10 - 5 + 1.
    EXPECT_EQ(screen_text(1, 30, 5), "GHIJ ");
    EXPECT_EQ(cursor().second, 34);

    keys({bios_end, bios_home, bios_f1});
    edit_long_field(1, 30, buffer, 20, 0x70, 5);
    EXPECT_EQ(screen_text(1, 30, 5), "ABCDE");
    EXPECT_EQ(cursor().second, 30);

    for (int i = 0; i < 6; ++i)
        pc_test_push_key(bios_right);
    keys({bios_left, bios_left, bios_left, bios_left, bios_left, bios_f1});
    edit_long_field(1, 30, buffer, 20, 0x70, 5);
    // Right six times: off 2; then left five times: pos 1, off 1.
    EXPECT_EQ(screen_text(1, 30, 5), "BCDEF");
    EXPECT_EQ(cursor().second, 30);
    EXPECT_EQ(screen_text(1, 35, 1), " "); // nothing past the window

    // The window never goes past the field's end.
    for (int i = 0; i < 30; ++i)
        pc_test_push_key(bios_right);
    keys({bios_f1});
    edit_long_field(1, 30, buffer, 20, 0x70, 5);
    EXPECT_EQ(cursor().second, 34);
}

TEST_F(ScreenKeys, EditLongFieldCursorShapes)
{
    char buffer[5] = "AB";
    keys({bios_ins, bios_f1});
    edit_long_field(0, 0, buffer, 4, 0x70, 4);
    uint8_t row, column, start, end;
    bios_get_cursor(0, &row, &column, &start, &end);
    EXPECT_EQ(start, 0); // block: the last mode used was insert
    EXPECT_EQ(end, 7);

    hide_cursor();
    keys({bios_f1});
    edit_long_field(0, 0, buffer, 4, 0x70, 4);
    int16_t r, c;
    EXPECT_EQ(get_cursor(&r, &c), 1);
}

// Sizes the editors cannot honour are clamped or refused in every build: nothing is
// drawn past the field's columns and nothing read or written past the buffer.
TEST_F(ScreenKeys, EditorsKeepWithinTheirBuffersAndColumns)
{
    // A prompt as wide as the field is cut so one column is left for the input.
    char text[8] = "OLD";
    put_text(3, 6, 0x07, "#");
    type("xyz");
    keys({bios_enter});
    EXPECT_EQ(edit_field(3, 1, 5, "PROMPT", text, sizeof text, 0x1E), 13);
    EXPECT_STREQ(text, "xyz");
    EXPECT_EQ(screen_text(3, 1, 6), "PROM #");
    EXPECT_EQ(screen_attr(3, 5), 0x1E);

    // No room for the end byte, or no column: refused as Esc, no key taken.
    char untouched[4] = "abc";
    EXPECT_EQ(edit_field(4, 0, 20, "?", untouched, 0, 0x07), 27);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(edit_field(4, 0, 0, "?", untouched, sizeof untouched, 0x07), 27);
    EXPECT_STREQ(untouched, "");
    EXPECT_EQ(edit_long_field(4, 0, untouched, 0, 0x70, 4), 27);

    // A width past the length shows the length only.
    char value[5] = "AB";
    put_text(5, 4, 0x07, "#");
    keys({bios_end, bios_right, bios_right, bios_f1});
    EXPECT_EQ(edit_long_field(5, 0, value, 4, 0x70, 10), 315);
    EXPECT_STREQ(value, "AB");
    EXPECT_EQ(screen_text(5, 0, 5), "AB  #");
    EXPECT_EQ(cursor().second, 3);
}

} // namespace
