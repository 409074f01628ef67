// The wall-clock time that the clock's hands show: seconds since the epoch from a source (the C
// library's time() unless a test injects another), turned into the machine's local calendar time with
// localtime_r, so the time zone and its summer time are the C library's (TZ, /etc/localtime).
#pragma once

#include <ctime>

using WallClock = std::time_t (*)();

// Replaces the source; null puts time() back.
void SetWallClock(WallClock clock);
// The local time now; false when the conversion fails.
bool LocalTimeNow(std::tm& out);
