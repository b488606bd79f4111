// tovelcfg, the configuration program: lets the user try the colours of tovel's
// windows on still pictures of them, asks for the outside programs, the work drive,
// the default specification, the editor, the line count and the two capacities, and
// writes everything to "tovel.cfg" in the current directory.
#pragma once

#include <cstdint>

#include "shell/config_record.h"

// The record being edited: the defaults, or the file found at start-up.
extern ConfigRecord config;

// Fixed colours of the program's own screens.
constexpr int16_t prompt_colour = 0x0F;  // the cleared screen and the prompt texts
constexpr int16_t field_colour = 0x70;   // every input field
// Colours on a monochrome adapter, before any file is loaded.
constexpr uint16_t mono_role_colour = 0x0F;
constexpr uint16_t mono_bar_colour = 0x70;

// The capacities: both tables share one memory budget of 30 bytes a file.
constexpr uint16_t entry_memory_budget = 44000;
constexpr uint16_t entry_cost = 30;
constexpr uint16_t archive_maximum = 1100;
// The smallest capacities accepted. The entry table always keeps the first member,
// so 0 files per archive still works; a directory table gives one record to its end
// mark, so fewer than 2 files per directory could never list a file (and 0 leaves
// tovel no table at all).
constexpr uint16_t archive_minimum = 0;
constexpr uint16_t directory_minimum = 2;

// ---- Demo screens ----
// A still picture of one of tovel's windows: ten lines of exactly 80 PC characters,
// drawn on rows 15 to 24.
constexpr int demo_rows = 10;
constexpr int demo_width = 80;
constexpr int16_t demo_first_row = 15;
struct DemoScreen {
  char lines[demo_rows][demo_width + 1];
};

extern const DemoScreen demo_archive;    // the archive window
extern const DemoScreen demo_stats;      // the statistics window over it
extern const DemoScreen demo_file_list;  // the file list window beside it
extern const DemoScreen demo_input;      // a prompt box over it
extern const DemoScreen demo_help;       // the help window

// ---- Colour tests ----
// The cells the chooser colours besides the test window: rows first_row to last_row,
// width cells from the column.
struct ColourRegion {
  int16_t first_row, column, last_row, width;
};

// Draws line i of the demo screen at row 15 + i, column 0, in the attribute.
void draw_demo_screen(const DemoScreen& screen, int16_t attr);
// Steps through colours with the cursor keys, showing each on the test window and the
// region; Enter stores the colour shown in the word, Esc leaves the word as it was.
// Returns 0.
int16_t choose_colour(uint16_t& word, int16_t first_row, int16_t column, int16_t last_row,
                      int16_t width);
// One colour test of a role: the test window with the caption, the demo screen (or
// nullptr to keep what the screen shows), then the chooser on the region.
void colour_test(int role, const char* caption, const DemoScreen* demo, ColourRegion region);

// ---- Answers ----
// Decimal value of a typed number: leading blanks skipped, an optional sign, then
// digits up to the first other character; no digits give 0. Very long numbers are
// clamped far above every bound, never wrapped. When end is given it receives where
// the number stopped (the text itself when there were no digits).
int32_t text_to_number(const char* text, const char** end = nullptr);
// The screen lines for a line count: 25, 43 or 50; anything else gives 25.
int16_t line_count(int32_t lines);
// The largest files-per-directory value the memory budget leaves beside the archive
// table (500 files per archive give 956, 1100 give 356, 0 give 1456).
uint16_t directory_maximum(int16_t files_per_archive);
// A typed capacity: true and the value when the text is a whole number (blanks around
// it allowed; an empty field is 0) from the minimum to the maximum; false (value
// untouched) for anything else: other characters, a negative, smaller or larger
// number.
bool capacity_from_text(const char* text, uint16_t minimum, uint16_t maximum, int16_t* value);

// ---- The file ----
// Writes the record to the named file in the current directory, through a new file
// renamed into place, so the old file stays whole when writing fails. 0 when written,
// -1 when not.
int16_t save_config_file(const char* name);

// ---- The program ----
// Runs every step, from saving the user's screen to putting it back. Returns the exit
// status: 0, or 1 when "tovel.cfg" could not be written.
int run_config_program();
