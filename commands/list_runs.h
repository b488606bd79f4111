// Commands that hand the archiver or the extractor a list file, and the one reaction
// to a failed run.
#pragma once

#include <cstdint>

// Writes the names tagged in pick_table (after an "@" line with the dialog's drive and
// directory) to the list file and runs the archiver with "-" and the letter (a, f, m or
// u) on the archive. 1 when the list file cannot be made or written (told on the
// command screen, as a failed run is), else shell.run_status. A name that is no plain
// file name never goes into the list (the error box tells the first one left out).
int16_t run_archiver_list(char letter, const char* archive_name);
// Writes the tagged members to the list file and runs the extractor on them; failures
// and names left out are told as for run_archiver_list.
void run_extract_tagged();
// The reverse-video line "[ERROR FROM PKARC PRESS ANY KEY TO CONTINUE]" below the
// program's output, then one key.
void report_run_error();
// Clears the screen in the command-screen colour and runs the program with the text in
// shell.command_line; the status goes to shell.run_status and a failure is reported.
void run_on_command_screen(const char* program);
