// The DOS clock: current date and time, and file stamps in DOS form (host local time).
#include <ctime>

#include "platform/dos_state.h"

// The host's local time now, with hundredths.
static void local_now(struct tm* parts, int* hundredths) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, parts);
  *hundredths = int(now.tv_nsec / 10000000);
}

// Current date.
void dos_get_date(uint16_t* year, uint8_t* month, uint8_t* day, uint8_t* weekday) {
  struct tm parts;
  int hundredths;
  local_now(&parts, &hundredths);
  *year = uint16_t(parts.tm_year + 1900);
  *month = uint8_t(parts.tm_mon + 1);
  *day = uint8_t(parts.tm_mday);
  *weekday = uint8_t(parts.tm_wday);
}

// Current time.
void dos_get_time(uint8_t* hours, uint8_t* minutes, uint8_t* seconds, uint8_t* hundredths) {
  struct tm parts;
  int h;
  local_now(&parts, &h);
  *hours = uint8_t(parts.tm_hour);
  *minutes = uint8_t(parts.tm_min);
  *seconds = uint8_t(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  *hundredths = uint8_t(h);
}

// A host time as a DOS stamp: 2-second steps, clamped to 1980-01-01 00:00:00 ..
// 2107-12-31 23:59:58, the range the stamp can hold.
void dos_stamp_from_time(time_t t, uint16_t* time, uint16_t* date) {
  struct tm p;
  localtime_r(&t, &p);
  int year = p.tm_year + 1900;
  if (year < 1980) {
    *date = uint16_t(1 << 5 | 1);
    *time = 0;
    return;
  }
  if (year > 2107) {
    *date = uint16_t(127 << 9 | 12 << 5 | 31);
    *time = uint16_t(23 << 11 | 59 << 5 | 29);
    return;
  }
  int seconds = p.tm_sec > 59 ? 59 : p.tm_sec;
  *date = uint16_t((year - 1980) << 9 | (p.tm_mon + 1) << 5 | p.tm_mday);
  *time = uint16_t(p.tm_hour << 11 | p.tm_min << 5 | seconds / 2);
}

// A DOS stamp as a host time (fields out of range are carried over as mktime does).
// mktime looks at the time zone file at every call, so the start of the last hour it
// gave is kept: a stamp in the same hour is that plus its minutes and seconds, taken
// when the local time of the result reads back as the stamp (not across a change of
// the clocks).
time_t dos_time_from_stamp(uint16_t time, uint16_t date) {
  struct tm p = {};
  p.tm_year = (date >> 9) + 80;
  p.tm_mon = ((date >> 5) & 15) - 1;
  p.tm_mday = date & 31;
  p.tm_hour = time >> 11;
  p.tm_min = (time >> 5) & 63;
  p.tm_sec = (time & 31) * 2;
  p.tm_isdst = -1;
  thread_local uint32_t kept_hour = 0xFFFFFFFF;  // date << 5 | hour of the hour kept
  thread_local time_t kept_start = 0;
  uint32_t hour = uint32_t(date) << 5 | uint32_t(time >> 11);
  if (hour == kept_hour && p.tm_min < 60 && p.tm_sec < 60) {
    time_t t = kept_start + p.tm_min * 60 + p.tm_sec;
    struct tm back;
    if (localtime_r(&t, &back) != nullptr && back.tm_min == p.tm_min && back.tm_sec == p.tm_sec &&
        back.tm_hour == p.tm_hour && back.tm_mday == p.tm_mday && back.tm_mon == p.tm_mon && back.tm_year == p.tm_year)
      return t;
  }
  int minutes = p.tm_min, seconds = p.tm_sec;
  time_t t = mktime(&p);
  kept_start = t - minutes * 60 - seconds;
  kept_hour = t != time_t(-1) && p.tm_min == minutes && p.tm_sec == seconds ? hour : 0xFFFFFFFF;
  return t;
}
