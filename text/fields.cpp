// Lists of fields separated by one delimiter character, and the highlight attribute.
#include "text/text.h"

// Counts the fields: the delimiters plus one, except that a trailing delimiter opens
// no field and an empty text has none.
int16_t count_fields(const char* text, char delimiter)
{
    if (text[0] == '\0')
        return 0;
    int16_t delimiters = 0;
    const char* last = nullptr;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == delimiter) {
            ++delimiters;
            last = p;
        }
    }
    if (last == nullptr)
        return 1;
    if (last[1] == '\0')
        return delimiters;
    return int16_t(delimiters + 1);
}

// Skips n - 1 fields, then copies the field found there, up to maximum characters.
char* get_field(const char* text, int16_t n, char* out, char delimiter, int16_t maximum)
{
    out[0] = '\0';
    if (n <= 0 || maximum <= 0)
        return nullptr;
    const char* p = text;
    for (int16_t skip = 1; skip < n && *p != '\0'; ++skip) {
        while (*p != '\0' && *p != delimiter)
            ++p;
        if (*p == delimiter)
            ++p;
    }
    int16_t length = 0;
    while (length < maximum && p[length] != '\0' && p[length] != delimiter) {
        out[length] = p[length];
        ++length;
    }
    out[length] = '\0';
    return length > 0 ? out : nullptr;
}

// Swaps the foreground (bits 0-2) and background (bits 4-6) colours, keeping the
// bright bit 3 and the blink bit 7.
void invert_attr(int16_t attribute, int16_t* out)
{
    *out = int16_t((attribute & 0x88) | ((attribute >> 4) & 0x07) | ((attribute & 0x07) << 4));
}
