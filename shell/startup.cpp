// tovel's start-up sequence and the services that go with it: find_program, the
// configuration file, the out-of-memory report and the exit handler.
#include "shell/startup.h"

#include <cstdlib>
#include <cstring>

#include "archive/archive.h"
#include "file_list/file_list.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

namespace {

constexpr const char default_archiver[] = "PKARC.EXE";
constexpr const char default_extractor[] = "PKXARC.EXE";
constexpr const char prompt_text[] = "ENTER 'EXIT' TO RETURN TO TOVEL$_$P$G";
constexpr const char viewer_file[] = "list.com";
constexpr int16_t row_bytes = 160;
constexpr int spec_limit = sizeof shell.archive_spec - 1;

// Any entry of that name in the current directory, files, hidden files and
// directories alike.
bool name_taken(const char* name) {
  DosFind find;
  return dos_find_first(name, DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY, &find) == 0;
}

// Waits for a key and ends the program; the start-up failures all end this way. What
// the screen shows is written to standard error too once the terminal is given back.
[[noreturn]] void stop_after_key(int status) {
  pc_report_at_exit();
  read_key();
  end_program(status);
}

// A start-up value that does not fit where the program keeps it: the message (with the
// limit), a key, exit status 1. Going on with a cut value would work on another file or
// directory than the one meant.
[[noreturn]] void refuse_start(const char* message, int limit) {
  tty_printf(message, limit);
  stop_after_key(1);
}

// Slashes, which the DOS services take as backslashes, become backslashes, so that the
// path helpers see every directory a host user types.
void backslash_separators(char* text) {
  for (; *text != '\0'; ++text)
    if (*text == '/') *text = '\\';
}

// Zero-filled memory for count records of size bytes, or nullptr. A negative count
// asks for more memory than there is, as it would on the PC.
void* allocate_table(int32_t count, size_t size) {
  if (count < 1) return nullptr;
  return std::calloc(static_cast<size_t>(count), size);
}

// Steps 1 to 3: defaults, the start-up drive and directory, the argument.
void take_start_values(int argc, char** argv) {
  shell.archive_spec[0] = '\0';
  shell.start_drive = dos_get_drive();
  // A host directory deeper than a DOS path reaches has no DOS name; taking the root
  // instead would list and change files somewhere else.
  char directory[dos_directory_size];
  if (dos_get_cwd(static_cast<uint8_t>(shell.start_drive), directory, sizeof directory) != 0)
    refuse_start("Current directory too deep for DOS (at most %d characters).\n",
                 static_cast<int>(dos_directory_size - 1));
  char drive_root[4] = {static_cast<char>('A' + shell.start_drive), ':', '\\', '\0'};
  copy_text(shell.start_dir, drive_root);
  append_text(shell.start_dir, directory);
  shell.work_drive = shell.start_drive;

  copy_text(shell.config.archiver_name, default_archiver);
  copy_text(shell.config.extractor_name, default_extractor);

  if (argc > 1 && !take_archive_spec(argv[1]))
    refuse_start("Archive specification too long (at most %d characters).\n", spec_limit);
}

// Step 14: the default specification's parts, with "*" and "arc" for what it lacks.
void take_default_parts() {
  shell.default_drive[0] = shell.default_dir[0] = shell.default_name[0] = shell.default_ext[0] = '\0';
  char spec[sizeof shell.config.default_file_spec];
  copy_text(spec, shell.config.default_file_spec);
  backslash_separators(spec);
  split_path(spec, shell.default_drive, shell.default_dir, shell.default_name, shell.default_ext);
  if (shell.default_name[0] == '\0') copy_text(shell.default_name, "*");
  if (shell.default_ext[0] == '\0') copy_text(shell.default_ext, "arc");
}

// Step 16: the user's screen and cursor, kept for the exit handler.
void save_startup_screen() {
  shell.startup_screen =
      static_cast<uint8_t*>(allocate_table(shell.startup_lines, row_bytes));
  if (shell.startup_screen == nullptr) out_of_memory();
  save_screen(0, 0, shell.startup_lines - 1, 79, shell.startup_screen);
  get_cursor(&shell.startup_row, &shell.startup_column);
  std::atexit(restore_at_exit);
}

// Step 17: the line count, switched on the screen when it differs from what was found.
void settle_line_mode() {
  bool mono = video_state.mono || shell.mono_requested;
  shell.screen_lines = settled_line_count(shell.screen_lines, shell.startup_lines, video_state,
                                          shell.mono_requested);
  if (mono) return;
  if (shell.screen_lines != shell.startup_lines) set_screen_lines(shell.screen_lines);
  if (video_state.ega_present || video_state.vga_present) set_blink(0);
}

// Step 18: the geometry every window works with.
void compute_geometry() {
  int16_t rows = video_state.rows;
  shell.first_list_row = 3;
  shell.last_list_row = rows - 2;
  shell.last_screen_row = rows - 1;
  shell.page_rows = shell.last_list_row - shell.first_list_row + 1;
  shell.screen_bytes = int32_t(rows) * row_bytes;
}

// Step 22: the three tables for the whole run.
void allocate_tables() {
  uint32_t free_bytes = dos_free_memory();
  shell.free_memory = free_bytes > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(free_bytes);
  shell.file_table = static_cast<DirEntry*>(allocate_table(shell.files_per_directory, sizeof(DirEntry)));
  shell.pick_table = static_cast<DirEntry*>(allocate_table(shell.files_per_directory, sizeof(DirEntry)));
  // Records of a negative capacity would be counted as more than the PC holds.
  int32_t entries = shell.files_per_archive < 0 ? -1 : int32_t(shell.files_per_archive) + 2;
  shell.entry_table = static_cast<ArcEntry*>(allocate_table(entries, sizeof(ArcEntry)));
  if (shell.file_table == nullptr || shell.pick_table == nullptr || shell.entry_table == nullptr)
    out_of_memory();
}

}  // namespace

