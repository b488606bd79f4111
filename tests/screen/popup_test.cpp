/*
 * Checks pop-up boxes from creation to closing: their sizes, frame, centred titles and text,
 * cursor limits and the restoring of what they covered. The fixture first paints a distinct
 * pattern over the screen, then tests create a pop-up, open it, work inside it and close it,
 * comparing video memory before and after. Positions inside a pop-up count from 1, with the frame
 * at 0, so for a box at the screen's corner they equal screen positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/cells.h"
#include "screen/popup.h"
#include "screen_machine.h"

namespace {

class ScreenPopup : public testing::Test {
protected:
    void SetUp() override
    {
        start_method(Method::direct);
        // Each row gets its own letter and attribute, so a row restored to the wrong place, or
        // with only its characters, shows up in a comparison.
        for (int row = 0; row < 25; ++row)
            fill_rows(int16_t(row), 0, int16_t(row), 79, uint8_t('a' + row), int16_t(row + 1));
    }

    static std::vector<uint8_t> whole_screen() { return {cell(0, 0), cell(0, 0) + 25 * 160}; }

    // A pop-up with the error box's geometry and texts.
    static Popup* error_popup()
    {
        return popup_create(0, 0, 5, 30, 0x4F, 0x4F, frame_double, "ERROR", "PRESS A KEY TO CONTINUE");
    }
};

TEST_F(ScreenPopup, CreateComputesTheSizes)
{
    Popup* popup = error_popup();
    ASSERT_NE(popup, nullptr);
    // Both corners belong to the box: columns 0 to 30 make 31, rows 0 to 5 make 6. The frame then
    // takes one cell on each side.
    EXPECT_EQ(popup->width, 31);
    EXPECT_EQ(popup->height, 6);
    EXPECT_EQ(popup->inside_width, 29);
    EXPECT_EQ(popup->inside_height, 4);
    EXPECT_EQ(popup->cursor_row, 1);
    EXPECT_EQ(popup->cursor_column, 1);
    popup_close(popup);

    popup = popup_create(2, 2, 6, 12, 0x07, 0x07, frame_none, nullptr, nullptr);
    // Without a frame the inside keeps the full width, 12 - 2 + 1 = 11, but its height is still
    // two less than the 5 rows.
    EXPECT_EQ(popup->inside_width, 11);
    EXPECT_EQ(popup->inside_height, 3);
    popup_close(popup);
}

TEST_F(ScreenPopup, ErrorBoxLayout)
{
    const std::vector<uint8_t> before = whole_screen();
    Popup* popup = error_popup();
    EXPECT_EQ(popup_open(popup), 0);
    // The brackets count when centring: (31 - 7) / 2 = 12 for the title, and (31 - 25) / 2 = 3 for
    // the footer.
    EXPECT_EQ(screen_text(0, 12, 7), "[ERROR]");
    EXPECT_EQ(screen_text(5, 3, 25), "[PRESS A KEY TO CONTINUE]");
    EXPECT_EQ(cell(0, 0)[0], 201);
    EXPECT_EQ(cell(5, 30)[0], 188);
    EXPECT_EQ(screen_attr(3, 15), 0x4F);
    EXPECT_EQ(screen_text(2, 31, 1), "c"); // the box ends at column 30
    int16_t row, column;
    EXPECT_EQ(get_cursor(&row, &column), 1); // hidden, on inside position 1, 1
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);

    EXPECT_EQ(popup_center_text(popup, 2, "AN ERROR HAS OCCURRED", 0x4F), 0);
    // The blanks around the message show that the row's background letters were cleared. The
    // cursor stays at the first character, column 4, not after the last.
    EXPECT_EQ(screen_text(2, 3, 23), " AN ERROR HAS OCCURRED ");
    EXPECT_EQ(popup->cursor_row, 2);
    EXPECT_EQ(popup->cursor_column, 4);
    EXPECT_EQ(popup_close(popup), 0);
    EXPECT_EQ(whole_screen(), before);
}

TEST_F(ScreenPopup, CenterTextStartColumns)
{
    struct Case {
        size_t length;
        int16_t start_column; // on the screen
        size_t shown;
    };
    // The start is (29 - length) / 2, but at least 1: length 20 gives 4, length 1 gives 14, and 28
    // or 29 give 1. A text of 40 is cut to the 29 inside columns.
    const Case cases[] = {{20, 4, 20}, {28, 1, 28}, {29, 1, 29}, {40, 1, 29}, {1, 14, 1}};
    for (const Case& c : cases) {
        Popup* popup = error_popup();
        popup_open(popup);
        const std::string message(c.length, 'M');
        popup_center_text(popup, 3, message.c_str(), 0x4F);
        EXPECT_EQ(screen_text(3, c.start_column, int(c.shown)), std::string(c.shown, 'M')) << c.length;
        EXPECT_NE(screen_text(3, c.start_column - 1, 1), "M") << c.length;
        EXPECT_NE(screen_text(3, c.start_column + int(c.shown), 1), "M") << c.length;
        EXPECT_EQ(cell(3, 30)[0], 186); // the frame stays
        popup_close(popup);
    }
}

TEST_F(ScreenPopup, OutOfRangeAndMissingPopups)
{
    Popup* popup = error_popup();
    popup_open(popup);
    set_cursor(20, 20);
    // Row 5 is the frame, one past the last inside row. A refused move returns 1 and leaves the
    // cursor where it was.
    EXPECT_EQ(popup_goto(popup, 5, 1), 1);
    EXPECT_EQ(popup_goto(popup, 1, 30), 1);
    int16_t row, column;
    get_cursor(&row, &column);
    EXPECT_EQ(row, 20);
    EXPECT_EQ(popup_goto(popup, 4, 29), 0);
    get_cursor(&row, &column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 29);
    EXPECT_EQ(popup_center_text(popup, 5, "X", 0x4F), 1);
    popup_close(popup);

    EXPECT_EQ(popup_open(nullptr), 1);
    EXPECT_EQ(popup_goto(nullptr, 1, 1), 1);
    EXPECT_EQ(popup_center_text(nullptr, 1, "X", 0x07), 1);
    EXPECT_EQ(popup_close(nullptr), 1);
}

TEST_F(ScreenPopup, ErrorBoxRestoresTheScreenAndTakesOneKey)
{
    const std::vector<uint8_t> before = whole_screen();
    pc_test_push_key(0x1E61);
    // The second key must still be waiting afterwards: error_box takes one key, and peeking does
    // not remove what it finds.
    pc_test_push_key(0x3062);
    error_box("DISK FULL");
    EXPECT_EQ(whole_screen(), before);
    uint16_t next = 0;
    ASSERT_EQ(bios_peek_key(&next), 1);
    EXPECT_EQ(next, 0x3062);
}

TEST_F(ScreenPopup, TitledFrameWithEmptyTitleHasNoFooter)
{
    draw_frame_titled(10, 10, 14, 40, 0x1E, 0x1F, frame_single, "", "FOOT");
    EXPECT_EQ(screen_text(14, 11, 29), std::string(29, char(196)));
    draw_frame_titled(10, 10, 14, 40, 0x1E, 0x1F, frame_single, "T", "FOOT");
    // The box is 31 wide from column 10, so the title starts at 10 + (31 - 3) / 2 = 24 and the
    // footer at 10 + (31 - 6) / 2 = 22.
    EXPECT_EQ(screen_text(10, 24, 3), "[T]");
    EXPECT_EQ(screen_text(14, 22, 6), "[FOOT]");
}

} // namespace
