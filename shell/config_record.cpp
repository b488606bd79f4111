// The configuration record's file format: explicit offsets, little-endian words.
#include "shell/config_record.h"

#include <cstring>

#include "platform/dos.h"
#include "shell/byte_order.h"

namespace {

// Byte offsets of the fields in the file.
constexpr size_t at_colours = 0;
constexpr size_t at_archiver = 18;
constexpr size_t at_extractor = 31;
constexpr size_t at_work_drive = 44;
constexpr size_t at_files_per_archive = 47;
constexpr size_t at_files_per_directory = 49;
constexpr size_t at_sort_flag = 51;
constexpr size_t at_default_spec = 54;
constexpr size_t at_editor = 135;
constexpr size_t at_screen_lines = 144;
constexpr size_t at_reserved = 146;
static_assert(at_reserved + sizeof(ConfigRecord::reserved) == config_record_size);

// A text field keeps all its bytes (those after the terminator are not significant,
// but tovelcfg's field editor may leave blanks there and they survive a round trip).
template <size_t N>
void put_text_field(uint8_t* bytes, size_t at, const char (&field)[N]) {
  std::memcpy(bytes + at, field, N);
}

template <size_t N>
void get_text_field(const uint8_t* bytes, size_t at, char (&field)[N]) {
  std::memcpy(field, bytes + at, N);
  field[N - 1] = '\0';
}

}  // namespace

const uint16_t default_colour_words[colour_role_count] = {0x1F, 0x5E, 0x0B, 0x28, 0x5E,
                                                          0x0E, 0x1F, 0x28, 0x0C};

// The default column of the record: what tovelcfg offers on a first run.
ConfigRecord config_defaults() {
  ConfigRecord record{};
  std::memcpy(record.colour_words, default_colour_words, sizeof record.colour_words);
  std::memcpy(record.archiver_name, "PKARC.EXE", sizeof "PKARC.EXE");
  std::memcpy(record.extractor_name, "PKXARC.EXE", sizeof "PKXARC.EXE");
  std::memcpy(record.work_drive_letter, "X", sizeof "X");
  record.files_per_archive = 500;
  record.files_per_directory = 500;
  std::memcpy(record.sort_flag, "Y", sizeof "Y");
  std::memcpy(record.default_file_spec, "*.ARC", sizeof "*.ARC");
  record.screen_lines = 25;
  return record;
}

// Record to file bytes.
void encode_config(const ConfigRecord& record, uint8_t bytes[config_record_size]) {
  for (int role = 0; role < colour_role_count; ++role)
    put_word(bytes + at_colours + 2 * role, record.colour_words[role]);
  put_text_field(bytes, at_archiver, record.archiver_name);
  put_text_field(bytes, at_extractor, record.extractor_name);
  put_text_field(bytes, at_work_drive, record.work_drive_letter);
  put_word(bytes + at_files_per_archive, static_cast<uint16_t>(record.files_per_archive));
  put_word(bytes + at_files_per_directory, static_cast<uint16_t>(record.files_per_directory));
  put_text_field(bytes, at_sort_flag, record.sort_flag);
  put_text_field(bytes, at_default_spec, record.default_file_spec);
  put_text_field(bytes, at_editor, record.editor_name);
  put_word(bytes + at_screen_lines, static_cast<uint16_t>(record.screen_lines));
  std::memcpy(bytes + at_reserved, record.reserved, sizeof record.reserved);
}

// File bytes to record.
void decode_config(const uint8_t bytes[config_record_size], ConfigRecord& record) {
  for (int role = 0; role < colour_role_count; ++role)
    record.colour_words[role] = get_word(bytes + at_colours + 2 * role);
  get_text_field(bytes, at_archiver, record.archiver_name);
  get_text_field(bytes, at_extractor, record.extractor_name);
  get_text_field(bytes, at_work_drive, record.work_drive_letter);
  record.files_per_archive = static_cast<int16_t>(get_word(bytes + at_files_per_archive));
  record.files_per_directory = static_cast<int16_t>(get_word(bytes + at_files_per_directory));
  get_text_field(bytes, at_sort_flag, record.sort_flag);
  get_text_field(bytes, at_default_spec, record.default_file_spec);
  get_text_field(bytes, at_editor, record.editor_name);
  record.screen_lines = static_cast<int16_t>(get_word(bytes + at_screen_lines));
  std::memcpy(record.reserved, bytes + at_reserved, sizeof record.reserved);
}

// A short read: encode what the record holds, lay the bytes read over the front, decode.
void overlay_config(ConfigRecord& record, const uint8_t* bytes, size_t count) {
  uint8_t image[config_record_size];
  encode_config(record, image);
  if (count > config_record_size) count = config_record_size;
  std::memcpy(image, bytes, count);
  decode_config(image, record);
}

int16_t read_config_file(const char* path, ConfigRecord& record, size_t* count) {
  uint16_t handle = 0;
  if (dos_open(path, DOS_OPEN_READ, &handle) != 0) return -1;
  uint8_t bytes[config_record_size];
  uint16_t got = 0;
  if (dos_read(handle, bytes, sizeof bytes, &got) != 0) got = 0;
  overlay_config(record, bytes, got);
  dos_close(handle);
  if (count != nullptr) *count = got;
  return 0;
}
