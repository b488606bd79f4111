// The system's version and the host command line's --help and --version, shared by
// tovel, tovelcfg and the companions.
#pragma once

// The version of the whole system ("8.76"), set once in the build's project.
const char* tovel_version();

// When the host command line is exactly one "--help" (or "-h") or "--version", prints the usage
// text or "<program> <version>" to standard output and returns true: the caller then
// ends with status 0 before it starts the PC. Any other command line: false, nothing
// printed.
bool answer_help_or_version(int argc, char** argv, const char* program, const char* usage);
