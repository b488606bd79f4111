// Framed boxes, shadows, titled windows and filled rectangles.
#include <cstring>

#include "screen/cells.h"
#include "screen/popup.h"
#include "screen/video.h"

namespace {

// The eight frame characters of a style: corners top left, top right, bottom left,
// bottom right, then edges top, bottom, left, right.
struct FrameSet {
    uint8_t top_left, top_right, bottom_left, bottom_right, top, bottom, left, right;
};

constexpr FrameSet frame_sets[] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {box_top_left, box_top_right, box_bottom_left, box_bottom_right, box_horizontal,
     box_horizontal, box_vertical, box_vertical},
    {201, 187, 200, 188, 205, 205, 186, 186},
    {178, 178, 178, 178, 178, 178, 178, 178},
};

constexpr int max_edge = 80;

// A run of count edge characters (at most 80) along a row.
void draw_edge(int16_t row, int16_t column, int16_t attr, uint8_t ch, int count)
{
    if (count <= 0)
        return;
    if (count > max_edge)
        count = max_edge;
    char run[max_edge + 1];
    memset(run, ch, size_t(count));
    run[count] = '\0';
    write_chars(row, column, attr, run, int16_t(count));
}

// A bracketed text centred on a row of the rectangle's width, when it fits between the
// two corners (one character more would put a bracket on a corner).
bool draw_bracketed(int16_t row, int16_t left, int16_t width, int16_t attr, const char* text)
{
    const size_t length = strlen(text);
    if (length == 0 || length + 2 > size_t(width > 2 ? width - 2 : 0))
        return false;
    const int16_t n = int16_t(length + 2);
    const int16_t p = int16_t(left + (width - n) / 2);
    put_text(row, p, attr, "[");
    put_text(row, int16_t(p + 1), attr, text);
    put_text(row, int16_t(p + n - 1), attr, "]");
    return true;
}

// Title on the top edge, footer on the bottom edge; a title that is empty or does not
// fit leaves out the footer too.
void draw_title_footer(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t frame,
                       const char* title, const char* footer)
{
    const int16_t width = int16_t(right - left + 1);
    if (title != nullptr && !draw_bracketed(top, left, width, frame, title))
        return;
    if (footer != nullptr)
        draw_bracketed(bottom, left, width, frame, footer);
}

// Calls step for each box explode_box draws: from 2 x 2 in the centre, one row up and
// down and three columns left and right each time, then the full box. Below 3 x 3 the
// growth could never meet the edges, so only the full box is drawn.
template <typename Step>
void for_each_explode_step(int16_t top, int16_t left, int16_t bottom, int16_t right, Step step)
{
    if (bottom - top >= 2 && right - left >= 2) {
        const int16_t h = int16_t(bottom - top + 1);
        const int16_t w = int16_t(right - left + 1);
        int16_t r1 = int16_t(top + h / 2), r2 = int16_t(r1 + 1);
        int16_t c1 = int16_t(left + w / 2), c2 = int16_t(c1 + 1);
        do {
            step(r1, c1, r2, c2);
            if (r1 > top)
                --r1;
            if (r2 < bottom)
                ++r2;
            if (c1 > left)
                c1 = int16_t(c1 - 3);
            if (c2 < right)
                c2 = int16_t(c2 + 3);
            if (c1 < left)
                c1 = left;
            if (c2 > right)
                c2 = right;
        } while (!(r1 == top && r2 == bottom && c1 == left && c2 == right));
    }
    step(top, left, bottom, right);
}

} // namespace

// A frame of the style's characters in the frame attribute, then the inside blanked.
void draw_frame(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill,
                int16_t frame, int16_t style)
{
    if (style < frame_single || style > frame_shaded) {
        clear_rect(top, left, bottom, right, fill);
        return;
    }
    const FrameSet& set = frame_sets[style];
    put_char(top, left, frame, set.top_left);
    put_char(top, right, frame, set.top_right);
    put_char(bottom, left, frame, set.bottom_left);
    put_char(bottom, right, frame, set.bottom_right);
    draw_edge(top, int16_t(left + 1), frame, set.top, right - left - 1);
    draw_edge(bottom, int16_t(left + 1), frame, set.bottom, right - left - 1);
    for (int16_t row = int16_t(top + 1); row < bottom; ++row) {
        put_char(row, left, frame, set.left);
        put_char(row, right, frame, set.right);
    }
    clear_inside(top, left, bottom, right, fill);
}

void draw_frame_titled(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill,
                       int16_t frame, int16_t style, const char* title, const char* footer)
{
    draw_frame(top, left, bottom, right, fill, frame, style);
    draw_title_footer(top, left, bottom, right, frame, title, footer);
}

// The single-line frame every window of the programs uses.
void draw_box(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill, int16_t frame)
{
    draw_frame(top, left, bottom, right, fill, frame, frame_single);
}

void explode_box(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill, int16_t frame)
{
    for_each_explode_step(top, left, bottom, right,
                          [&](int16_t t, int16_t l, int16_t b, int16_t r) { draw_box(t, l, b, r, fill, frame); });
}

int16_t explode_box_steps(int16_t top, int16_t left, int16_t bottom, int16_t right,
                          int16_t (*boxes)[4], int16_t capacity)
{
    int16_t count = 0;
    for_each_explode_step(top, left, bottom, right, [&](int16_t t, int16_t l, int16_t b, int16_t r) {
        if (count < capacity) {
            boxes[count][0] = t;
            boxes[count][1] = l;
            boxes[count][2] = b;
            boxes[count][3] = r;
        }
        ++count;
    });
    return count;
}

// Attribute 7 over the row under the window (shifted one right) and the two columns to
// its right; the limits are the 25-line screen's whatever the row count.
int16_t draw_shadow(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    if (bottom + 1 > 24 || right + 1 > 79)
        return 1;
    const int16_t height = int16_t(bottom - top + 1);
    paint_attr(int16_t(bottom + 1), int16_t(left + 1), shadow_attr, int16_t(right - left + 1));
    paint_attr_column(int16_t(top + 1), int16_t(right + 1), shadow_attr, height);
    if (right + 2 > 79)
        return 1;
    paint_attr_column(int16_t(top + 1), int16_t(right + 2), shadow_attr, height);
    return 0;
}

void open_window(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t fill,
                 int16_t frame, int16_t type, const char* title, const char* footer)
{
    if (type >= window_explode)
        explode_box(top, left, bottom, right, fill, frame);
    else
        draw_box(top, left, bottom, right, fill, frame);
    if (type == window_shadow || type == window_explode_shadow)
        draw_shadow(top, left, bottom, right);
    draw_title_footer(top, left, bottom, right, frame, title, footer);
}

// Rows of one repeated character; the run holds 84 characters, wider rectangles are cut.
int16_t fill_rows(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t ch, int16_t attr)
{
    constexpr int run_capacity = 84;
    int width = right - left + 1;
    if (width <= 0)
        return 0;
    if (width > run_capacity)
        width = run_capacity;
    char run[run_capacity + 1];
    memset(run, ch, size_t(width));
    run[width] = '\0';
    for (int16_t row = top; row <= bottom; ++row)
        put_text(row, left, attr, run);
    return 0;
}