// The DOS program search: current directory, then PATH, with the host's program files
// standing in for NAME.COM and NAME.EXE.
bool find_program(const char* name, char* out, size_t capacity) {
  return dos_find_program(name, out, capacity) == 0;
}

// Reads the record over what it holds: a short file changes only the leading bytes.
int16_t read_config(const char* path, size_t* count) {
  if (read_config_file(path, shell.config, count) != 0) return -1;
  if (shell.config.sort_flag[0] == '\0') copy_text(shell.config.sort_flag, "Y");
  if (shell.config.default_file_spec[0] == '\0') copy_text(shell.config.default_file_spec, "*.ARC");
  return 0;
}

namespace {

// The configuration file found damaged, "" when none was, and how many bytes it held.
char damaged_config[dos_path_size];
size_t damaged_config_bytes = 0;

}  // namespace

// Start-up step 12: the configuration file, when there is one, into the settings. A
// file shorter than the record (an empty one, one cut short), or one naming neither
// program (zero-filled), would leave every colour black on black and tables of no
// entries; the built-in settings are kept instead.
void load_config() {
  char path[dos_path_size];
  damaged_config[0] = '\0';
  if (!find_program(config_file_name, path, sizeof path)) return;
  ConfigRecord built_in = shell.config;
  size_t count = 0;
  int16_t read = read_config(path, &count);
  bool unnamed = shell.config.archiver_name[0] == '\0' && shell.config.extractor_name[0] == '\0';
  if (read == 0 && (count < config_record_size || unnamed)) {
    shell.config = built_in;
    copy_text(damaged_config, path);
    damaged_config_bytes = count;
    read = -1;
  }
  if (read != 0) {
    copy_text(shell.config.sort_flag, "Y");
    copy_text(shell.config.default_file_spec, "*.ARC");
    return;
  }
  std::memcpy(shell.colour_words, shell.config.colour_words, sizeof shell.colour_words);
  shell.files_per_archive = shell.config.files_per_archive;
  shell.files_per_directory = shell.config.files_per_directory;
  shell.screen_lines = shell.config.screen_lines;
  char letter = shell.config.work_drive_letter[0];
  // Only a drive letter names a work drive; anything else keeps the start-up drive.
  if (letter != 'X' && letter >= 'A' && letter <= 'Z') shell.work_drive = letter - 'A';
}

