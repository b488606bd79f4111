// screen_demo: shows what the screen library draws. Windows with shadows and titles,
// a line centred by the formatting engine, an input field answered on Enter (an
// empty answer brings up the error box), and Esc to leave with the screen put back.
#include <vector>

#include "platform/pc.h"
#include "screen/screen.h"

namespace {

constexpr int16_t desk_attr = 0x17;
constexpr int16_t info_fill = 0x1E, info_frame = 0x1F;
constexpr int16_t format_fill = 0x2F, format_frame = 0x2E;
constexpr int16_t input_fill = 0x70, input_frame = 0x7F;
constexpr int16_t status_attr = 0x30;

// The window telling what the demonstration is.
void draw_info_window()
{
    open_window(1, 2, 9, 40, info_fill, info_frame, window_shadow, "SCREEN LIBRARY", "DEMO");
    print_at(3, 4, info_fill, "%|35s", "Windows, shadows and titles");
    print_at(4, 4, info_fill, "%|35s", "drawn on the emulated PC");
    print_at(6, 4, info_fill, "%|35s", "Type a name below, Enter accepts,");
    print_at(7, 4, info_fill, "%|35s", "Esc ends the demonstration.");
}

// The window showing a few conversions of the formatting engine.
void draw_format_window()
{
    open_window(1, 45, 9, 76, format_fill, format_frame, window_explode_shadow, "FORMATS", nullptr);
    print_at(3, 47, format_fill, "%-12s[%|10s]", "centred", "ARC");
    print_at(4, 47, format_fill, "%-12s[%-10s]", "left", "ARC");
    print_at(5, 47, format_fill, "%-12s[%10s]", "right", "ARC");
    print_at(6, 47, format_fill, "%-12s[%05d]", "zeros", -42);
    print_at(7, 47, format_fill, "%-12s[%x %o %b]", "bases", 255, 8, 5);
}

// The status line at the bottom, with today's date.
void draw_status_line()
{
    const int16_t row = int16_t(video_state.rows - 1);
    clear_rect(row, 0, row, 79, status_attr);
    print_at(row, 1, status_attr, "%-20s%|38s%20s", date_text_now(8), "tovel screen demo", "Esc: quit");
}

} // namespace

int main(int argc, char** argv)
{
    pc_start(argc, argv);
    video_init();
    const int16_t rows = video_state.rows;
    std::vector<uint8_t> saved(size_t(rect_buffer_size(0, 0, int16_t(rows - 1), 79)));
    save_screen(0, 0, int16_t(rows - 1), 79, saved.data());
    int16_t cursor_row = 0, cursor_column = 0;
    get_cursor(&cursor_row, &cursor_column);

    clear_screen(desk_attr);
    fill_rows(0, 0, int16_t(rows - 2), 79, 177, desk_attr);
    draw_info_window();
    draw_format_window();
    draw_status_line();
    open_window(13, 10, 19, 70, input_fill, input_frame, window_shadow, "INPUT", "ENTER ACCEPTS  ESC QUITS");

    char name[31];
    for (;;) {
        const int16_t key = edit_field(15, 12, 57, "Your name: ", name, sizeof name, input_fill);
        if (key == key_esc)
            break;
        if (key != key_enter)
            continue;
        if (name[0] == '\0') {
            error_box("NO NAME WAS TYPED");
            continue;
        }
        print_at(17, 12, input_fill, "%|57s", "");
        print_at(17, 12, input_fill, "Hello, %s!", name);
    }

    restore_screen(0, 0, int16_t(rows - 1), 79, saved.data());
    set_cursor(cursor_row, cursor_column);
    set_cursor_shape(cursor_underline);
    pc_exit(0);
}
