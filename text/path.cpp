// File specifications as four parts: drive, directory, name and extension.
#include "text/text.h"

#include <cstring>

#include "platform/dos.h"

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

namespace {

// Why a name (or pattern) is none that DOS takes without cutting: up to eight
// characters, a dot and up to three, none of those DOS ends a name with; "." and ".."
// count. The base may be empty (".TXT") when allow_no_base is set. nullptr when it is.
const char* component_fault(const char* start, const char* end, bool allow_no_base)
{
    size_t length = size_t(end - start);
    if ((length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.'))
        return nullptr;
    size_t base = 0, extension = 0;
    bool dot = false;
    for (const char* p = start; p < end; ++p) {
        if (*p == '.') {
            if (dot)
                return "Name has more than one dot";
            dot = true;
        } else if (uint8_t(*p) <= ' ' || std::strchr("\"/[]:|<>+=;,", *p) != nullptr) {
            return "Character DOS forbids in name";
        } else {
            ++(dot ? extension : base);
        }
    }
    if (base > 8 || extension > 3)
        return "Name longer than DOS's 8.3";
    if (base == 0 && !allow_no_base)
        return "Name has no base";
    return nullptr;
}

bool short_component(const char* start, const char* end)
{
    return component_fault(start, end, false) == nullptr;
}

}  // namespace

// The DOS form of an existing path with a component that is no 8.3 name: a directory
// with its closing backslash, a file (where files are taken) as it is.
static void short_form(char* path, size_t capacity, bool files_too)
{
    const char* directory = path[0] != '\0' && path[1] == ':' ? path + 2 : path;
    bool clean = true;
    for (const char* start = directory; *start != '\0';) {
        const char* end = std::strchr(start, '\\');
        if (end == nullptr)
            end = start + std::strlen(start);
        if (end > start && !short_component(start, end))
            clean = false;
        start = *end == '\0' ? end : end + 1;
    }
    char full[dos_path_size];
    uint8_t attribute = 0;
    if (clean || dos_get_attributes(path, &attribute) != 0 || dos_full_path(path, full, sizeof full) != 0)
        return;
    bool is_directory = (attribute & DOS_ATTR_DIRECTORY) != 0;
    if (!is_directory && !files_too)
        return;
    size_t length = std::strlen(full);
    bool closing = !is_directory || full[length - 1] == '\\';
    if (length + (closing ? 0 : 1) >= capacity)
        return;
    copy_text(path, capacity, full);
    if (!closing)
        append_text(path, capacity, "\\");
}

void short_directory(char* path, size_t capacity)
{
    short_form(path, capacity, false);
}

void short_path(char* path, size_t capacity)
{
    short_form(path, capacity, true);
}

void short_directory(char* drive, char* directory)
{
    char path[path_join_size];
    join_path(path, drive, directory, "", "");
    short_directory(path, sizeof path);
    if (path[1] != ':' || std::strlen(path + 2) >= path_directory_size)
        return;
    drive[0] = path[0];
    drive[1] = '\0';
    copy_text(directory, path_directory_size, path + 2);
}

namespace {

// Where the last component of a DOS text starts: after its last backslash, or after
// the drive's colon.
size_t last_component(const char* text)
{
    const char* backslash = std::strrchr(text, '\\');
    if (backslash != nullptr)
        return size_t(backslash - text) + 1;
    return text[0] != '\0' && text[1] == ':' ? 2 : 0;
}

}  // namespace

const char* typed_dos_form(char* text, size_t capacity, bool in_parts)
{
    constexpr const char* too_long = "Path too long for DOS";
    if (text[0] == '\0')
        return nullptr;
    char work[dos_path_size * 2];
    bool drive = text[1] == ':';
    bool host_form = !drive && std::strchr(text, '\\') == nullptr &&
                     (std::strchr(text, '/') != nullptr || std::strcmp(text, ".") == 0 ||
                      std::strcmp(text, "..") == 0);
    // A host path: the platform gives the DOS form of what it names (aliases, "." and
    // ".." resolved, the directory of a pattern); what it leaves as typed DOS takes as
    // it stands, "/" read as "\", a path from the host's root on C:, which is that root.
    if (!host_form || dos_host_argument(text, work, sizeof work) != 0) {
        work[0] = '\0';
        if (host_form && text[0] == '/')
            copy_text(work, "C:");
        if (append_text(work, text) >= sizeof work - 1)
            return too_long;
        for (char* p = work; *p != '\0'; ++p)
            if (*p == '/')
                *p = '\\';
    }
    size_t length = std::strlen(work);
    const char* last = work + last_component(work);
    bool dots = std::strcmp(last, ".") == 0 || std::strcmp(last, "..") == 0;
    uint8_t attribute = 0;
    bool host_directory = host_form && length > 0 && work[length - 1] != '\\' &&
                          dos_get_attributes(work, &attribute) == 0 && (attribute & DOS_ATTR_DIRECTORY) != 0;
    if ((dots || host_directory) && length + 1 < sizeof work)
        append_text(work, "\\");

    // Long names typed in full: a whole existing path becomes its DOS path, else the
    // directory before the last component does.
    short_path(work, sizeof work);
    size_t cut = last_component(work);
    char name[dos_path_size * 2];
    copy_text(name, work + cut);
    work[cut] = '\0';
    short_directory(work, sizeof work);
    append_text(work, name);

    cut = last_component(work);
    if (const char* fault = component_fault(work + cut, work + std::strlen(work), true))
        return fault;
    size_t directory_start = work[0] != '\0' && work[1] == ':' ? 2 : 0;
    if (std::strlen(work) >= path_spec_size || std::strlen(work) >= capacity ||
        (in_parts && cut - directory_start >= path_directory_size))
        return too_long;
    copy_text(text, capacity, work);
    return nullptr;
}
