// The configuration record: the 185 bytes of "tovel.cfg", shared by tovel (which reads
// it at start-up) and tovelcfg (which writes it). The in-memory record keeps the file's
// field widths; encode_config and decode_config move it to and from the file's bytes,
// field by field, 16-bit values little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t config_record_size = 185;
constexpr int colour_role_count = 9;
// The file both programs look for (current directory first, then PATH).
constexpr const char config_file_name[] = "tovel.cfg";

// Colour roles: the index of each colour word.
enum ColourRole : int {
  role_main_window = 0,
  role_main_header = 1,
  role_command_screen = 2,
  role_status_window = 3,
  role_help_window = 4,
  role_input_field = 5,
  role_file_list_1 = 6,
  role_file_list_2 = 7,
  role_highlight_bar = 8,
};

// The record, field by field in file order (file offsets in the comments).
struct ConfigRecord {
  uint16_t colour_words[colour_role_count];  // 0: text attributes by colour role
  char archiver_name[13];                    // 18: archiver program, up to 12 characters
  char extractor_name[13];                   // 31: extractor program, up to 12 characters
  char work_drive_letter[3];                 // 44: "X" = the drive current at start-up
  int16_t files_per_archive;                 // 47: capacity of the entry table
  int16_t files_per_directory;               // 49: capacity of each directory table
  char sort_flag[3];                         // 51: "Y" sorts the file list
  char default_file_spec[81];                // 54: used when no argument is given
  char editor_name[9];                       // 135: editor program, empty disables edit
  int16_t screen_lines;                      // 144: requested text lines, 25, 43 or 50
  uint8_t reserved[39];                      // 146: not read
};

// The colour words a fresh configuration holds (also the shell's built-in colours).
extern const uint16_t default_colour_words[colour_role_count];

// The record as tovelcfg starts it when no file exists: every field at its default.
ConfigRecord config_defaults();

// Writes the record into the 185 bytes of the file format.
void encode_config(const ConfigRecord& record, uint8_t bytes[config_record_size]);

// Reads the record from the 185 bytes of the file format. Each text field is cut at
// its last byte, so a field without its terminator still ends within its width.
void decode_config(const uint8_t bytes[config_record_size], ConfigRecord& record);

// Lays the first count bytes of a file (count at most 185) over the record, as a short
// file does: the fields, or parts of fields, it does not reach keep their values.
void overlay_config(ConfigRecord& record, const uint8_t* bytes, size_t count);

// Lays the first 185 bytes of the file at a DOS path over the record (a short file
// changes only the fields it reaches); *count (when given) is the number of bytes read.
// 0, or -1 when the file cannot be opened.
int16_t read_config_file(const char* path, ConfigRecord& record, size_t* count = nullptr);
