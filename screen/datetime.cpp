// Date and time texts, MM/DD/YY and HH:MM:SS:hh, from packed DOS words or the clock.
#include "screen/datetime.h"

#include <cstdio>

#include "platform/dos.h"

namespace {

char time_buffer[12];
char date_buffer[9];

// Cuts a text at index n, or leaves it whole when n is beyond its full length.
const char* cut_at(char* text, int16_t n, int16_t full_length)
{
    if (n < 0)
        n = 0;
    if (n > full_length)
        n = full_length;
    text[n] = '\0';
    return text;
}

const char* format_time(int16_t n, unsigned hours, unsigned minutes, unsigned seconds,
                        unsigned hundredths)
{
    snprintf(time_buffer, sizeof time_buffer, "%02u:%02u:%02u:%02u", hours % 100, minutes % 100,
             seconds % 100, hundredths % 100);
    return cut_at(time_buffer, n, 11);
}

// YY is the year's last two digits, so 2000 and later show 00, 01, ...
const char* format_date(int16_t n, unsigned month, unsigned day, unsigned year)
{
    snprintf(date_buffer, sizeof date_buffer, "%02u/%02u/%02u", month % 100, day % 100, year % 100);
    return cut_at(date_buffer, n, 8);
}

} // namespace

const char* time_text(int16_t n, uint16_t packed_time)
{
    return format_time(n, packed_time >> 11, (packed_time >> 5) & 0x3F, (packed_time & 0x1Fu) * 2, 0);
}

const char* date_text(int16_t n, uint16_t packed_date)
{
    return format_date(n, (packed_date >> 5) & 0x0F, packed_date & 0x1F, 1980u + (packed_date >> 9));
}

const char* time_text_now(int16_t n)
{
    uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    dos_get_time(&hours, &minutes, &seconds, &hundredths);
    return format_time(n, hours, minutes, seconds, hundredths);
}

const char* date_text_now(int16_t n)
{
    uint16_t year = 0;
    uint8_t month = 0, day = 0, weekday = 0;
    dos_get_date(&year, &month, &day, &weekday);
    return format_date(n, month, day, year);
}
