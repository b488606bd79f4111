// The configuration program's walk: colours, settings, line count, capacities, then
// the file. There is no menu and no way back; every step runs once, in order.
#include "config_tool/config_tool.h"

#include <algorithm>

#include "platform/dos.h"
#include "screen/screen.h"
#include "text/text.h"

ConfigRecord config = config_defaults();

namespace {

constexpr int16_t last_column = 79;
// The program draws on rows 0 to 24 only, but clearing the screen blanks every row in
// use, so the user's screen is kept whole, up to 50 lines.
constexpr int16_t most_rows = 50;
// The default file specification is a DOS specification, as long as tovel takes one.
constexpr int16_t spec_length = int16_t(dos_path_size - 1);

// The user's screen and cursor, put back at the end.
uint8_t screen_image[rect_buffer_size(0, 0, most_rows - 1, last_column)];
int16_t saved_last_row, saved_row, saved_column;

// One colour test: the role, its caption, whether the screen is cleared first, the
// demo screen (nullptr keeps the previous one) and the region the chooser colours.
struct ColourStep {
  int role;
  const char* caption;
  bool clear_first;
  const DemoScreen* demo;
  ColourRegion region;
};

// The first test's screen is cleared by the step before the tests; the header and
// bar tests stay on the archive picture of the first.
const ColourStep colour_steps[] = {
    {role_main_window, "MAIN WINDOW", false, &demo_archive, {15, 0, 24, 80}},
    {role_main_header, "MAIN WINDOW HEADER", false, nullptr, {16, 0, 17, 80}},
    {role_highlight_bar, "HIGHLITE BAR COLOR", false, nullptr, {18, 1, 18, 9}},
    {role_status_window, "STATUS WINDOW", true, &demo_stats, {15, 0, 21, 80}},
    {role_file_list_1, "FILE LIST WINDOW1", true, &demo_file_list, {15, 0, 24, 16}},
    {role_file_list_2, "FILE LIST WINDOW2", true, &demo_file_list, {15, 0, 24, 16}},
    {role_input_field, "DATA INPUT FIELD COLOR", true, &demo_input, {20, 1, 23, 77}},
    {role_help_window, "HELP WINDOW", true, &demo_help, {15, 0, 24, 80}},
};

// One text setting: its prompt lines from a row, the field's row, the record's field,
// the field's length and the width it is shown in, and what an empty field becomes
// (nullptr: it stays empty).
struct TextSetting {
  int16_t prompt_row;
  const char* prompt[2];
  int16_t field_row;
  char* field;
  int16_t length, width;
  const char* if_empty = nullptr;
};

// Puts the decimal text of a number into a small buffer.
template <size_t N>
void put_number(char (&buffer)[N], int16_t value) {
  char digits[number_text_size];
  number_to_text(static_cast<uint32_t>(int32_t{value}), digits, sizeof digits, 10, true);
  copy_text(buffer, digits);
}

// Every colour test in turn.
void run_colour_tests() {
  for (const ColourStep& step : colour_steps) {
    if (step.clear_first) clear_screen(prompt_colour);
    colour_test(step.role, step.caption, step.demo, step.region);
  }
}

// The text settings. The field's text is taken whatever key ended its editor, and
// stored in upper case.
void ask_text_settings() {
  const TextSetting settings[] = {
      {0,
       {"ENTER THE NAME OF THE ARC PROGRAM TO USE ON THE LINE BELOW",
        "Currently supported programs are PKARC.COM, PKARC.EXE, and PKPAK.EXE"},
       2, config.archiver_name, 12, 12},
      {4,
       {"ENTER THE NAME OF THE EXTRACT PROGRAM TO USE ON THE LINE BELOW",
        "Currently supported programs are PKXARC.COM, PKXARC.EXE, and PKUNPAK.EXE"},
       6, config.extractor_name, 12, 12},
      {8,
       {"ENTER WORK DISK DRIVE LETTER TO USE WHEN VIEWING/RUNNING FILES:",
        "(AN X indicated use current default disk drive.)"},
       10, config.work_drive_letter, 1, 1},
      {11, {"DO YOU WANT THE FILE LIST SORTED AT STARTUP TIME? (Y OR N)?", nullptr}, 12,
       config.sort_flag, 1, 1},
      {14,
       {"ENTER THE DISK:PATHFILENAME.EXT TO USE IF NONE IS SPECIFIED ON COMMAND LINE.",
        "The default will be *.ARC"},
       16, config.default_file_spec, spec_length, 78, "*.ARC"},
      {18, {"ENTER THE NAME OF THE EDITOR PROGRAM TO USE ON THE LINE BELOW", nullptr}, 19,
       config.editor_name, 8, 8},
  };
  for (const TextSetting& setting : settings) {
    for (int i = 0; i < 2 && setting.prompt[i] != nullptr; ++i)
      put_text(static_cast<int16_t>(setting.prompt_row + i), 1, prompt_colour, setting.prompt[i]);
    edit_long_field(setting.field_row, 1, setting.field, setting.length, field_colour,
                    setting.width);
    upper_case(setting.field);
    if (setting.field[0] == '\0' && setting.if_empty != nullptr)
      copy_text(setting.field, size_t(setting.length) + 1, setting.if_empty);
  }
}

// The line count: 25, 43 or 50; anything else typed is stored as 25.
void ask_line_count() {
  char lines_text[3];
  put_number(lines_text, line_count(config.screen_lines));
  put_text(21, 1, prompt_colour, "ENTER NUMBER OF LINES TO DISPLAY 25, 43, OR 50:");
  edit_long_field(22, 1, lines_text, 2, field_colour, 2);
  config.screen_lines = line_count(text_to_number(lines_text));
}

// One capacity, asked from a row until the answer is a whole number from the minimum
// to the maximum; the field offers the stored value each time.
void ask_capacity(int16_t row, const char* prompt, uint16_t minimum, uint16_t maximum,
                  int16_t& value) {
  char number_text[7];
  do {
    put_text(row, 1, prompt_colour, prompt);
    print_at(static_cast<int16_t>(row + 1), 1, prompt_colour, "(MAX = %u)", maximum);
    put_number(number_text, value);
    edit_long_field(static_cast<int16_t>(row + 2), 1, number_text, 6, field_colour, 6);
  } while (!capacity_from_text(number_text, minimum, maximum, &value));
}

}  // namespace

