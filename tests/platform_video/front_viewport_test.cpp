// The window of the PC screen a short terminal shows: which rows it starts at after
// an update, and the highlight it looks for when the update changed too much to tell.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "platform/front_viewport.h"

namespace {

// One update: PC rows, terminal lines, the window's top so far (-1 none yet), the rows
// changed, the cursor's row (-1 hidden), the highlight's rows, and the top wanted.
struct Case {
  const char* what;
  int rows, lines, top, first_changed, last_changed, cursor, marker_first, marker_last, want;
};

TEST(Viewport, FollowsTheCursorTheChangesAndTheHighlight) {
  const Case cases[] = {
      {"whole screen shown", 25, 25, -1, 0, 24, 24, -1, -1, 0},
      {"taller terminal", 43, 50, 3, 0, 42, -1, -1, -1, 0},
      {"first picture: its top row (the title) in view", 25, 24, -1, 0, 24, -1, -1, -1, 0},
      {"first picture, bar on row 3, 24 lines", 25, 24, -1, 0, 24, -1, 3, 3, 0},
      {"first picture, bar on row 3, 20 lines", 25, 20, -1, 0, 24, -1, 3, 3, 0},
      {"bar moves down inside the window: it stays", 25, 20, 3, 5, 6, -1, -1, -1, 3},
      {"bar moves to the last list row: the least move", 25, 20, 3, 22, 23, -1, -1, -1, 4},
      {"bar moves above the window", 25, 20, 5, 3, 4, -1, -1, -1, 3},
      {"list scrolls up, bar stays at the bottom", 25, 20, 5, 3, 23, -1, 23, 23, 5},
      {"list scrolls down, bar stays at the top", 25, 20, 3, 3, 23, -1, 3, 3, 3},
      {"Home: bar jumps to the first row", 25, 20, 5, 3, 23, -1, 3, 3, 3},
      {"a new screen without a highlight: its top", 25, 20, 2, 0, 24, -1, -1, -1, 0},
      {"too much changed, the window shows the top of it", 50, 20, 0, 10, 40, -1, -1, -1, 10},
      {"nothing changed: the window stays", 25, 20, 2, -1, -1, -1, -1, -1, 2},
      {"a message and its key line on a cleared screen", 25, 24, 1, 0, 1, 2, -1, -1, 0},
      {"cursor above the window", 25, 24, 1, -1, -1, 0, -1, -1, 0},
      {"cursor on the bottom row", 25, 24, 0, -1, -1, 24, -1, -1, 1},
      {"cursor far above the bottom: the least move", 50, 24, 26, -1, -1, 10, -1, -1, 10},
      {"changes and the cursor held together", 50, 20, 0, 10, 12, 20, -1, -1, 1},
      {"cursor held before a far change", 25, 20, 0, 24, 24, 2, -1, -1, 2},
      {"a visible cursor, not the highlight, with the new screen's top", 25, 20, 5, 0, 24, 2, 20, 20, 0},
      {"highlight too tall to hold: as a new screen", 50, 20, 10, 0, 49, -1, 5, 40, 0},
      {"fewer PC rows than before: top within range", 25, 24, 20, -1, -1, -1, -1, -1, 1},
  };
  for (const Case& c : cases) {
    ViewportInput in{c.rows, c.lines, c.top, c.first_changed, c.last_changed, c.cursor, c.marker_first, c.marker_last};
    EXPECT_EQ(viewport_top(in), c.want) << c.what;
  }
}

constexpr int rows = 25;

// A screen of rows rows, blanks in the window colour 1Fh.
struct Screen {
  uint8_t cells[rows * 160];
  Screen() {
    for (int i = 0; i < rows * 80; ++i) {
      cells[i * 2] = ' ';
      cells[i * 2 + 1] = 0x1F;
    }
  }
  void put(int row, int column, const char* text, uint8_t attr) {
    for (int i = 0; text[i]; ++i) {
      cells[(row * 80 + column + i) * 2] = uint8_t(text[i]);
      cells[(row * 80 + column + i) * 2 + 1] = attr;
    }
  }
};

// An archive window: a header in its own colour on two rows, members, the marker.
Screen archive_window(int marker_row) {
  Screen screen;
  screen.put(1, 1, "SELECT   NAME            SIZE", 0x1E);
  screen.put(2, 1, "------------------------------------------", 0x1E);
  for (int row = 3; row < 24; ++row) screen.put(row, 10, "MEMBER.TXT", 0x1F);
  screen.put(marker_row, 1, "========>", 0x0C);
  screen.put(24, 1, "(ESC=EXIT F1=HELP)", 0x1F);
  return screen;
}

TEST(Viewport, TheHighlightIsTheRarestWrittenRun) {
  int first = 0, last = 0;
  Screen screen = archive_window(7);
  highlight_rows(screen.cells, 0, rows - 1, &first, &last);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(last, 7);
  // Only the rows asked about count: without the marker's row, the header is the rarest.
  highlight_rows(screen.cells, 0, 6, &first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  // Lone cells and blank runs are no highlight, however rare.
  screen.put(10, 0, "x", 0x4F);
  screen.put(11, 40, "   ", 0x05);
  highlight_rows(screen.cells, 0, rows - 1, &first, &last);
  EXPECT_EQ(first, 7);
  // Two runs as rare as each other: none.
  screen.put(12, 30, "<<<<<<<<<", 0x0D);
  highlight_rows(screen.cells, 0, rows - 1, &first, &last);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);
  // A screen of one colour has none.
  highlight_rows(Screen().cells, 0, rows - 1, &first, &last);
  EXPECT_EQ(first, -1);
}

}  // namespace
