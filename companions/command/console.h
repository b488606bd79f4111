// The console: keys and lines typed at the prompt, read from standard input.
//
// command runs on the PC's console as a plain program: the PC screen's pseudo-terminal
// when a program on the PC starts it, or the user's terminal from a host shell. Keys
// reach it as a terminal sends them, so the editor below decodes those sequences
// itself; it gives the editing keys DOS gave (Backspace, Esc, F1 and F3 copying from
// the last line, Right as F1, Left as Backspace) and a history on Up and Down. A host
// line-editing library would bring its own keys and redraws, not these, so it is kept
// small and here. Characters typed in UTF-8 become their code page 437 bytes (one
// without a glyph there is not taken), as DOS names hold them. When standard input is no terminal (a file, a pipe), lines are read
// as they are, and shown after the prompt as if typed.
#pragma once

#include <cstdio>
#include <string>

// Reads one command line after the prompt shown (a line from a file or a pipe is
// shown when the prompt was). false at the end of the input.
bool read_command_line(std::string* line, bool prompted);
// Reads a line that is an answer (no history, no template). false at the end of input.
bool read_answer(std::string* line);
// Waits for one key (PAUSE). false at the end of the input.
bool wait_for_key();
// The console's rows (25 when it is no terminal).
int console_rows();
// Clears the console (a terminal only).
void clear_console();
// Writes text to a console stream: the console's characters are code page 437, so on
// a terminal bytes from 80h up go as their glyphs in UTF-8; into a file or a pipe as
// they are.
void console_write(const std::string& text, FILE* stream);
