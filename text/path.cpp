// File specifications as four parts: drive, directory, name and extension.
#include "text/text.h"

#include <cstring>

void upper_case(char* text)
{
    for (; *text != '\0'; ++text)
        if (*text >= 'a' && *text <= 'z')
            *text = char(*text - 'a' + 'A');
}

// Scans a private copy of the specification from its last character to its first,
// taking the extension at a dot, the name at the last backslash or at a colon, and the
// directory at the colon, cutting the copy as it goes; what is left then gives the
// part not yet taken. Dots are looked at only until the name is taken, so a dot in a
// directory component stays in the directory.
int16_t split_path(const char* spec, char* drive, char* directory, char* name, char* extension)
{
    char work[path_spec_size];
    copy_text(work, spec);
    if (work[0] == '\0')
        return 1;
    upper_case(work);
    drive[0] = directory[0] = name[0] = extension[0] = '\0';

    int backslashes = 0;
    int colon_directories = 0;
    bool name_taken = false;
    for (int i = int(strlen(work)) - 1; i >= 0; --i) {
        char* after = work + i + 1;
        switch (work[i]) {
        case '.':
            if (name_taken)
                break;
            copy_text(extension, path_extension_size, after);
            work[i] = '\0';
            break;
        case ':':
            if (name_taken) {
                copy_text(directory, path_directory_size, after);
                ++colon_directories;
            } else {
                copy_text(name, path_name_size, after);
                name_taken = true;
            }
            *after = '\0';
            break;
        case '\\':
            if (backslashes == 0) {
                copy_text(name, path_name_size, after);
                name_taken = true;
                *after = '\0';
            }
            ++backslashes;
            break;
        default:
            break;
        }
    }

    if (!name_taken)
        copy_text(name, path_name_size, work);
    else if (colon_directories == 0 && backslashes > 0)
        copy_text(directory, path_directory_size, work);
    else if (work[0] != '\0' && work[1] == ':')
        copy_text_n(drive, path_drive_size, work, 1);
    return 0;
}

// Joins the parts again; the directory carries its own trailing backslash.
int16_t join_path(char* out, const char* drive, const char* directory, const char* name,
                  const char* extension)
{
    out[0] = '\0';
    if (drive[0] != '\0') {
        append_text(out, path_join_size, drive);
        append_text(out, path_join_size, ":");
    }
    append_text(out, path_join_size, directory);
    append_text(out, path_join_size, name);
    if (extension[0] != '\0') {
        append_text(out, path_join_size, ".");
        append_text(out, path_join_size, extension);
    }
    return 0;
}
