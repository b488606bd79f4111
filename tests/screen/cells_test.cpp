/*
 * Runs the routines that write, repaint, save and restore screen cells, then reads characters and
 * attributes back from the test machine to compare them. The fixture selects an output method
 * before a test body draws, so the shared tests demand the same picture from direct, snow-safe and
 * BIOS output. Where the methods differ, in interrupt use and in where the cursor ends up, the
 * expectation depends on the method or a separate test selects one itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screen/cells.h"
#include "screen_machine.h"

namespace {

// Every cell routine in each of the three output methods.
class ScreenCells : public testing::TestWithParam<Method> {
protected:
    // Runs before each test body, which relies on a fresh start: blank cells in attribute 07h and
    // interrupt counters at zero.
    void SetUp() override { start_method(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(ScreenMethods, ScreenCells,
                         testing::Values(Method::direct, Method::snow_safe, Method::bios),
                         [](const testing::TestParamInfo<Method>& param) { return method_name(param.param); });

TEST_P(ScreenCells, TextWriters)
{
    // HELLO fills columns 5 to 9, so the seven cells read from column 4 include an untouched blank
    // on either side.
    EXPECT_EQ(put_text(2, 5, 0x1E, "HELLO"), 0);
    EXPECT_EQ(screen_text(2, 4, 7), " HELLO ");
    EXPECT_EQ(screen_attr(2, 5), 0x1E);
    EXPECT_EQ(screen_attr(2, 9), 0x1E);
    EXPECT_EQ(screen_attr(2, 10), 0x07);

    // n larger than the text stops at the NUL, n = 0 writes nothing.
    put_text_n(3, 0, 0x1E, "AB", 10);
    EXPECT_EQ(screen_text(3, 0, 3), "AB ");
    EXPECT_EQ(screen_attr(3, 2), 0x07);
    put_text_n(3, 0, 0x70, "XYZ", 0);
    EXPECT_EQ(screen_text(3, 0, 2), "AB");
    put_text_n(3, 0, 0x70, "XYZ", 1);
    EXPECT_EQ(screen_text(3, 0, 2), "XB");

    put_char(4, 79, 0x4F, 'Q');
    EXPECT_EQ(screen_text(4, 79, 1), "Q");
    EXPECT_EQ(screen_attr(4, 79), 0x4F);
    // A NUL character writes nothing, not even its attribute: the cell keeps 4Fh.
    put_char(4, 79, 0x70, '\0');
    EXPECT_EQ(screen_attr(4, 79), 0x4F);

    // Code page 437 bytes go through unchanged.
    put_text(5, 0, 0x07, "\xC9\xCD\xBB");
    EXPECT_EQ(cell(5, 0)[0], 0xC9);
}

// paint_cell_attr is left out here because with BIOS output it moves the cursor, which
// PaintCellAttrLeavesTheCursorOnTheCell checks.
TEST_P(ScreenCells, WritersLeaveTheCursorAlone)
{
    set_cursor(10, 20);
    put_text(1, 1, 0x07, "TEXT");
    paint_attr(1, 1, 0x70, 3);
    paint_attr_column(1, 1, 0x70, 3);
    std::vector<uint8_t> buffer(size_t(rect_buffer_size(0, 0, 2, 9)));
    save_rect(0, 0, 2, 9, buffer.data());
    restore_rect(0, 0, 2, 9, buffer.data());
    int16_t row, column;
    get_cursor(&row, &column);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(column, 20);
}

TEST_P(ScreenCells, Painters)
{
    put_text(1, 0, 0x07, "ABCDEFGH");
    paint_attr(1, 2, 0x5A, 3);
    EXPECT_EQ(screen_text(1, 0, 8), "ABCDEFGH");
    EXPECT_EQ(screen_attr(1, 1), 0x07);
    EXPECT_EQ(screen_attr(1, 2), 0x5A);
    EXPECT_EQ(screen_attr(1, 4), 0x5A);
    EXPECT_EQ(screen_attr(1, 5), 0x07);

    EXPECT_EQ(paint_cell_attr(1, 7, 0x3C), 0);
    EXPECT_EQ(screen_attr(1, 7), 0x3C);
    EXPECT_EQ(screen_text(1, 7, 1), "H");

    // Ten cells from row 20 would reach row 29; the painting ends at the bottom row.
    paint_attr_column(20, 40, 0x61, 10); // rows 20 to 24 only
    EXPECT_EQ(screen_attr(19, 40), 0x07);
    EXPECT_EQ(screen_attr(20, 40), 0x61);
    EXPECT_EQ(screen_attr(24, 40), 0x61);
}

TEST_P(ScreenCells, SaveAndRestoreRectangles)
{
    // Both bytes tell where a cell came from: the digit is its column modulo 10, the attribute is
    // 10h plus its row.
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; column += 10)
            put_text(int16_t(row), int16_t(column), int16_t(0x10 + row), "0123456789");
    const std::vector<uint8_t> before(cell(0, 0), cell(0, 0) + 25 * 160);

    std::vector<uint8_t> part(size_t(rect_buffer_size(3, 5, 7, 44)));
    save_rect(3, 5, 7, 44, part.data());
    // The buffer holds the cells row after row without gaps.
    EXPECT_EQ(part[0], '5');
    EXPECT_EQ(part[1], 0x13);
    // Columns 5 to 44 make 40 cells of two bytes, so the second saved row starts at byte 80:
    // column 5 of row 4, attribute 14h.
    EXPECT_EQ(part[40 * 2], '5');
    EXPECT_EQ(part[40 * 2 + 1], 0x14);

    std::vector<uint8_t> whole(size_t(rect_buffer_size(0, 0, 24, 79)));
    save_screen(0, 0, 24, 79, whole.data());
    // Wiping the screen first means that whatever shows afterwards came out of a buffer; column 4,
    // just outside the saved part, must stay blank.
    clear_rect(0, 0, 24, 79, 0x00);
    restore_rect(3, 5, 7, 44, part.data());
    EXPECT_EQ(screen_text(3, 5, 5), "56789");
    EXPECT_EQ(screen_text(3, 4, 1), " ");
    restore_screen(0, 0, 24, 79, whole.data());
    EXPECT_EQ(std::vector<uint8_t>(cell(0, 0), cell(0, 0) + 25 * 160), before);
}

// Snow-safe writes of whole cells and of a row's attributes keep interrupts off around
// each wait and store; single-byte accesses poll with interrupts on. The other methods
// never touch the interrupt flag.
TEST_P(ScreenCells, InterruptsOnlyAroundSnowSafeWordWrites)
{
    const bool snow = GetParam() == Method::snow_safe;
    put_text(0, 0, 0x07, "ABC");
    // The counters add up over the whole test: three characters give 3, then four attributes
    // painted along a row make 7.
    EXPECT_EQ(pc_test_counters().cli, snow ? 3 : 0);
    paint_attr(0, 0, 0x70, 4);
    EXPECT_EQ(pc_test_counters().cli, snow ? 7 : 0);
    paint_cell_attr(0, 0, 0x70);
    paint_attr_column(0, 0, 0x70, 3);
    std::vector<uint8_t> buffer(size_t(rect_buffer_size(0, 0, 1, 1)));
    save_rect(0, 0, 1, 1, buffer.data());
    restore_rect(0, 0, 1, 1, buffer.data());
    // Still 7: painting one cell, painting down a column, saving and restoring add nothing.
    EXPECT_EQ(pc_test_counters().cli, snow ? 7 : 0);
    // Equal counts show that each switching off was paired with a switching on.
    EXPECT_EQ(pc_test_counters().sti, pc_test_counters().cli);
    EXPECT_EQ(pc_test_interrupts_enabled(), 1);
}

TEST(ScreenCellsBios, PaintCellAttrLeavesTheCursorOnTheCell)
{
    start_method(Method::bios);
    set_cursor(0, 0);
    paint_cell_attr(6, 9, 0x70);
    int16_t row, column;
    get_cursor(&row, &column);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(column, 9);
}

TEST(ScreenCellsDirect, WritesOffTheScreenStayInVideoMemory)
{
    // At 160 bytes a row, row 205 starts at offset 32800, 32 bytes past the 32768 of video memory.
    start_method(Method::direct);
    uint8_t data_area[256];
    // A copy of the first 256 BIOS data bytes, taken before the stray writes, shows afterwards
    // whether one of them landed there.
    for (int i = 0; i < 256; ++i)
        data_area[i] = bios_data_byte(uint16_t(i));
    // Row 205 lies just past the 32 KiB of video memory, row -1 before it.
    put_text(205, 0, 0x07, "XXXXXXXX");
    put_text(-1, 0, 0x07, "X");
    paint_attr(205, 0, 0x70, 80);
    std::vector<uint8_t> buffer(size_t(rect_buffer_size(205, 0, 205, 79)), 0xAA);
    restore_rect(205, 0, 205, 79, buffer.data());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(bios_data_byte(uint16_t(i)), data_area[i]) << i;
}

} // namespace
