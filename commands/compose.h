// Composing command lines: the two text builders every command line of the shell is
// made with, and the rule for member names that go into one.
#pragma once

#include <cstddef>
#include <initializer_list>

// Copies the pieces one after another into dst from its beginning and terminates it.
// True when they all fit in capacity; false when they do not, and dst then holds what
// fit. With no pieces dst is left unchanged.
bool str_join(char* dst, size_t capacity, std::initializer_list<const char*> pieces);
// The same from the current end of dst.
bool str_append(char* dst, size_t capacity, std::initializer_list<const char*> pieces);

template <size_t N>
bool str_join(char (&dst)[N], std::initializer_list<const char*> pieces)
{
    return str_join(dst, N, pieces);
}
template <size_t N>
bool str_append(char (&dst)[N], std::initializer_list<const char*> pieces)
{
    return str_append(dst, N, pieces);
}

// A member name that forms a file name on its own: not empty, no drive or directory
// part (':', '\\' or '/'), no wildcard ('*', '?': as a pattern it would stand for
// other members) and no control byte (0x00-0x1F, 0x7F: a line feed would end a line of
// a list file inside it).
bool is_plain_file_name(const char* name);
// A plain file name that is also one word of a command line: no blank and nothing the
// command interpreter takes as a pipe or redirection ('|', '<', '>').
bool is_command_safe_name(const char* name);
// Why a name fails is_plain_file_name, or is_command_safe_name when one_word is set: a
// short text for the error box; nullptr when it passes.
const char* name_refusal(const char* name, bool one_word);
