// STAND-IN: deletes nothing.
#include "archive_window/delete_extracted.h"

void delete_extracted() {}
