// Reading and writing "tovel.cfg". Writing never puts the old file at risk: the record
// goes to a new file first, and only a complete new file takes the old one's name.
#include "config_tool/config_tool.h"

#include "platform/dos.h"

namespace {

// The new file while it is written, and the old file while the new one takes its
// name; both in the current directory.
constexpr const char new_file_name[] = "TOVELCFG.$$$";
constexpr const char old_file_name[] = "TOVELCFG.OLD";

// Writes the record's 185 bytes to a new file of the name; 0 when all of them are
// on disk, else -1 (a partial file is removed).
int16_t write_new_file(const char* name) {
  uint8_t bytes[config_record_size];
  encode_config(config, bytes);
  uint16_t handle;
  if (dos_create(name, 0, &handle) != 0) return -1;
  uint16_t done = 0;
  int written = dos_write(handle, bytes, config_record_size, &done);
  int closed = dos_close(handle);
  if (written != 0 || done != config_record_size || closed != 0) {
    dos_delete(name);
    return -1;
  }
  return 0;
}

}  // namespace

// Writes the record under the name: a new file, then the old file (if any) moved
// aside, the new one renamed into place, the old one removed. When any step fails the
// old file keeps its name and its content.
int16_t save_config_file(const char* name) {
  uint8_t attribute = 0;
  bool old_exists = dos_get_attributes(name, &attribute) == 0;
  if (old_exists && (attribute & (DOS_ATTR_READ_ONLY | DOS_ATTR_DIRECTORY)) != 0) return -1;
  if (write_new_file(new_file_name) != 0) return -1;
  if (old_exists) {
    dos_delete(old_file_name);  // left over from an earlier run that was cut short
    if (dos_rename(name, old_file_name) != 0) {
      dos_delete(new_file_name);
      return -1;
    }
  }
  if (dos_rename(new_file_name, name) != 0) {
    if (old_exists) dos_rename(old_file_name, name);
    dos_delete(new_file_name);
    return -1;
  }
  if (old_exists) dos_delete(old_file_name);
  return 0;
}
