// The video layer: which adapter is present, how cells reach the screen, the line
// modes, blinking, the video mode, the cursor, and BIOS clearing and scrolling.
#include "screen/video.h"

#include "platform/bios.h"
#include "platform/dos.h"

VideoState video_state;

namespace {

constexpr uint8_t page0 = 0;
constexpr uint16_t bda_rows_minus_1 = 0x84;
constexpr uint16_t bda_active_page = 0x62;
constexpr uint16_t bda_crtc_port = 0x63;

// Rows the BIOS keeps in its data area.
int16_t bios_rows()
{
    return int16_t(bios_data_byte(bda_rows_minus_1) + 1);
}

// Writes one register of the CRT controller through its index/data port pair.
void write_crtc(uint8_t index, uint8_t value)
{
    uint16_t base = bios_data_word(bda_crtc_port);
    port_out(base, index);
    port_out(uint16_t(base + 1), value);
}

} // namespace

// Fills video_state from the equipment word, the EGA and VGA identification calls and
// the "CGA" and "BIOS" variables. vga_present and use_bios keep what they had.
void video_init()
{
    VideoState& v = video_state;
    v.ega_present = v.snow_check = v.mono = v.colour = 0;

    if ((bios_equipment_word() & 0x30) == 0x30) {
        v.mono = 1;
        v.screen_segment = 0xB000;
    } else {
        v.colour = 1;
        v.screen_segment = 0xB800;
    }
    if (bios_ega_info() != 0x10)
        v.ega_present = 1;
    uint8_t al = 0, bl = 0;
    bios_display_combination(&al, &bl);
    if (al == 0x1A && (bl == 7 || bl == 8))
        v.vga_present = 1;
    // A colour adapter without EGA is a CGA, whose direct accesses cause snow.
    if (v.colour && !v.ega_present)
        v.snow_check = 1;
    if (dos_getenv("CGA") != nullptr)
        v.snow_check = 1;
    if (dos_getenv("BIOS") != nullptr)
        v.use_bios = 1;

    v.rows = (v.mono || v.snow_check) ? 25 : bios_rows();
    if (!v.mono && bios_data_byte(bda_active_page) != 0)
        bios_select_page(0);
}

// The row count as the BIOS reports it now, perhaps changed by a program we ran.
int16_t screen_rows()
{
    return bios_rows();
}

// Switches the line mode by scan lines and ROM font; the BIOS derives the rows.
int16_t set_screen_lines(int16_t lines)
{
    const VideoState& v = video_state;
    if (v.mono || v.snow_check)
        return 1;
    if (!v.vga_present && !v.ega_present)
        return 1;

    constexpr uint8_t font_8x14 = 0x11, font_8x8 = 0x12, font_8x16 = 0x14;
    uint8_t font;
    uint8_t scan_lines = 2; // 400
    if (v.vga_present) {
        if (lines == 50) {
            font = font_8x8;
        } else if (lines == 43) {
            scan_lines = 1; // 350
            font = font_8x8;
        } else {
            font = font_8x16;
        }
        bios_select_scan_lines(scan_lines);
    } else {
        font = lines == 43 ? font_8x8 : font_8x14;
    }
    bios_set_mode(3);
    bios_load_rom_font(font, 0);
    if (v.vga_present) {
        bios_set_cursor_type(6, 7);
    } else {
        // The EGA BIOS emulates the cursor shape badly with small fonts: set the
        // controller's cursor start and end registers ourselves.
        bool small = font == font_8x8;
        write_crtc(0x0A, small ? 5 : 11);
        write_crtc(0x0B, small ? 7 : 13);
    }
    bios_alternate_print_screen();
    video_state.rows = bios_rows();
    return 0;
}

// Blinking or bright backgrounds for attribute bit 7 (EGA and VGA only).
int16_t set_blink(int16_t mode)
{
    if (!video_state.ega_present && !video_state.vga_present)
        return 1;
    bios_set_blink(uint8_t(mode));
    return 0;
}

// The mode without bit 7, which only tells that the screen was not cleared.
int16_t get_video_mode()
{
    uint8_t columns = 0, page = 0;
    return int16_t(bios_get_mode(&columns, &page) & 0x7F);
}

void set_video_mode(int16_t mode)
{
    bios_set_mode(uint8_t(mode));
}

// Reads the cursor of page 0; bit 5 of the start line makes it invisible.
int16_t get_cursor(int16_t* row, int16_t* column)
{
    uint8_t r = 0, c = 0, start = 0, end = 0;
    bios_get_cursor(page0, &r, &c, &start, &end);
    *row = r;
    *column = c;
    return (start & 0x20) ? 1 : 0;
}

void set_cursor(int16_t row, int16_t column)
{
    bios_set_cursor_pos(page0, uint8_t(row), uint8_t(column));
}

// Shape codes rather than scan lines, so callers need not know the font height.
void set_cursor_shape(int16_t code)
{
    switch (code) {
    case cursor_mono_underline:
        bios_set_cursor_type(11, 12);
        break;
    case cursor_block:
        bios_set_cursor_type(0, 7);
        break;
    default:
        bios_set_cursor_type(6, 7);
        break;
    }
}

void hide_cursor()
{
    bios_set_cursor_type(0x26, 7);
}

void clear_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr)
{
    bios_scroll_up(0, uint8_t(attr), uint8_t(top), uint8_t(left), uint8_t(bottom), uint8_t(right));
}

// The inside of a frame on the rectangle; a frame of fewer than 3 rows or columns
// has none.
void clear_inside(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr)
{
    if (bottom - top < 2 || right - left < 2)
        return;
    clear_rect(int16_t(top + 1), int16_t(left + 1), int16_t(bottom - 1), int16_t(right - 1), attr);
}

void scroll_up(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr, int16_t lines)
{
    bios_scroll_up(uint8_t(lines), uint8_t(attr), uint8_t(top), uint8_t(left), uint8_t(bottom),
                   uint8_t(right));
}

void scroll_down(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr,
                 int16_t lines)
{
    bios_scroll_down(uint8_t(lines), uint8_t(attr), uint8_t(top), uint8_t(left), uint8_t(bottom),
                     uint8_t(right));
}

int16_t clear_screen(int16_t attr)
{
    clear_rect(0, 0, int16_t(video_state.rows - 1), 79, attr);
    set_cursor(0, 0);
    return 0;
}

void put_cells_at_cursor(uint8_t ch, int16_t attr, int16_t count)
{
    bios_write_cells(page0, ch, uint8_t(attr), uint16_t(count));
}

// One column right; past column 79 the next row's first column, as the direct
// methods' offsets run on.
void advance_cursor()
{
    int16_t row = 0, column = 0;
    get_cursor(&row, &column);
    if (++column > 79) {
        column = 0;
        ++row;
    }
    set_cursor(row, column);
}
