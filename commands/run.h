// Running outside programs: directly, or through the command interpreter for the lines
// that end in a pipe.
#pragma once

#include <cstdint>
#include <initializer_list>

// The longest argument text a directly started program gets, and the longest line the
// interpreter runs ("/C " and the line make the 126-character DOS command tail).
constexpr int16_t max_program_tail = 126;
constexpr int16_t max_interpreter_line = 123;

// Starts the program (found in the current directory, then along PATH, .COM before
// .EXE) with the argument text as its whole command tail and waits: its exit status,
// or -1 when it cannot be started (also when the text is longer than max_program_tail).
int16_t run_program(const char* name, const char* arguments);
// The name the last run_program was given.
const char* last_program_name();
// After a program could not be started for the DOS error given (dos_exec_error, or
// what the program search answered): when it is a DOS program image, which this
// system cannot run, says so on the console ("GAME.EXE is a DOS program; this system
// cannot run it"), naming it as given; nothing otherwise.
void tell_start_failure(const char* name, int error);
// Runs the line through the interpreter COMSPEC names, as its /C command, and waits:
// 0 once it ran, -1 when COMSPEC is not set, the interpreter cannot be started or the
// line is longer than max_interpreter_line.
int16_t run_command(const char* line);

// What the user is told when a command does not fit the line it must go into.
constexpr char command_too_long_message[] = "Command line too long";

// Composes a directly started program's argument text into shell.command_line. True
// when it fits there and in the command tail; otherwise the error box says so and the
// caller runs nothing.
bool compose_command_tail(std::initializer_list<const char*> pieces);