void report_damaged_config() {
  if (damaged_config[0] == '\0') return;
  if (damaged_config_bytes < config_record_size)
    tty_printf("%s is damaged: it holds %u of its %u bytes.\n", damaged_config,
               static_cast<unsigned>(damaged_config_bytes), static_cast<unsigned>(config_record_size));
  else
    tty_printf("%s is damaged: it names no archiver and no extractor.\n", damaged_config);
  tty_printf("The built-in settings are used; tovelcfg writes a new file.\n\nPress any key to continue");
  read_key();
  clear_screen(shell.colour_words[role_command_screen]);
}

// The report, on the main window's colour, and the end.
void out_of_memory() {
  clear_screen(shell.colour_words[role_main_window]);
  tty_printf("Insufficient memory for current allocation scheme.\n");
  tty_printf("Amount of memory initially available = %u\n", shell.free_memory);
  tty_printf("Files Per Arc to handle = %d Files per dir=%d\n", shell.files_per_archive,
             shell.files_per_directory);
  tty_printf("\nPress any key to continue");
  stop_after_key(1);  // a failure: never status 0
}

// std::exit runs the handlers last registered first: restore_at_exit, then the PC's own
// pc_stop, which shows the final screen and gives the terminal back (pc_exit would stop
// the PC before the user's screen is put back).
void end_program(int status) { std::exit(status); }

// Line mode, screen, cursor position and shape as the program found them.
void restore_at_exit() {
  if (video_state.rows != shell.startup_lines) set_screen_lines(shell.startup_lines);
  restore_screen(0, 0, shell.startup_lines - 1, 79, shell.startup_screen);
  set_cursor(shell.startup_row, shell.startup_column);
  bool mono = shell.mono_requested || video_state.mono;
  set_cursor_shape(mono ? cursor_mono_underline : cursor_underline);
}

namespace {

// The next name after this one in the order AA.AAA, AA.AAB, ..., the last letter
// fastest; false after ZZ.ZZZ.
bool next_list_name(char name[7]) {
  const int letters[5] = {0, 1, 3, 4, 5};
  int k = 4;
  while (k >= 0 && name[letters[k]] == 'Z') name[letters[k--]] = 'A';
  if (k < 0) return false;
  ++name[letters[k]];
  return true;
}

// From the name on (itself included or not), the first one nothing in the current
// directory goes by; the name stays when all are taken.
void reserve_list_name(const char* start, bool include_start) {
  char name[7] = "AA.AAA";
  if (std::strlen(start) == 6) copy_text(name, start);
  else include_start = true;  // nothing reserved yet: start from the first name
  bool more = include_start || next_list_name(name);
  while (more && name_taken(name)) more = next_list_name(name);
  if (more) copy_text(shell.list_file_name, name);
}

}  // namespace

void choose_list_file_name() { reserve_list_name("AA.AAA", true); }

void choose_next_list_file_name() { reserve_list_name(shell.list_file_name, false); }

// The whole text or nothing: a specification longer than archive_spec holds is refused.
bool take_archive_spec(const char* text) {
  if (std::strlen(text) >= sizeof shell.archive_spec) return false;
  copy_text(shell.archive_spec, text);
  backslash_separators(shell.archive_spec);
  return true;
}

// TOVELEX as typed, with a backslash at the end when it has none; a value that does not
// fit with that backslash is refused rather than cut.
bool take_extract_dir(const char* value) {
  shell.extract_dir[0] = '\0';
  if (value == nullptr || value[0] == '\0') return true;
  size_t length = std::strlen(value);
  bool needs_backslash = value[length - 1] != '\\' && value[length - 1] != '/';
  if (length + (needs_backslash ? 1 : 0) >= sizeof shell.extract_dir) return false;
  copy_text(shell.extract_dir, value);
  backslash_separators(shell.extract_dir);
  if (needs_backslash) append_text(shell.extract_dir, "\\");
  return true;
}

