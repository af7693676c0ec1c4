// Local date and time, and its formatting for file names ("yyyy-MM-dd-HHmmss-SS").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct DateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;       // 0..60 (a leap second)
    int millisecond = 0;  // 0..999
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// The local date and time now (wall clock: for names and display only).
DateTime LocalNow();

// Formats with these patterns; every other character is copied as it is, and text between single
// quotes is copied without the quotes ('' writes one quote):
//   yyyy year (4 digits at least), yy last two digits of the year, y year as it is
//   MM / M month, dd / d day, HH / H hour 0-23, mm / m minute, ss / s second (2 digits / no padding)
//   S tenths, SS hundredths, SSS milliseconds (of the second, truncated)
// Out-of-range fields are written as they are (never a crash).
std::string FormatDateTime(const DateTime& t, std::string_view format);

}  // namespace plat
