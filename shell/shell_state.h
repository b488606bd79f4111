// The shell's shared state: one record for the whole run, read and written by every
// part of tovel (start-up, main loop, archive window, commands, file list).
#pragma once

#include <cstdint>

#include "shell/config_record.h"

struct ArcEntry;
struct DirEntry;

struct ShellState {
  // ---- Settings: built in, then from the configuration file ----
  uint16_t colour_words[colour_role_count];  // text attribute of each colour role
  uint16_t mono_normal_colour;               // roles 0-7 when MONO is set
  uint16_t mono_bar_colour;                  // role 8 when MONO is set
  int16_t files_per_archive;                 // sizes entry_table
  int16_t files_per_directory;               // sizes file_table and pick_table
  int16_t screen_lines;                      // requested text lines
  ConfigRecord config;                       // the record as read from tovel.cfg

  // ---- Environment and start-up values ----
  int16_t start_drive;        // current drive at start-up, 0 = A
  char start_dir[79];         // full current directory at start-up
  int16_t work_drive;         // drive made current for viewing, running, editing
  bool mono_requested;        // MONO is in the environment
  char extract_dir[80];       // extraction destination: empty or ending in '\'
  char list_file_name[7];     // the list file's name, reserved at start-up
  char archiver_base[9];      // archiver name up to its first dot
  char extractor_base[9];     // extractor name up to its first dot
  bool newer_extractor;       // the extractor takes list files
  int16_t startup_lines;      // rows shown when the program started
  int16_t startup_row;        // cursor at start-up
  int16_t startup_column;
  int16_t startup_mode;       // BIOS video mode at start-up
  uint16_t free_memory;       // measured before the tables are allocated
  // The default specification's parts (name "*" and extension "arc" when it has none).
  char default_drive[2];
  char default_dir[67];
  char default_name[9];
  char default_ext[4];

  // ---- Screen geometry, once the line mode is settled ----
  int16_t first_list_row;
  int16_t last_list_row;
  int16_t last_screen_row;
  int16_t page_rows;
  int32_t screen_bytes;

  // ---- Screen images ----
  uint8_t* startup_screen;  // the user's screen, put back at exit
  uint8_t* window_save;     // the archive window while a command or dialog runs
  uint8_t* list_save;       // the file list window while a program runs
  uint8_t* help_save;       // the screen under the help window, which may open over a
                            // dialog that keeps its own screen in window_save

  // ---- Tables ----
  DirEntry* file_table;  // files_per_directory entries
  DirEntry* pick_table;  // files_per_directory entries
  ArcEntry* entry_table; // files_per_archive + 2 entries
  int16_t last_entry;    // index of the last entry, -1 when none
  int32_t member_count;  // members that pass the mask, those the table has no room for too

  // ---- Per archive and per command ----
  char archive_spec[80];     // argument, default or pattern
  char archive_path[80];     // the archive shown, upper case, with extension
  bool wildcard_mode;        // archives are picked from the file list
  bool rescan_directory;     // the file list reads its directory anew
  char password_text[64];
  char password_option[66];  // "g" and the password, or empty
  char extract_switch[2];    // "e", or "r" to overwrite
  char entry_mask[13];       // normalised member mask, empty for none
  char dialog_filespec[81];
  char dialog_drive[2];
  char dialog_dir[67];
  char dialog_name[9];
  char dialog_ext[4];
  int16_t command_code;      // the archive window's command
  char command_line[162];    // command lines are composed here
  int16_t run_status;        // last external run, 0 = success
  char run_name[13];         // member for the run-selected-program command
};

extern ShellState shell;

// Puts the record into its state at program entry: the built-in settings, an all-zero
// configuration record, every text empty, no tables, no entries.
void reset_shell_state();
