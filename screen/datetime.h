// Date and time texts from packed DOS words or the current DOS clock. Each kind of
// text lives in one buffer of the module, overwritten by the next call of that kind.
#pragma once

#include <cstdint>

// HH:MM:SS:hh cut to n characters (11 at most); packed time: hours in bits 11-15,
// minutes 5-10, seconds / 2 in 0-4; hundredths are 00.
const char* time_text(int16_t n, uint16_t packed_time);
// MM/DD/YY cut to n characters (8 at most); packed date: years since 1980 in bits 9-15,
// month 5-8, day 0-4. YY is the year's last two digits.
const char* date_text(int16_t n, uint16_t packed_date);
// The same for the current DOS time and date.
const char* time_text_now(int16_t n);
const char* date_text_now(int16_t n);
