// Command dispatch: each command code of the archive window becomes a run of the
// archiver, the extractor, the viewer pipe or the editor, and a way for the main loop
// to go on. Every command line is composed into shell.command_line; a line that does
// not fit there, or in the DOS command tail of the run it is meant for, is not run and
// the error box says so.
#include "commands/dispatch.h"

#include <cstring>

#include "archive/archive.h"
#include "archive_window/prompts.h"
#include "archive_window/run_selected.h"
#include "commands/compose.h"
#include "commands/list_runs.h"
#include "commands/run.h"
#include "file_list/line_mode.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "shell/shell_state.h"
#include "text/text.h"

namespace {

constexpr char needs_newer_extractor[] = "Must have pkxarc 3.6";
constexpr int16_t code_switch_archive = 316;  // F2
constexpr int16_t code_edit_member = 322;     // F8

// The selected entry's name; "" for an index outside the table, which no command puts
// into a command line.
const char* entry_name(int16_t entry) {
  if (entry < 0 || entry > shell.last_entry) return "";
  return shell.entry_table[entry].name;
}

// A member name that can stand as one word of a command line; for any other the error
// box says why it is refused, and the command runs nothing.
bool usable_name(const char* name) {
  const char* refusal = name_refusal(name, true);
  if (refusal == nullptr) return true;
  error_box(refusal);
  return false;
}

// Composes a piped line for the interpreter in its two steps (program and switch, then
// the operands and the pipe). False, after the error box, when it does not fit.
bool compose_pipe(std::initializer_list<const char*> program, std::initializer_list<const char*> operands) {
  if (str_join(shell.command_line, program) && str_append(shell.command_line, operands) &&
      std::strlen(shell.command_line) <= static_cast<size_t>(max_interpreter_line))
    return true;
  error_box(command_too_long_message);
  return false;
}

// The plain screen external programs run on.
void clear_command_screen() { clear_screen(shell.colour_words[role_command_screen]); }

// A run of the archiver or extractor on an already composed text: next once it ran,
// back to the window when the text did not fit and nothing ran.
Continuation run_if_composed(bool composed, const char* program, Continuation next) {
  if (!composed) return back_to_window;
  run_on_command_screen(program);
  return next;
}

// Asks the delete question; true when the user answered Y.
bool confirm_delete(std::initializer_list<const char*> question_pieces) {
  char question[sizeof shell.dialog_filespec + 32];
  str_join(question, question_pieces);
  return !yes_no_prompt(question);
}

// A, M, F and U: the archiver on the file-list dialog's specification.
Continuation add_files(const char* switch_text) {
  bool composed = compose_command_tail(
      {switch_text, shell.password_option, " ", shell.archive_path, " ", shell.dialog_filespec});
  return run_if_composed(composed, shell.archiver_base, read_again);
}

// D: deletes the selected member after confirmation (never with the password).
Continuation delete_member(const char* name) {
  if (!usable_name(name)) return back_to_window;
  if (!compose_command_tail({"-d ", shell.archive_path, " ", name})) return back_to_window;
  if (!confirm_delete({"Delete ", name, " From Archive? Y or N"})) return back_to_window;
  run_on_command_screen(shell.archiver_base);
  return read_again;
}

// Ctrl-D: deletes the members of the dialog's specification after confirmation.
Continuation delete_files() {
  if (!compose_command_tail(
          {"-d", shell.password_option, " ", shell.archive_path, " ", shell.dialog_filespec}))
    return back_to_window;
  if (!confirm_delete({"Delete ", shell.dialog_filespec, " Y or N"})) return back_to_window;
  run_on_command_screen(shell.archiver_base);
  return read_again;
}

// T: the extractor's test report stays on the screen until a key; its status is not
// looked at.
Continuation test_archive() {
  if (!compose_command_tail({"-t", shell.password_option, " ", shell.archive_path})) return back_to_window;
  clear_command_screen();
  run_program(shell.extractor_base, shell.command_line);
  con_printf("Press any key to continue\n");
  read_key();
  return back_to_window;
}

// V: the member through the extractor's console output into the viewer, with the work
// drive current for the run.
Continuation view_member(const char* name) {
  if (!usable_name(name)) return back_to_window;
  if (!compose_pipe({shell.extractor_base, " -c", shell.password_option, " "},
                    {shell.archive_path, " ", name, " | list /s"}))
    return back_to_window;
  clear_command_screen();
  dos_set_drive(static_cast<uint8_t>(shell.work_drive));
  shell.run_status = run_command(shell.command_line);
  dos_set_drive(static_cast<uint8_t>(shell.start_drive));
  return back_to_window;
}

// ALT-I: the archiver's listing with comments into the viewer.
Continuation show_comments() {
  if (!compose_pipe({shell.archiver_base, " -vc", shell.password_option, " "},
                    {shell.archive_path, " ", " | list /s"}))
    return back_to_window;
  clear_command_screen();
  shell.run_status = run_command(shell.command_line);
  return back_to_window;
}

// The editor's status is not looked at, but one that never started leaves the member
// unedited, which the user would not otherwise learn.
void tell_editor_not_started(const char* editor, int error) {
  if (error == DOS_INVALID_FORMAT) {
    tell_start_failure(editor, error);
    return;
  }
  const char* why = error == DOS_FILE_NOT_FOUND || error == DOS_PATH_NOT_FOUND ? ": not found along PATH"
                    : error == DOS_ACCESS_DENIED                              ? ": the host may not execute it"
                                                                              : "";
  con_printf("Cannot start the editor %s%s\n", editor, why);
}

// F8: the member is extracted into the work drive's current directory, edited there
// and moved back into the archive. A failed extraction stops the sequence: running
// the editor and moving its file back would put something other than the member into
// the archive in its place.
Continuation edit_member(const char* name) {
  const char* editor = shell.config.editor_name;
  if (editor[0] == '\0' || !usable_name(name)) return back_to_window;
  // The move back differs from the extraction only in its switch letter, so this one
  // check answers for both.
  if (!compose_command_tail({"-m", shell.password_option, " ", shell.archive_path, " ", name}))
    return back_to_window;
  clear_command_screen();
  str_join(shell.command_line, {"-e", shell.password_option, " ", shell.archive_path, " ", name});
  set_cursor_shape(shell.mono_requested || video_state.mono ? cursor_mono_underline : cursor_underline);
  dos_set_drive(static_cast<uint8_t>(shell.work_drive));
  shell.run_status = run_program(shell.extractor_base, shell.command_line);
  int editor_error = 0;
  if (shell.run_status == 0) {
    if (run_program(editor, name) == -1) editor_error = dos_exec_error();
    str_join(shell.command_line, {"-m", shell.password_option, " ", shell.archive_path, " ", name});
    shell.run_status = run_program(shell.archiver_base, shell.command_line);
  }
  dos_set_drive(static_cast<uint8_t>(shell.start_drive));
  if (editor_error != 0) tell_editor_not_started(editor, editor_error);
  if (shell.run_status != 0 || editor_error != 0) report_run_error();
  if (screen_rows() != video_state.rows) reapply_line_mode();
  hide_cursor();
  return read_again;
}

// R: the member goes to the run-selected-program command on a cleared screen.
Continuation run_member(const char* name) {
  clear_command_screen();
  copy_text(shell.run_name, name);
  run_selected();
  return back_to_window;
}

// The list-file commands and the create command need an extractor of the newer kind;
// without one the error box says so. True when it is there.
bool have_newer_extractor() {
  if (shell.newer_extractor) return true;
  error_box(needs_newer_extractor);
  return false;
}

}  // namespace

