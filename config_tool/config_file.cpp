// Reading and writing "tovel.cfg". Writing never puts the old file at risk: the record
// goes to a new file first, and only a complete new file takes the old one's name.
#include "config_tool/config_tool.h"

#include "platform/dos.h"
#include "text/text.h"

namespace {

// The new file while it is written, and the old file while the new one takes its
// name; both in the current directory. When a name is taken by a file of the user's,
// the next one (last letter 1 to 9) is used, so no file of theirs is touched.
constexpr const char new_file_name[] = "TOVELCFG.$$$";
constexpr const char old_file_name[] = "TOVELCFG.OLD";
constexpr const char last_letters[] = "123456789";

// Writes the record's 185 bytes to a new file under the first free name of the
// series, which it leaves in name; 0 when all of them are on disk, else -1 (a partial
// file is removed).
int16_t write_new_file(char (&name)[13]) {
  uint8_t bytes[config_record_size];
  encode_config(config, bytes);
  uint16_t handle;
  copy_text(name, new_file_name);
  int created = dos_create_new(name, 0, &handle);
  for (const char* last = last_letters; created == DOS_FILE_EXISTS && *last != '\0'; ++last) {
    name[11] = *last;
    created = dos_create_new(name, 0, &handle);
  }
  if (created != 0) return -1;
  uint16_t done = 0;
  int written = dos_write(handle, bytes, config_record_size, &done);
  int closed = dos_close(handle);
  if (written != 0 || done != config_record_size || closed != 0) {
    dos_delete(name);
    return -1;
  }
  return 0;
}

// Moves the file aside under the first free name of the old-file series, left in
// aside; 0 when done.
int16_t move_aside(const char* name, char (&aside)[13]) {
  copy_text(aside, old_file_name);
  uint8_t attribute = 0;
  for (const char* last = last_letters; dos_get_attributes(aside, &attribute) == 0; ++last) {
    if (*last == '\0') return -1;
    aside[11] = *last;
  }
  return dos_rename(name, aside) == 0 ? 0 : -1;
}

}  // namespace

// Writes the record under the name: a new file, then the old file (if any) moved
// aside, the new one renamed into place, the old one removed. When any step fails the
// old file keeps its name and its content.
int16_t save_config_file(const char* name) {
  uint8_t attribute = 0;
  bool old_exists = dos_get_attributes(name, &attribute) == 0;
  if (old_exists && (attribute & (DOS_ATTR_READ_ONLY | DOS_ATTR_DIRECTORY)) != 0) return -1;
  char new_name[13], aside[13];
  if (write_new_file(new_name) != 0) return -1;
  if (old_exists && move_aside(name, aside) != 0) {
    dos_delete(new_name);
    return -1;
  }
  if (dos_rename(new_name, name) != 0) {
    if (old_exists) dos_rename(aside, name);
    dos_delete(new_name);
    return -1;
  }
  if (old_exists) dos_delete(aside);
  return 0;
}
