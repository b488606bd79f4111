// The window of the PC screen a short terminal shows: the rule in front_viewport.h.
#include "platform/front_viewport.h"

#include <algorithm>

namespace {

constexpr int row_bytes = 80 * 2;
constexpr int shortest_highlight = 3;

// The top that moves least from top while keeping it within low to high.
int nearest(int top, int low, int high) { return std::clamp(top, low, high); }

}  // namespace

bool is_blank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; }

// Follows the focus of the update, as the rule in the header says: the tops that show
// what must be seen form a range, narrowed by each part of the focus in turn.
int viewport_top(const ViewportInput& in) {
  if (in.lines >= in.rows) return 0;
  int last_top = in.rows - in.lines;
  int top = in.top < 0 ? 0 : std::min(in.top, last_top);
  bool cursor = in.cursor_row >= 0;
  bool focus = in.first_changed >= 0 || cursor;
  bool show_its_top = false;  // a new screen without a highlight to hold
  int low = 0, high = last_top;
  // Narrows the range to the tops from `from` to `to`, unless none of them is left.
  auto narrow = [&](int from, int to) {
    if (std::max(low, from) > std::min(high, to)) return false;
    low = std::max(low, from);
    high = std::min(high, to);
    return true;
  };
  if (in.first_changed >= 0) {
    int first = in.first_changed, last = in.last_changed;
    if (cursor) {
      first = std::min(first, in.cursor_row);
      last = std::max(last, in.cursor_row);
    }
    bool marker = !cursor && in.marker_first >= 0 && in.marker_last - in.marker_first + 1 <= in.lines;
    if (last - first + 1 <= in.lines) {
      narrow(last - in.lines + 1, first);
    } else if (!marker || !narrow(in.marker_last - in.lines + 1, in.marker_first)) {
      narrow(first, last - in.lines + 1);
      show_its_top = true;
    }
  }
  if (cursor && !narrow(in.cursor_row - in.lines + 1, in.cursor_row)) {
    low = std::max(0, in.cursor_row - in.lines + 1);
    high = std::min(last_top, in.cursor_row);
  }
  if (!focus) return top;
  return show_its_top ? low : nearest(top, low, high);
}

// Counts each attribute's cells and marks those that cover a written run; the rarest
// marked one, when alone, is the highlight.
void highlight_rows(const uint8_t* cells, int first_row, int last_row, int* first, int* last) {
  *first = *last = -1;
  int count[256] = {};
  bool marks[256] = {};
  for (int row = first_row; row <= last_row; ++row) {
    const uint8_t* line = cells + row * row_bytes;
    int run = 0;
    bool written = false;
    for (int column = 0; column < 80; ++column) {
      uint8_t ch = line[column * 2], attr = line[column * 2 + 1];
      ++count[attr];
      bool same = column > 0 && line[column * 2 - 1] == attr;
      run = same ? run + 1 : 1;
      written = (same && written) || !is_blank(ch);
      if (run >= shortest_highlight && written) marks[attr] = true;
    }
  }
  int best = -1;
  bool tie = false;
  for (int attr = 0; attr < 256; ++attr) {
    if (!marks[attr]) continue;
    if (best < 0 || count[attr] < count[best]) {
      best = attr;
      tie = false;
    } else if (count[attr] == count[best]) {
      tie = true;
    }
  }
  if (best < 0 || tie) return;
  for (int row = first_row; row <= last_row; ++row) {
    const uint8_t* line = cells + row * row_bytes;
    for (int column = 0; column < 80; ++column) {
      if (line[column * 2 + 1] != best) continue;
      if (*first < 0) *first = row;
      *last = row;
      break;
    }
  }
}
