// Exclusive creation of the list file.
#include "shell/list_file.h"

#include "platform/dos.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

namespace {
// Names tried before giving up when others keep appearing under our feet.
constexpr int attempts = 8;
}  // namespace

// DOS "create new file" refuses an existing name; the fresh, empty file is then opened
// as a stream for the writers.
FILE* open_list_file(int* error) {
  *error = DOS_FILE_EXISTS;
  for (int k = 0; k < attempts; ++k) {
    uint16_t handle = 0;
    *error = dos_create_new(shell.list_file_name, 0, &handle);
    if (*error == DOS_FILE_EXISTS) {
      choose_next_list_file_name();
      continue;
    }
    if (*error != 0) return nullptr;
    dos_close(handle);
    FILE* list = dos_fopen(shell.list_file_name, "r+b", error);
    if (list == nullptr) dos_delete(shell.list_file_name);
    return list;
  }
  return nullptr;
}
