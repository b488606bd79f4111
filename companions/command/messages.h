// The interpreter's messages, as a DOS user knows them.
#pragma once

namespace msg {
constexpr const char* bad_command = "Bad command or file name";
constexpr const char* file_not_found = "File not found";
constexpr const char* invalid_directory = "Invalid directory";
// redirect also uses this for any failure to open a file other than "not found".
constexpr const char* access_denied = "Access denied";
constexpr const char* duplicate_or_not_found = "Duplicate file name or file not found";
constexpr const char* invalid_drive = "Invalid drive specification";
constexpr const char* syntax_error = "Syntax error";
constexpr const char* required_parameter = "Required parameter missing";
constexpr const char* too_many_parameters = "Too many parameters";
constexpr const char* invalid_switch = "Invalid switch";
constexpr const char* cannot_make_directory = "Unable to create directory";
// The inner line break makes this two lines; the last one is added by say_error.
constexpr const char* cannot_remove_directory = "Invalid path, not directory,\nor directory not empty";
constexpr const char* current_directory = "Attempt to remove current directory";
constexpr const char* copied_onto_itself = "File cannot be copied onto itself";
constexpr const char* nested_too_deeply = "Batch files nested too deeply";
constexpr const char* label_not_found = "Label not found";
constexpr const char* for_nested = "FOR cannot be nested";
// Written with say_inline, so the cursor waits on the same line until a key comes.
constexpr const char* press_a_key = "Press any key to continue . . .";
constexpr const char* all_files_deleted = "All files in directory will be deleted!";
constexpr const char* are_you_sure = "Are you sure (Y/N)?";
// Shown for an empty PATH as well as an unset one.
constexpr const char* no_path = "No Path";
// A printf format: %c takes the drive letter. The finished text has 31 characters and must fit
// command_vol's 64-byte buffer.
constexpr const char* no_label = " Volume in drive %c has no label";
constexpr const char* no_date_change = "The date of this system cannot be changed here";
constexpr const char* no_time_change = "The time of this system cannot be changed here";
// The arguments must keep this order and type: a size_t limit for %zu, then the program's name for
// %s. A long name is cut at run_program's 160-byte buffer.
constexpr const char* too_long = "Command line too long (more than %zu characters after %s)";
// %s takes the file name found by dos_image_name, with its extension when one was found.
constexpr const char* dos_program = "%s is a DOS program; this system cannot run it";
}  // namespace msg