// The program's steps, in order.
int run_config_program() {
  video_init();
  saved_last_row = static_cast<int16_t>(std::min(video_state.rows, most_rows) - 1);
  save_rect(0, 0, saved_last_row, last_column, screen_image);
  get_cursor(&saved_row, &saved_column);
  if (video_state.mono) {
    for (int role = 0; role < role_highlight_bar; ++role) config.colour_words[role] = mono_role_colour;
    config.colour_words[role_highlight_bar] = mono_bar_colour;
  }
  char found[dos_path_size];
  if (dos_find_program(config_file_name, found, sizeof found) == 0) read_config_file(found, config);

  clear_screen(prompt_colour);
  run_colour_tests();
  clear_screen(prompt_colour);
  ask_text_settings();
  ask_line_count();
  clear_screen(prompt_colour);
  ask_capacity(1, "ENTER NUMBER OF FILES PER ARC FILE TO HANDLE:", archive_minimum,
               archive_maximum, config.files_per_archive);
  ask_capacity(5, "ENTER NUMBER OF FILES PER DIRECTORY TO HANDLE:", directory_minimum,
               directory_maximum(config.files_per_archive), config.files_per_directory);

  int status = 0;
  if (save_config_file(config_file_name) != 0) {
    error_box("CANNOT WRITE TOVEL.CFG");
    status = 1;
  }
  restore_rect(0, 0, saved_last_row, last_column, screen_image);
  set_cursor(saved_row, saved_column);
  set_cursor_shape(cursor_underline);
  return status;
}
