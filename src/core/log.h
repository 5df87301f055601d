// The log file "qv.log" in the logs folder: one entry is a time-stamp line, the
// message line and an empty line.
#pragma once

#include <string_view>

namespace qv {

// Appends one entry; thread-safe; never fails visibly (a lost entry is lost).
void writeLog(std::string_view message);

} // namespace qv
