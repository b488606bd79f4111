/*
 * Checks adapter detection, line counts, blinking, cursor control, clearing and scrolling against
 * an emulated PC. Each test starts a machine with a chosen adapter, which resets the library's
 * state and runs its detection, then calls the library and compares its state with BIOS data,
 * controller registers or video memory. Tables cover the adapters that differ, since several
 * operations are refused or behave differently before the EGA.
 */
#include <gtest/gtest.h>

#include "screen/video.h"
#include "screen_machine.h"

namespace {

TEST(ScreenVideo, InitPerAdapter)
{
    struct Case {
        AdapterKind kind;
        int rows;
        bool cga, bios;
        VideoState expected;
    };
    // snow_check, ega_present, vga_present, mono, use_bios, colour, segment, rows
    const Case cases[] = {
        {AdapterKind::vga, 50, false, false, {0, 1, 1, 0, 0, 1, 0xB800, 50}},
        {AdapterKind::vga, 25, false, true, {0, 1, 1, 0, 1, 1, 0xB800, 25}},
        {AdapterKind::vga, 43, true, false, {1, 1, 1, 0, 0, 1, 0xB800, 25}},
        {AdapterKind::ega, 43, false, false, {0, 1, 0, 0, 0, 1, 0xB800, 43}},
        {AdapterKind::cga, 25, false, false, {1, 0, 0, 0, 0, 1, 0xB800, 25}},
        {AdapterKind::mono, 25, false, false, {0, 0, 0, 1, 0, 0, 0xB000, 25}},
    };
    // The machine and state are reset for each case, so no setting carries over. With "CGA" set, a
    // VGA in 43 lines is still detected as a VGA, but snow checking is on and the row count is
    // held at 25.
    for (const Case& c : cases) {
        start_machine(c.kind, c.rows, c.cga, c.bios);
        const VideoState& v = video_state;
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(v.snow_check, c.expected.snow_check);
        EXPECT_EQ(v.ega_present, c.expected.ega_present);
        EXPECT_EQ(v.vga_present, c.expected.vga_present);
        EXPECT_EQ(v.mono, c.expected.mono);
        EXPECT_EQ(v.use_bios, c.expected.use_bios);
        EXPECT_EQ(v.colour, c.expected.colour);
        EXPECT_EQ(v.screen_segment, c.expected.screen_segment);
        EXPECT_EQ(v.rows, c.expected.rows);
    }
}

TEST(ScreenVideo, InitSelectsPageZero)
{
    start_machine(AdapterKind::vga, 25);
    // Another page is made active first, so the 0 read below can only come from video_init.
    bios_select_page(2);
    video_init();
    EXPECT_EQ(bios_data_byte(0x62), 0);
}

TEST(ScreenVideo, ScreenRowsReadsTheBios)
{
    start_machine(AdapterKind::vga, 50, true); // "CGA": rows is 25, the BIOS says 50
    EXPECT_EQ(video_state.rows, 25);
    EXPECT_EQ(screen_rows(), 50);
    // Adapters before the EGA leave the data-area byte 0.
    start_machine(AdapterKind::cga, 25);
    EXPECT_EQ(video_state.rows, 25);
    // The BIOS byte holds the last row's number, so a 0 there reads as one row; video_state.rows
    // holds the usable count on such adapters.
    EXPECT_EQ(screen_rows(), 1);
}

TEST(ScreenVideo, SetScreenLines)
{
    struct Case {
        AdapterKind kind;
        bool cga;
        int16_t lines;
        int16_t result;
        int16_t rows;
    };
    // An EGA asked for 50 lines reports success but ends up with 25, so a caller must read the row
    // count and not rely on the result alone. Refused requests return 1 and leave 25.
    const Case cases[] = {
        {AdapterKind::vga, false, 50, 0, 50}, {AdapterKind::vga, false, 43, 0, 43},
        {AdapterKind::vga, false, 25, 0, 25}, {AdapterKind::ega, false, 43, 0, 43},
        {AdapterKind::ega, false, 50, 0, 25}, {AdapterKind::ega, false, 25, 0, 25},
        {AdapterKind::vga, true, 50, 1, 25},  {AdapterKind::cga, false, 43, 1, 25},
        {AdapterKind::mono, false, 43, 1, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.lines);
        start_machine(c.kind, 25, c.cga);
        EXPECT_EQ(set_screen_lines(c.lines), c.result);
        EXPECT_EQ(video_state.rows, c.rows);
        // After a refusal the BIOS count need not match: on a CGA screen_rows gives 1 while the
        // state says 25.
        if (c.result == 0) {
            EXPECT_EQ(screen_rows(), c.rows);
        }
    }
}

TEST(ScreenVideo, SetScreenLinesOnEgaSetsTheCursorRegisters)
{
    start_machine(AdapterKind::ega, 25);
    auto crtc = [](uint8_t index) {
        // The controller is read in two steps: the index port selects a register, then the data
        // port returns it. Reversing them would read whichever register was selected before.
        port_out(0x3D4, index);
        return port_in(0x3D5);
    };
    set_screen_lines(43);
    // The cursor's scan lines must fit the character height: 5 to 7 suit the 8-line characters of
    // 43-line mode, 11 to 13 the 14-line ones of 25-line mode.
    EXPECT_EQ(crtc(0x0A), 5);
    EXPECT_EQ(crtc(0x0B), 7);
    set_screen_lines(25);
    EXPECT_EQ(crtc(0x0A), 11);
    EXPECT_EQ(crtc(0x0B), 13);
    EXPECT_GE(pc_test_counters().print_screen_selects, 2);
}

TEST(ScreenVideo, SetBlinkNeedsEgaOrVga)
{
    struct Case {
        AdapterKind kind;
        int16_t result;
    };
    const Case cases[] = {{AdapterKind::vga, 0}, {AdapterKind::ega, 0}, {AdapterKind::cga, 1}, {AdapterKind::mono, 1}};
    for (const Case& c : cases) {
        start_machine(c.kind, 25);
        EXPECT_EQ(set_blink(0), c.result) << int(c.kind);
    }
    start_machine(AdapterKind::vga, 25);
    set_blink(0);
    // Bit 5 of this BIOS byte mirrors the blink setting. Clearing it first and then setting it
    // shows that both directions work.
    EXPECT_EQ(bios_data_byte(0x65) & 0x20, 0);
    set_blink(1);
    EXPECT_NE(bios_data_byte(0x65) & 0x20, 0);
}

TEST(ScreenVideo, VideoMode)
{
    start_machine(AdapterKind::vga, 25);
    EXPECT_EQ(get_video_mode(), 3);
    set_video_mode(3);
    EXPECT_EQ(get_video_mode(), 3);
}

TEST(ScreenVideo, CursorShapesAndVisibility)
{
    start_machine(AdapterKind::vga, 25);
    struct Case {
        int16_t code;
        uint8_t start, end;
    };
    const Case cases[] = {{0, 11, 12}, {9, 0, 7}, {1, 6, 7}, {5, 6, 7}};
    for (const Case& c : cases) {
        // Hiding the cursor before each case shows that setting a shape also makes it visible:
        // get_cursor returns 1 before and 0 after.
        hide_cursor();
        int16_t row = -1, column = -1;
        EXPECT_EQ(get_cursor(&row, &column), 1);
        set_cursor_shape(c.code);
        EXPECT_EQ(get_cursor(&row, &column), 0);
        uint8_t r, col, start, end;
        bios_get_cursor(0, &r, &col, &start, &end);
        EXPECT_EQ(start, c.start) << c.code;
        EXPECT_EQ(end, c.end) << c.code;
    }
    set_cursor(7, 42);
    int16_t row = -1, column = -1;
    get_cursor(&row, &column);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 42);
}

