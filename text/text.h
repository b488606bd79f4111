// Text and path helpers: bounded copies, file specifications in four parts, delimited
// fields, the highlight attribute and the one-letter choice prompt.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Bounded copy and append ----
// The one copy and append the code base uses for fixed-capacity texts. Each writes at
// most capacity bytes, cuts what does not fit and always terminates (nothing is written
// when capacity is 0). They return the length of the text now in dst.

// Copies src (nullptr counts as empty) into dst.
size_t copy_text(char* dst, size_t capacity, const char* src);
// Copies at most n characters of src into dst.
size_t copy_text_n(char* dst, size_t capacity, const char* src, size_t n);
// Appends src to the text already in dst.
size_t append_text(char* dst, size_t capacity, const char* src);
// Copies src whole when it has at most width characters; a longer one as "..." and
// its last width - 3 characters, so that the end of a path (the file's name) stays
// in view where only width columns are free. width is at least 4.
size_t copy_text_end(char* dst, size_t capacity, const char* src, size_t width);

// The same on a char array: the capacity is the array's size.
template <size_t N>
size_t copy_text(char (&dst)[N], const char* src)
{
    return copy_text(dst, N, src);
}
template <size_t N>
size_t copy_text_n(char (&dst)[N], const char* src, size_t n)
{
    return copy_text_n(dst, N, src, n);
}
template <size_t N>
size_t append_text(char (&dst)[N], const char* src)
{
    return append_text(dst, N, src);
}
template <size_t N>
size_t copy_text_end(char (&dst)[N], const char* src, size_t width)
{
    return copy_text_end(dst, N, src, width);
}

// Upper-cases the letters a to z of a text in place; other bytes stay as they are.
void upper_case(char* text);

// ---- File specifications ----
// Buffer sizes of the four parts (NUL included) and of a joined specification.
constexpr size_t path_drive_size = 2;      // the letter alone, no colon
constexpr size_t path_directory_size = 67; // 66 characters, trailing backslash kept
constexpr size_t path_name_size = 9;       // 8 characters, wildcards allowed
constexpr size_t path_extension_size = 4;  // 3 characters, no dot
constexpr size_t path_spec_size = 80;      // split_path works on at most 79 characters
constexpr size_t path_join_size = 81;      // what join_path writes at most

// Splits a specification into drive, directory, name and extension, upper-cased, into
// buffers of the sizes above (each part cut to its capacity). The extension is taken
// from the last component only: dots left of the last backslash stay in the directory
// (C:\A.B\*.ARC gives \A.B\, *, ARC). A specification longer than 79 characters is cut
// to its first 79. Returns 1 for an empty specification (outputs untouched), else 0.
int16_t split_path(const char* spec, char* drive, char* directory, char* name, char* extension);
// Joins the four parts into out (path_join_size bytes, cut to fit): drive and ":" when
// there is a drive, the directory, the name, "." and the extension when there is one.
// No case change. Always returns 0.
int16_t join_path(char* out, const char* drive, const char* directory, const char* name,
                  const char* extension);

// A directory ("D:\\DIR\\", "DIR\\", with or without drive and closing backslash) put in
// the form DOS shows it in (drive, absolute directory of 8.3 names and aliases,
// closing backslash) when one of its components is no 8.3 name (a long host name
// typed in full, a blank in it), so that a command line can carry it. Left as it is
// when every component is an 8.3 name, the directory does not exist, or its DOS form
// does not fit capacity.
void short_directory(char* path, size_t capacity);
// The same for a drive and directory as split_path gives them.
void short_directory(char* drive, char* directory);
// The same for a path that names an existing directory or file: a long file name typed
// in full becomes the file's DOS path (its alias), so that 8.3 parts can hold it.
void short_path(char* path, size_t capacity);

// Text typed into a field (a file specification, a directory, an archive name) put into
// the DOS form the programs' own completion rules take, in place. Besides DOS text it
// takes what a host user types: "/" as the separator, "." and ".." components, a path
// from the host's root (a leading "/"), long host names in full (their aliases then).
// An existing directory typed the host's way, and a closing "." or "..", get their
// closing backslash. The name or pattern the text ends in is never changed into
// another: one that 8.3 parts cannot hold as it stands (too long, a second dot, a
// character DOS forbids) is refused, as is a path longer than DOS takes, or, with
// in_parts set (the text is split into four parts afterwards), a directory longer than
// the directory part holds. Returns nullptr, or why the text is refused (for the error
// box; the text is then unchanged).
const char* typed_dos_form(char* text, size_t capacity, bool in_parts);

// ---- Delimited fields ----
// Number of fields of a list such as "EXE,COM" (0 for an empty text; a trailing
// delimiter opens no field).
int16_t count_fields(const char* text, char delimiter);
// Copies field n (from 1) into out, at most maximum characters; out must hold
// maximum + 1 bytes and always ends terminated. Returns out, or nullptr when nothing
// was copied (empty field, n out of range, maximum of 0 or less).
char* get_field(const char* text, int16_t n, char* out, char delimiter, int16_t maximum);

// ---- Attributes and keys ----
// The highlight attribute of a window attribute: foreground and background colours
// swapped, bright (bit 3) and blink (bit 7) kept. 0x1F gives 0x79.
void invert_attr(int16_t attribute, int16_t* out);
// Waits until a key whose character (upper-cased) is in choices is pressed and stores
// it, upper-cased, in *out. Other keys, Esc and function keys included, are ignored.
// choices is not written (it may be a literal) and is compared without regard to case.
void wait_choice(char* out, const char* choices);
// Waits for one BIOS keystroke: its character code (0 for function and cursor keys)
// and its scan code.
void read_key_codes(char* character, uint8_t* scan_code);
