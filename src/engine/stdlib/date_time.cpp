/*
 * Converts between calendar dates, day-fraction date values and fixed-format text. encodeDate and
 * decodeDateTime shift between day counts from 1970-01-01 and the 1899-12-30 based values that
 * every other function takes and returns. The parsers strip blanks, then run a TextReader through
 * readDate and readTime, which move one shared cursor. They succeed only when that cursor reaches
 * the end of the text. formatDateTime decodes the value once, then scans the format one run of
 * letters at a time.
 */
#include "engine/stdlib/date_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace qv::engine {

namespace {

constexpr std::int64_t kEpochShift = 25569; // days from 1899-12-30 to 1970-01-01

// Days from 1970-01-01 (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // Rounds toward minus infinity for negative years, so that yoe always falls in 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil, using the same March-based year; for example z = 0 gives 1970-01-01.
void civilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

constexpr const char* kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// Left-pads with zeros only up to width; a longer number is kept whole, so pad(2024, 2) gives
// "2024".
std::string pad(int v, int width)
{
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width)
        s.insert(s.begin(), '0');
    return s;
}

// Every character up to and including space counts as a blank, so tabs and line breaks at either
// end are removed too.
std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// Reads what the text forms below are made of, left to right.
struct TextReader {
    std::string_view s;
    std::size_t i = 0;

    // 1 to maxDigits decimal digits; -1 when there are none.
    int number(std::size_t maxDigits, std::size_t* digits = nullptr)
    {
        std::size_t n = 0;
        int v = 0;
        // Reading stops at maxDigits without failing, leaving further digits to the caller's next
        // step: for "123:00", readTime reads h = 12 and then fails on '3'.
        while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
            v = v * 10 + (s[i++] - '0');
            ++n;
        }
        if (digits)
            *digits = n;
        return n ? v : -1;
    }
    bool skip(char c)
    {
        if (i >= s.size() || s[i] != c)
            return false;
        ++i;
        return true;
    }
    bool atEnd() const { return i == s.size(); }
};

bool readDate(TextReader& r, double& out)
{
    std::size_t digits = 0;
    int first = r.number(4, &digits);
    if (first < 0)
        return false;
    int y, m, d;
    // Four digits followed by '-' choose the ISO order; one or two followed by '.' choose
    // day.month.year; three digits fail either way.
    if (digits == 4 && r.skip('-')) {
        y = first;
        m = r.number(2);
        if (!r.skip('-'))
            return false;
        d = r.number(2);
    } else if (digits <= 2 && r.skip('.')) {
        d = first;
        m = r.number(2);
        if (!r.skip('.'))
            return false;
        y = r.number(4, &digits);
        // The dotted form needs exactly four year digits, so "7.3.24" is rejected.
        if (digits != 4)
            return false;
    } else {
        return false;
    }
    // A missing month or day is -1 here, and encodeDate rejects it: daysInMonth gives 0 for month
    // -1, and day -1 fails the day >= 1 check.
    return encodeDate(y, m, d, out);
}

bool readTime(TextReader& r, double& out)
{
    int h = r.number(2);
    if (h < 0 || !r.skip(':'))
        return false;
    int n = r.number(2), sec = 0, ms = 0;
    // Seconds and the fraction are optional, but a fraction can only follow seconds; "10:30.5"
    // fails at the end check.
    if (r.skip(':')) {
        sec = r.number(2);
        if (r.skip('.')) {
            std::size_t digits = 0;
            ms = r.number(3, &digits);
            if (ms < 0)
                return false;
            for (; digits < 3; ++digits)
                ms *= 10; // ".5" is half a second
        }
    }
    // Missing minutes or seconds digits arrive as -1 and are rejected here.
    if (h > 23 || n < 0 || n > 59 || sec < 0 || sec > 59)
        return false;
    // Gives the fraction of a day; for example 12:00 gives 43200000 / 86400000 = 0.5.
    out = (h * 3600000.0 + n * 60000.0 + sec * 1000.0 + ms) / 86400000.0;
    return true;
}

} // namespace

bool isLeapYear(int y)
{
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12)
        return 0;
    return kDays[m - 1] + (m == 2 && isLeapYear(y) ? 1 : 0);
}

bool encodeDate(int y, int m, int d, double& out)
{
    // Month range is checked through daysInMonth, which returns 0 for a bad month, so no day can
    // pass.
    if (y < 1 || y > 9999 || d < 1 || d > daysInMonth(y, m))
        return false;
    // For example 1970-01-01 gives 0 + 25569 = 25569.
    out = static_cast<double>(daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + kEpochShift);
    return true;
}

bool incMonth(double dt, std::int64_t months, double& out)
{
    // The negated comparison also rejects NaN.
    if (!(std::fabs(dt) < 3e6) || months > 120000 || months < -120000)
        return false;
    DateParts p = decodeDateTime(dt);
    std::int64_t index = static_cast<std::int64_t>(p.year) * 12 + (p.month - 1) + months;
    // Floor division on a month index; for example 2024-01-31 plus 1 month gives index 24289,
    // which is year 2024 and month 2.
    int y = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
    int m = static_cast<int>(index - static_cast<std::int64_t>(y) * 12) + 1;
    double date = 0;
    // The day is clamped to the new month, so 31 January 2024 plus one month gives 29 February;
    // years outside 1 to 9999 fail in encodeDate.
    if (!encodeDate(y, m, std::min(p.day, daysInMonth(y, m)), date))
        return false;
    // The time of day of the original value is kept.
    out = date + (dt - std::floor(dt));
    return true;
}