TEST(ScreenVideo, ClearAndScroll)
{
    start_machine(AdapterKind::vga, 25);
    uint8_t* memory = video_memory(0xB800);
    // Writes the character byte only and leaves the attribute beside it unchanged; row 4, column 1
    // is at (4 * 80 + 1) * 2 = 642.
    auto put = [&](int row, int column, char ch) { memory[(row * 80 + column) * 2] = uint8_t(ch); };
    for (int row = 0; row < 5; ++row)
        put(row, 1, char('A' + row));

    // Row 0 is lost, B moves up into it, and the freed row 4 is blanked with the given attribute.
    scroll_up(0, 0, 4, 9, 0x1E, 1);
    EXPECT_EQ(screen_text(0, 1, 1), "B");
    EXPECT_EQ(screen_text(4, 1, 1), " ");
    EXPECT_EQ(screen_attr(4, 1), 0x1E);
    // Two rows down takes B from row 0 to row 2 and blanks rows 0 and 1.
    scroll_down(0, 0, 4, 9, 0x1E, 2);
    EXPECT_EQ(screen_text(2, 1, 1), "B");
    EXPECT_EQ(screen_text(0, 1, 1), " ");

    // A frame of two rows has no inside: nothing is cleared.
    put(0, 1, 'X');
    clear_inside(0, 0, 1, 9, 0x70);
    EXPECT_EQ(screen_text(0, 1, 1), "X");
    // A frame of three rows and columns has a single inside cell, 1, 1; the X on its top edge must
    // survive.
    clear_inside(0, 0, 2, 2, 0x70);
    EXPECT_EQ(screen_attr(1, 1), 0x70);
    EXPECT_EQ(screen_text(0, 1, 1), "X");

    // The cursor is moved away first, so finding it at 0, 0 proves that clear_screen moves it
    // there.
    set_cursor(10, 10);
    EXPECT_EQ(clear_screen(0x17), 0);
    EXPECT_EQ(screen_text(0, 1, 1), " ");
    EXPECT_EQ(screen_attr(24, 79), 0x17);
    int16_t row, column;
    get_cursor(&row, &column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
}

TEST(ScreenVideo, PutCellsAndAdvanceCursor)
{
    start_machine(AdapterKind::vga, 25);
    set_cursor(3, 78);
    put_cells_at_cursor('*', 0x2F, 3);
    EXPECT_EQ(screen_text(3, 78, 2), "**");
    EXPECT_EQ(screen_attr(3, 79), 0x2F);
    int16_t row, column;
    get_cursor(&row, &column);
    // Writing cells does not move the cursor, so it is still at column 78 and advancing is a
    // separate step.
    EXPECT_EQ(column, 78);
    // The first step reaches column 79, the last one; the second wraps to column 0 of the next
    // row.
    advance_cursor();
    advance_cursor();
    get_cursor(&row, &column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 0);
}

} // namespace
