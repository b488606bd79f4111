// Bounded copy and append of NUL-terminated texts.
#include "text/text.h"

#include <cstring>

// Copies at most n characters of src into dst, cutting at capacity - 1.
size_t copy_text_n(char* dst, size_t capacity, const char* src, size_t n)
{
    if (capacity == 0)
        return 0;
    size_t length = 0;
    if (src != nullptr) {
        while (length < n && length + 1 < capacity && src[length] != '\0') {
            dst[length] = src[length];
            ++length;
        }
    }
    dst[length] = '\0';
    return length;
}

// Copies the whole of src into dst, or as much as fits.
size_t copy_text(char* dst, size_t capacity, const char* src)
{
    return copy_text_n(dst, capacity, src, SIZE_MAX);
}

// Appends src to dst. A dst that is not terminated within capacity is first
// terminated at its last byte, so the result always lies inside the buffer.
size_t append_text(char* dst, size_t capacity, const char* src)
{
    if (capacity == 0)
        return 0;
    const char* end = static_cast<const char*>(memchr(dst, '\0', capacity));
    if (end == nullptr) {
        dst[capacity - 1] = '\0';
        return capacity - 1;
    }
    const size_t length = size_t(end - dst);
    return length + copy_text(dst + length, capacity - length, src);
}

// The cut is marked with three dots in front of what is kept.
size_t copy_text_end(char* dst, size_t capacity, const char* src, size_t width)
{
    const size_t length = src != nullptr ? strlen(src) : 0;
    if (length <= width || width < 4)
        return copy_text(dst, capacity, src);
    copy_text(dst, capacity, "...");
    return append_text(dst, capacity, src + length - (width - 3));
}
