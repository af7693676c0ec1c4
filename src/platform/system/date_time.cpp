/*
 * Reads the local wall-clock time into a DateTime and renders one through a small pattern
 * language. FormatDateTime scans the format from left to right and copies quoted text as it is. It
 * turns each run of one repeated pattern letter into a field through AppendPadded, which writes
 * digits zero-padded to a minimum width.
 */
#include "platform/system/date_time.h"

#include <chrono>
#include <ctime>

namespace plat {
namespace {

// The sign goes first and the zeros after it, so -5 at width 3 gives "-005". A number longer than
// the width is never cut.
void AppendPadded(std::string& out, int64_t value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out.push_back('-');
    for (int i = int(digits.size()); i < width; ++i) out.push_back('0');
    out += digits;
}

}  // namespace

DateTime LocalNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    // Milliseconds within the second. The remainder keeps the sign of a time before the epoch,
    // which is folded back into 0..999 below.
    const int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // localtime_r fills tm with local broken-down time. tm_year counts from 1900 and tm_mon from
    // 0, hence the offsets below.
    localtime_r(&secs, &tm);
    DateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.millisecond = int(ms < 0 ? ms + 1000 : ms);
    return t;
}

std::string FormatDateTime(const DateTime& t, std::string_view format) {
    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // A quote opens literal text up to the next quote. Two quotes in a row write one quote,
        // and an unclosed quote copies the rest of the format.
        if (c == '\'') {
            const size_t close = format.find('\'', i + 1);
            if (close == i + 1) {
                out.push_back('\'');
                i += 2;
                continue;
            }
            const size_t end = close == std::string_view::npos ? format.size() : close;
            out.append(format.substr(i + 1, end - i - 1));
            i = end == format.size() ? end : end + 1;
            continue;
        }
        // The length of the run of one letter picks the field's form: "yyyy" is a run of 4 and "M"
        // a run of 1. For the fields other than y and S, a run of 2 or more pads to two digits.
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        const int width = run >= 2 ? 2 : 1;
        switch (c) {
            case 'y':
                // yy gives the last two digits even for a negative year: -1 gives ((-1 % 100) +
                // 100) % 100 = 99. A run of 3 (yyy) writes the year unpadded, as y does.
                if (run == 2)
                    AppendPadded(out, ((t.year % 100) + 100) % 100, 2);
                else
                    AppendPadded(out, t.year, run >= 4 ? int(run) : 1);
                break;
            case 'M':
                AppendPadded(out, t.month, width);
                break;
            case 'd':
                AppendPadded(out, t.day, width);
                break;
            case 'H':
                AppendPadded(out, t.hour, width);
                break;
            case 'm':
                AppendPadded(out, t.minute, width);
                break;
            case 's':
                AppendPadded(out, t.second, width);
                break;
            case 'S': {
                // Fraction digits of the second, truncated, padded with zeros past milliseconds.
                const int ms = t.millisecond < 0 ? 0 : (t.millisecond > 999 ? 999 : t.millisecond);
                // For example, 456 ms with SS gives 2 digits and the value 45. With SSSSS it gives
                // 456, then two zeros: 45600.
                const int digits = run > 3 ? 3 : int(run);
                int value = ms;
                for (int k = digits; k < 3; ++k) value /= 10;
                AppendPadded(out, value, digits);
                for (size_t k = 3; k < run; ++k) out.push_back('0');
                break;
            }
            default:
                // Any other character is copied as it stands, the whole run of it.
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

}  // namespace plat
