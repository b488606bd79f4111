// tovel's start-up: defaults, the argument, the environment, the configuration file,
// the line mode, the screen save for the exit handler, the checks of the outside
// programs and the tables, in that order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/video.h"

// Runs the whole start-up into shell; a failure prints its message, waits for a key
// and ends the program. On return the main loop may start.
void start_shell(int argc, char** argv);

// Looks for the file in the current directory, then in each directory of PATH, and
// writes the full DOS path of the first match into out. A name ending in .COM or .EXE
// also matches the host's program file of the same base name without extension, as the
// DOS program start finds it. False when there is no match (out is then unspecified).
bool find_program(const char* name, char* out, size_t capacity);

// Reads up to 185 bytes of the file over shell.config, then gives an empty sort flag
// "Y" and an empty default specification "*.ARC"; *count (when given) is the number of
// bytes read. 0, or -1 when it cannot be opened.
int16_t read_config(const char* path, size_t* count = nullptr);

// Finds tovel.cfg, reads it and takes its colours, capacities, line count and work
// drive into the settings. A damaged file (shorter than its record, as an empty or cut
// file is, or naming neither program, as a zero-filled one does) is not taken: the
// built-in settings stay, as when the file cannot be opened, and
// report_damaged_config says so.
void load_config();
// Tells, on the cleared command screen, that tovel.cfg was damaged and the built-in
// settings are used, and waits for a key; nothing when the file was taken.
void report_damaged_config();

// Reports a failed allocation, waits for a key and ends the program with status 0.
[[noreturn]] void out_of_memory();

// Ends the program with the status. The exit handler runs first, then the PC gives the
// terminal back, so the user's screen is what the PC shows last.
[[noreturn]] void end_program(int status);

// The exit handler: the start-up line mode, screen and cursor back as they were.
void restore_at_exit();

// The steps of the start-up that decide something, on their own for testing.

// The first name AA.AAA, AA.AAB, ... not present in the current directory, into
// shell.list_file_name (the file is not created).
void choose_list_file_name();
// The same from the name after shell.list_file_name on: that name proved taken.
void choose_next_list_file_name();
// A specification (the argument, or the configured default) into shell.archive_spec,
// slashes taken as backslashes. False, with archive_spec unchanged, when it does not
// fit: a cut name would name another file.
bool take_archive_spec(const char* text);
// The TOVELEX value (nullptr when unset) into shell.extract_dir, slashes taken as
// backslashes, with a trailing backslash when it is not empty. False, with extract_dir
// empty, when the value and its backslash do not fit.
bool take_extract_dir(const char* value);
// The line count the screen gets: the requested one checked against the adapter, and
// never fewer than the start-up lines (except on monochrome screens).
int16_t settled_line_count(int16_t requested, int16_t startup_lines, const VideoState& video,
                           bool mono_requested);
// archiver_base, extractor_base and newer_extractor from the configured names; the
// extractor name is upper-cased after its base was taken.
void take_program_names();
// The outside-program checks in their order: prints the first failure's message
// through the teletype and returns false, or returns true.
bool check_programs();
