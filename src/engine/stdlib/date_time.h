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
int dayOfWeek(double dt);  // 1 = Sunday
double nowLocal();
std::string formatDateTime(std::string_view format, double dt);

}  // namespace qv::engine
