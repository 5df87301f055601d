#pragma once
// Dates as days since 1899-12-30 (the fraction is the time of day).

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::engine {

struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, msec = 0;
};

bool encodeDate(int y, int m, int d, double& out);
DateParts decodeDateTime(double dt);
int dayOfWeek(double dt); // 1 = Sunday
bool isLeapYear(int y);
int daysInMonth(int y, int m); // 0 for a month that does not exist
// The day is clamped to the new month's length; false outside years 1 to 9999.
bool incMonth(double dt, std::int64_t months, double& out);
double nowLocal();
std::string formatDateTime(std::string_view format, double dt);

// Date and time text in fixed forms, whatever the locale: a date is
// "d.m.yyyy" (what DateToStr writes) or "yyyy-m-d"; a time is "h:n",
// "h:n:s" or "h:n:s.zzz"; a date and time is a date, blanks or a "T", a time.
// Surrounding blanks are ignored; false when the text is not such a value.
bool parseDate(std::string_view text, double& out);
bool parseTime(std::string_view text, double& out);
bool parseDateTime(std::string_view text, double& out);

} // namespace qv::engine