// The rules in their order: monochrome shows 25; only 25, 43 and 50 exist; more than 25
// needs an EGA or VGA, 50 a VGA; never fewer lines than were shown at start-up.
int16_t settled_line_count(int16_t requested, int16_t startup_lines, const VideoState& video,
                           bool mono_requested) {
  bool mono = video.mono || mono_requested;
  int16_t lines = requested;
  if (mono) lines = 25;
  if (lines != 25 && lines != 43 && lines != 50) lines = 25;
  if (lines > 25 && !video.ega_present && !video.vga_present) lines = 25;
  if (lines == 50 && !video.vga_present) lines = 43;
  if (!mono && startup_lines > lines) lines = startup_lines;
  return lines;
}

// The program names up to their first dot (8 characters at most), and the newer-kind
// test on the upper-cased extractor name.
void take_program_names() {
  get_field(shell.config.archiver_name, 1, shell.archiver_base, '.', 8);
  get_field(shell.config.extractor_name, 1, shell.extractor_base, '.', 8);
  char* extractor = shell.config.extractor_name;
  upper_case(extractor);
  shell.newer_extractor = std::strstr(extractor, ".EXE") != nullptr && extractor[0] == 'P';
}

// Step 21: archiver and extractor found, both with an extension, the viewer found.
// Only whether each is found matters here (each run looks for its program again), so
// the cheap check serves: it lists no PATH directory when the program is where it
// usually is.
bool check_programs() {
  const char* archiver = shell.config.archiver_name;
  const char* extractor = shell.config.extractor_name;
  if (!dos_program_exists(archiver)) {
    tty_printf("ARC Program %s not found in path.\n", archiver);
    return false;
  }
  if (!dos_program_exists(extractor)) {
    tty_printf("DEARC Program %s not found in path.\n", extractor);
    return false;
  }
  if (count_fields(archiver, '.') < 2) {
    tty_printf("ARC Program %s specified incorrectly\n", archiver);
    return false;
  }
  if (count_fields(extractor, '.') < 2) {
    tty_printf("DEARC Program %s specified incorrectly\n", extractor);
    return false;
  }
  take_program_names();
  if (!dos_program_exists(viewer_file)) {
    tty_printf("Program list not found in path.\n");
    return false;
  }
  return true;
}

// The start-up sequence, step by step.
void start_shell(int argc, char** argv) {
  take_start_values(argc, argv);                        // 1-3
  choose_list_file_name();                              // 4
  shell.mono_requested = dos_getenv("MONO") != nullptr; // 5
  const char* tovelex = dos_getenv("TOVELEX");
  shell.startup_mode = get_video_mode();                // 6
  // 7: every command interpreter started later shows how to come back.
  dos_setenv("PROMPT", prompt_text);
  if (!take_extract_dir(tovelex))                       // 8
    refuse_start("TOVELEX too long (at most %d characters with its closing backslash).\n",
                 static_cast<int>(sizeof shell.extract_dir - 1));
  video_init();                                         // 9
  if (video_state.colour && shell.startup_mode != 3) set_video_mode(3);  // 10
  if (video_state.mono && shell.startup_mode != 7) set_video_mode(7);
  shell.startup_lines = video_state.rows;               // 11
  load_config();                                        // 12
  if (shell.archive_spec[0] == '\0' &&                 // 13
      !take_archive_spec(shell.config.default_file_spec))
    refuse_start("Default file specification too long (at most %d characters).\n", spec_limit);
  take_default_parts();                                 // 14
  if (shell.mono_requested) {                           // 15
    for (int role = 0; role < role_highlight_bar; ++role) shell.colour_words[role] = shell.mono_normal_colour;
    shell.colour_words[role_highlight_bar] = shell.mono_bar_colour;
  }
  save_startup_screen();                                // 16
  settle_line_mode();                                   // 17
  compute_geometry();                                   // 18
  shell.window_save = static_cast<uint8_t*>(allocate_table(shell.screen_bytes, 1));  // 19
  shell.list_save = static_cast<uint8_t*>(allocate_table(shell.screen_bytes, 1));
  shell.help_save = static_cast<uint8_t*>(allocate_table(shell.screen_bytes, 1));
  if (shell.window_save == nullptr || shell.list_save == nullptr || shell.help_save == nullptr)
    out_of_memory();
  clear_screen(shell.colour_words[role_command_screen]);  // 20
  report_damaged_config();
  if (!check_programs()) stop_after_key(1);             // 21: a failure, not status 0
  allocate_tables();                                    // 22
}
