// STAND-IN: the dialog is cancelled at once.
#include "archive_window/file_list_dialog.h"

int16_t file_list_dialog(char) { return 27; }
