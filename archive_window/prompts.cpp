// STAND-IN: every prompt is cancelled.
#include "archive_window/prompts.h"

bool switch_prompt() { return false; }
bool mask_prompt() { return false; }
bool password_prompt() { return false; }
bool yes_no_prompt(const char*) { return true; }
int16_t first_letter_prompt() { return -1; }
void create_archive_dialog() {}
bool file_list_pick(char) { return false; }