bool parseDate(std::string_view text, double& out)
{
    TextReader r{trimBlanks(text)};
    return readDate(r, out) && r.atEnd();
}

bool parseTime(std::string_view text, double& out)
{
    TextReader r{trimBlanks(text)};
    return readTime(r, out) && r.atEnd();
}

bool parseDateTime(std::string_view text, double& out)
{
    TextReader r{trimBlanks(text)};
    double date = 0, time = 0;
    if (!readDate(r, date))
        return false;
    if (!r.atEnd()) {
        // The separator is one 'T' or one or more spaces; text with a date and nothing after it
        // gives midnight.
        if (!r.skip('T')) {
            if (!r.skip(' '))
                return false;
            while (r.skip(' ')) { }
        }
        if (!readTime(r, time) || !r.atEnd())
            return false;
    }
    out = date + time;
    return true;
}

DateParts decodeDateTime(double dt)
{
    DateParts p;
    // NaN or values too large return the defaults, which are 1899-12-30 00:00:00.000.
    if (!(std::fabs(dt) < 3e6))
        return p;
    double days = std::floor(dt);
    auto ms = static_cast<std::int64_t>(std::llround((dt - days) * 86400000.0));
    // Rounding to the nearest millisecond can reach a full day; for example 0.99999999999 carries
    // over to the next day at 00:00:00.000.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += 1;
    }
    civilFromDays(static_cast<std::int64_t>(days) - kEpochShift, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

int dayOfWeek(double dt)
{
    auto days = static_cast<std::int64_t>(std::floor(dt)) - kEpochShift; // 1970-01-01 was a Thursday
    // Adding 7 keeps negative remainders positive and adding 4 aligns day 0 to Thursday; 25569
    // gives (0 + 7 + 4) % 7 + 1 = 5.
    return static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;
}

double nowLocal()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // to_time_t drops the sub-second part, so the milliseconds come from the same clock reading.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    double date = 0;
    encodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    return date
           + (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(ms) / 1000.0) / 86400.0;
}

// yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s zzz am/pm, quoted literals; "mm" after an hour is minutes.
std::string formatDateTime(std::string_view f, double dt)
{
    DateParts p = decodeDateTime(dt);
    std::string out;
    bool afterHour = false;
    // Twelve-hour display is decided once for the whole format, so it also affects an hour token
    // that comes before the am/pm marker.
    bool twelve = f.find("am/pm") != std::string_view::npos || f.find("AM/PM") != std::string_view::npos;
    auto count = [&](std::size_t i, char c) {
        std::size_t n = 0;
        // OR-ing 0x20 lowercases ASCII letters, so a run such as "YyY" counts as three.
        while (i + n < f.size() && (f[i + n] | 0x20) == c)
            ++n;
        return n;
    };
    for (std::size_t i = 0; i < f.size();) {
        char c = static_cast<char>(f[i] | 0x20);
        // A quote with no closing partner copies everything after it to the end of the format.
        if (f[i] == '\'' || f[i] == '"') {
            std::size_t e = f.find(f[i], i + 1);
            if (e == std::string_view::npos)
                e = f.size();
            out += f.substr(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        if (f.substr(i, 5) == "am/pm" || f.substr(i, 5) == "AM/PM") {
            // The case of the first letter of the marker decides the output case: "am/pm" writes
            // am or pm, and "AM/PM" writes AM or PM.
            out += p.hour < 12 ? (f[i] == 'a' ? "am" : "AM") : (f[i] == 'a' ? "pm" : "PM");
            i += 5;
            continue;
        }
        std::size_t n = count(i, c);
        switch (c) {
        case 'y':
            // One or two letters give the last two digits of the year (2024 gives "24"); three or
            // more give four.
            out += n <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
            break;
        case 'm':
            // Up to two 'm' letters after an hour token mean minutes; any 'm' run clears this, so
            // "hh:mm dd/mm" writes the minutes and then the month.
            if (afterHour && n <= 2)
                out += pad(p.minute, n == 2 ? 2 : 1);
            else if (n >= 4)
                out += kLongMonths[p.month - 1];
            else if (n == 3)
                out += kShortMonths[p.month - 1];
            else
                out += pad(p.month, static_cast<int>(n));
            afterHour = false;
            break;
        case 'd':
            if (n >= 4)
                out += kLongDays[dayOfWeek(dt) - 1];
            else if (n == 3)
                out += kShortDays[dayOfWeek(dt) - 1];
            else
                out += pad(p.day, static_cast<int>(n));
            break;
        case 'h': {
            // In twelve-hour mode, 0 and 12 both show as 12 and 13 shows as 1.
            int h = twelve ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
            out += pad(h, n >= 2 ? 2 : 1);
            afterHour = true;
            break;
        }
        case 'n':
            out += pad(p.minute, n >= 2 ? 2 : 1);
            break;
        case 's':
            out += pad(p.second, n >= 2 ? 2 : 1);
            break;
        case 'z':
            // Fewer than three 'z' letters give unpadded milliseconds, but the whole run is still
            // consumed.
            out += pad(p.msec, n >= 3 ? 3 : 1);
            break;
        // Any other character is copied on its own with its original case.
        default:
            out += f[i];
            n = 1;
            break;
        }
        i += n;
    }
    return out;
}

} // namespace qv::engine