// Carries out the command code for the selected entry, as the archive window left it
// in the shell's state, and tells the main loop how to go on.
Continuation dispatch_command(int16_t entry) {
  const char* name = entry_name(entry);
  const char* password = shell.password_option;
  const char* archive = shell.archive_path;
  const char* archiver = shell.archiver_base;
  const char* extractor = shell.extractor_base;
  switch (shell.command_code) {
    case 'A':
      return add_files("-a");
    case 'M':
      return add_files("-m");
    case 'F':
      return add_files("-f");
    case 'U':
      return add_files("-u");
    case 'D':
      return delete_member(name);
    case 'd':
      return delete_files();
    case 'x':
      return run_if_composed(compose_command_tail({"-x", password, " ", archive}), archiver, read_again);
    case 'c':
      return run_if_composed(compose_command_tail({"-c", password, " ", archive}), archiver, read_again);
    case 'E':
      if (!usable_name(name)) return back_to_window;
      return run_if_composed(compose_command_tail({"-", shell.extract_switch, password, " ", archive, " ",
                                                   shell.extract_dir, " ", name}),
                             extractor, back_to_window);
    case 'Z':
      return run_if_composed(compose_command_tail({"-", shell.extract_switch, password, " ", archive, " ",
                                                   shell.extract_dir, " *.*"}),
                             extractor, back_to_window);
    case 'e':
      return run_if_composed(compose_command_tail({"-e", password, " ", archive, " ", shell.extract_dir, " ",
                                                   shell.dialog_filespec}),
                             extractor, read_again);
    case 'P':
      if (!usable_name(name)) return back_to_window;
      return run_if_composed(compose_command_tail({"-p", password, " ", archive, " ", name}), extractor,
                             back_to_window);
    case 'T':
      return test_archive();
    case 'V':
      return view_member(name);
    case 'I':
      return show_comments();
    case 'R':
      return run_member(name);
    case 'C':
      if (have_newer_extractor()) create_archive_dialog();
      return back_to_window;
    case 'a':
    case 'f':
    case 'm':
    case 'u':
      if (!have_newer_extractor()) return back_to_window;
      run_archiver_list(static_cast<char>(shell.command_code), archive);
      return read_again;
    case 't':
      if (have_newer_extractor()) run_extract_tagged();
      return back_to_window;
    case 'N':
      if (!shell.wildcard_mode) copy_text(shell.archive_spec, "*.arc");
      return select_again;
    case 'z':
      return mask_prompt() ? read_again : back_to_window;
    case code_switch_archive:
      if (!switch_prompt()) return back_to_window;
      shell.rescan_directory = true;
      return select_again;
    case code_edit_member:
      return edit_member(name);
    default:
      return back_to_window;
  }
}
