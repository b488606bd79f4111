// Writing "tovel.cfg". Writing never puts the old file at risk: the record goes to a
// new file first, and only a complete new file takes the old one's name.
#include "config_tool/config_tool.h"

#include "platform/dos.h"

// Writes the record under the name through the DOS replacement service: the new
// content goes to a new file beside it, which takes the name only once complete and on
// disk, so the name always holds a whole record (the old or the new one). A name that
// is read-only or a directory is refused and nothing is written.
int16_t save_config_file(const char* name) {
  uint8_t bytes[config_record_size];
  encode_config(config, bytes);
  uint16_t handle;
  if (dos_replace_open(name, &handle) != 0) return -1;
  uint16_t done = 0;
  int written = dos_write(handle, bytes, config_record_size, &done);
  if (written != 0 || done != config_record_size) {
    dos_close(handle);
    return -1;
  }
  return dos_replace_commit(handle) == 0 ? 0 : -1;
}
