// DOS services (interrupt 21h and the C run time's DOS calls) as plain functions on
// DOS paths and DOS names. Paths use backslashes or slashes, drive letters, "." and
// ".."; names are 8.3 and matched without regard to case.
#pragma once

#include <cstdint>

// 02h: character to standard output.
void dos_write_char(uint8_t ch);
// 2Ah: current date; weekday 0 = Sunday.
void dos_get_date(uint16_t* year, uint8_t* month, uint8_t* day, uint8_t* weekday);
// 2Ch: current time.
void dos_get_time(uint8_t* hours, uint8_t* minutes, uint8_t* seconds, uint8_t* hundredths);
// A variable of the DOS environment, or nullptr when it is not defined.
const char* dos_getenv(const char* name);

// Sets up the DOS world: drives (C: is the host root, TOVEL_DRIVES adds more), the
// current drive and directory from the host's, the DOS environment. pc_start calls it;
// programs without a screen (the companions) call it themselves.
void dos_start();
