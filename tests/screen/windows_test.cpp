/*
 * Draws boxes, frames, titles, shadows and growing boxes on the test screen, then reads characters
 * and attributes back to compare them. Rectangles are given as top, left, bottom, right, counted
 * from 0, with the last row and column included. The fixture selects the direct method before each
 * test body, and one test then starts a 50-line machine of its own. Tests that look for a shadow
 * first paint the background in other attributes, because 0x07 on a cell that already held it
 * would prove nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/cells.h"
#include "screen/popup.h"
#include "screen_machine.h"

namespace {

class ScreenWindows : public testing::Test {
protected:
    void SetUp() override { start_method(Method::direct); }
};

// Codes are taken as int because values such as 218 do not fit a signed char and would be a
// narrowing error in a braced list of char.
std::string chars(std::initializer_list<int> codes)
{
    std::string text;
    for (int c : codes)
        text += char(c);
    return text;
}

TEST_F(ScreenWindows, DrawBox)
{
    // Lies inside the box drawn next, so the blank row 2 below shows that the interior is cleared
    // as well as framed.
    put_text(2, 2, 0x07, "OLD");
    draw_box(1, 1, 4, 6, 0x1E, 0x1F);
    EXPECT_EQ(screen_text(1, 1, 6), chars({218, 196, 196, 196, 196, 191}));
    EXPECT_EQ(screen_text(2, 1, 6), chars({179, ' ', ' ', ' ', ' ', 179}));
    EXPECT_EQ(screen_text(4, 1, 6), chars({192, 196, 196, 196, 196, 217}));
    EXPECT_EQ(screen_attr(1, 1), 0x1F);
    EXPECT_EQ(screen_attr(3, 6), 0x1F);
    EXPECT_EQ(screen_attr(2, 2), 0x1E);
    // Column 7 is the first one right of the box; its old attribute shows that painting stops at
    // the right edge.
    EXPECT_EQ(screen_attr(1, 7), 0x07);
}

TEST_F(ScreenWindows, FrameStyles)
{
    draw_frame(0, 0, 2, 3, 0x10, 0x1F, frame_double);
    EXPECT_EQ(screen_text(0, 0, 4), chars({201, 205, 205, 187}));
    EXPECT_EQ(screen_text(1, 0, 4), chars({186, ' ', ' ', 186}));
    EXPECT_EQ(screen_text(2, 0, 4), chars({200, 205, 205, 188}));
    draw_frame(0, 10, 2, 13, 0x10, 0x1F, frame_shaded);
    EXPECT_EQ(screen_text(0, 10, 4), chars({178, 178, 178, 178}));
    EXPECT_EQ(screen_text(1, 10, 4), chars({178, ' ', ' ', 178}));
    put_text(5, 5, 0x07, "XYZ");
    // Without a frame the whole rectangle, edges included, becomes blanks in the fill attribute:
    // the corner (6, 7) gets 0x30 and 0x1F is not used there.
    draw_frame(5, 5, 6, 7, 0x30, 0x1F, frame_none);
    EXPECT_EQ(screen_text(5, 5, 3), "   ");
    EXPECT_EQ(screen_attr(6, 7), 0x30);
}

TEST_F(ScreenWindows, TitleAndFooterPlacement)
{
    open_window(0, 0, 5, 40, 0x1E, 0x1F, window_plain, "COLOR TEST WINDOW", "END");
    // 17 characters and two brackets make n = 19, so p = (41 - 19) / 2 = 11, and column 10 still
    // shows the frame line.
    EXPECT_EQ(screen_text(0, 11, 19), "[COLOR TEST WINDOW]");
    EXPECT_EQ(screen_attr(0, 12), 0x1F);
    EXPECT_EQ(screen_text(0, 10, 1), chars({196}));
    // "END": n = 5, p = (41 - 5) / 2 = 18
    EXPECT_EQ(screen_text(5, 18, 5), "[END]");
}

TEST_F(ScreenWindows, EmptyOrTooLongTitleDropsTheFooterToo)
{
    const std::string edge(10, char(196));
    // An empty title is not the same as a null one: here it suppresses the footer, while nullptr
    // at the end of this test lets the footer through.
    open_window(0, 0, 3, 11, 0x1E, 0x1F, window_plain, "", "FOOT");
    EXPECT_EQ(screen_text(0, 1, 10), edge);
    EXPECT_EQ(screen_text(3, 1, 10), edge);

    // Width 12: a title of 10 characters (width - 2) does not fit.
    open_window(5, 0, 8, 11, 0x1E, 0x1F, window_plain, "0123456789", "FOOT");
    EXPECT_EQ(screen_text(5, 1, 10), edge);
    EXPECT_EQ(screen_text(8, 1, 10), edge);

    // One character less would put the opening bracket on the corner: dropped too.
    open_window(10, 0, 13, 11, 0x1E, 0x1F, window_plain, "012345678", "FOOT");
    // With brackets n = 11, so p = (12 - 11) / 2 = 0, which is the corner's column.
    EXPECT_EQ(screen_text(10, 0, 12), chars({218}) + edge + chars({191}));

    // Two characters less fit between the corners, and so does the footer.
    open_window(10, 0, 13, 11, 0x1E, 0x1F, window_plain, "01234567", "FOOT");
    // Now n = 10 and p = (12 - 10) / 2 = 1, filling columns 1 to 10 exactly. The footer has n = 6
    // and starts at (12 - 6) / 2 = 3.
    EXPECT_EQ(screen_text(10, 0, 12), chars({218}) + "[01234567]" + chars({191}));
    EXPECT_EQ(screen_text(13, 3, 6), "[FOOT]");

    // No title at all: the footer alone.
    open_window(15, 0, 18, 11, 0x1E, 0x1F, window_plain, nullptr, "FOOT");
    EXPECT_EQ(screen_text(15, 1, 10), edge);
    EXPECT_EQ(screen_text(18, 3, 6), "[FOOT]");
}

TEST_F(ScreenWindows, ShadowPaintsAttributeSeven)
{
    // The row under the window from left + 1 to right + 1, and the two columns to its
    // right from top + 1 down to that row; the characters stay.
    clear_rect(0, 0, 24, 79, 0x1F);
    put_text(6, 12, 0x1F, "S");
    // The window covers rows 2 to 5 and columns 10 to 20, so the shadow is row 6 from column 11 to
    // 21 plus columns 21 and 22 from row 3 to 6. The checks below probe both sides of these
    // limits.
    EXPECT_EQ(draw_shadow(2, 10, 5, 20), 0);
    EXPECT_EQ(screen_text(6, 12, 1), "S");
    EXPECT_EQ(screen_attr(6, 12), 0x07);
    EXPECT_EQ(screen_attr(6, 10), 0x1F);
    EXPECT_EQ(screen_attr(6, 11), 0x07);
    EXPECT_EQ(screen_attr(6, 21), 0x07);
    EXPECT_EQ(screen_attr(6, 22), 0x07);
    EXPECT_EQ(screen_attr(6, 23), 0x1F);
    EXPECT_EQ(screen_attr(2, 21), 0x1F);
    EXPECT_EQ(screen_attr(3, 21), 0x07);
    EXPECT_EQ(screen_attr(3, 22), 0x07);
    EXPECT_EQ(screen_attr(7, 21), 0x1F);

    // Right column 78: one shadow column only.
    clear_rect(0, 0, 24, 79, 0x1F);
    // A result of 1 does not mean that nothing was painted: column 79 and the bottom row are
    // shadowed, and only the column that would be 80 is left out.
    EXPECT_EQ(draw_shadow(2, 60, 5, 78), 1);
    EXPECT_EQ(screen_attr(3, 79), 0x07);
    EXPECT_EQ(screen_attr(6, 61), 0x07);

    // Bottom row 24, or right column 79: no shadow at all.
    clear_rect(0, 0, 24, 79, 0x1F);
    EXPECT_EQ(draw_shadow(20, 10, 24, 20), 1);
    EXPECT_EQ(draw_shadow(2, 10, 5, 79), 1);
    // One scan serves both refused calls, since neither may change a single attribute.
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            ASSERT_EQ(screen_attr(row, column), 0x1F);
}

TEST_F(ScreenWindows, ShadowLimitIsRow24OnTallerScreens)
{
    start_machine(AdapterKind::vga, 50);
    clear_rect(0, 0, 49, 79, 0x1F);
    // Row 36 exists on this 50-line screen, yet the shadow is refused because the bottom row is
    // past the fixed limit.
    EXPECT_EQ(draw_shadow(30, 10, 35, 20), 1);
    EXPECT_EQ(screen_attr(36, 11), 0x1F);
}

TEST_F(ScreenWindows, OpenWindowWithShadow)
{
    clear_rect(0, 0, 24, 79, 0x1F);
    open_window(4, 4, 8, 30, 0x30, 0x3F, window_shadow, "T", nullptr);
    EXPECT_EQ(screen_attr(9, 5), 0x07);
    EXPECT_EQ(screen_attr(5, 32), 0x07);
    EXPECT_EQ(screen_text(4, 16, 3), "[T]"); // p = 4 + (27 - 3) / 2
    // Wipes the first window's shadow, which would otherwise still be at (9, 5) when the plain
    // window is checked.
    clear_rect(0, 0, 24, 79, 0x1F);
    open_window(4, 4, 8, 30, 0x30, 0x3F, window_plain, nullptr, nullptr);
    EXPECT_EQ(screen_attr(9, 5), 0x1F);
}

TEST_F(ScreenWindows, ExplodeBoxSequence)
{
    int16_t boxes[16][4];
    // Starts at the centre (5, 20) as a 2 x 2 box. Each step moves top and bottom by 1 and left
    // and right by 3, and stops each edge at its final value, so the bottom stays at 10 while the
    // columns still grow. The last entry is the full box.
    ASSERT_EQ(explode_box_steps(0, 0, 10, 40, boxes, 16), 8);
    const int16_t expected[8][4] = {{5, 20, 6, 21}, {4, 17, 7, 24}, {3, 14, 8, 27}, {2, 11, 9, 30},
                                    {1, 8, 10, 33}, {0, 5, 10, 36}, {0, 2, 10, 39}, {0, 0, 10, 40}};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(boxes[i][j], expected[i][j]) << i << " " << j;
    // Boxes under 3 x 3 would never grow to their edges: the box alone.
    EXPECT_EQ(explode_box_steps(0, 0, 1, 40, boxes, 16), 1);
    // Three rows but only two columns: one short side is enough to get the single box.
    EXPECT_EQ(explode_box_steps(3, 3, 5, 4, boxes, 16), 1);
    EXPECT_EQ(boxes[0][2], 5);
}

TEST_F(ScreenWindows, ExplodeBoxEndsAsTheDrawnBox)
{
    // Each row gets its own attribute, so a cell left behind or restored from the wrong row shows
    // up in the comparison.
    for (int row = 0; row < 25; ++row)
        fill_rows(int16_t(row), 0, int16_t(row), 79, 177, int16_t(row));
    std::vector<uint8_t> drawn(25 * 160);
    std::vector<uint8_t> exploded(25 * 160);
    std::vector<uint8_t> start(cell(0, 0), cell(0, 0) + 25 * 160);
    draw_box(2, 3, 12, 43, 0x1E, 0x1F);
    drawn.assign(cell(0, 0), cell(0, 0) + 25 * 160);
    // Both drawings must start from the same background, or the byte comparison would also see
    // what draw_box left.
    restore_screen(0, 0, 24, 79, start.data());
    explode_box(2, 3, 12, 43, 0x1E, 0x1F);
    exploded.assign(cell(0, 0), cell(0, 0) + 25 * 160);
    EXPECT_EQ(exploded, drawn);
    open_window(2, 3, 12, 43, 0x1E, 0x1F, window_explode_shadow, "X", nullptr);
    // The background attribute of row 13 was 13, so 0x07 can only come from the shadow.
    EXPECT_EQ(screen_attr(13, 4), 0x07);
}

TEST_F(ScreenWindows, FillRows)
{
    EXPECT_EQ(fill_rows(1, 2, 3, 6, 177, 0x2A), 0);
    EXPECT_EQ(screen_text(2, 1, 7), " " + std::string(5, char(177)) + " ");
    EXPECT_EQ(screen_attr(3, 6), 0x2A);
    fill_rows(1, 2, 3, 6, ' ', 0x40);
    EXPECT_EQ(screen_text(2, 2, 5), "     ");
    EXPECT_EQ(screen_attr(1, 2), 0x40);
    // Wider than the 84-character run: cut to 84 columns.
    fill_rows(5, 0, 5, 99, 'W', 0x07);
    EXPECT_EQ(screen_text(5, 0, 80), std::string(80, 'W'));
    // The run continues in memory past column 79: 84 - 80 = 4 characters land on row 6. The blank
    // after them shows the cut, as 100 columns would have put 20 there.
    EXPECT_EQ(screen_text(6, 0, 5), "WWWW ");
}

} // namespace
