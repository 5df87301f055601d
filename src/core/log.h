// The log file "qv.log" in the logs folder: one entry is a time-stamp line, the
// message line and an empty line.
#pragma once

#include <string_view>

namespace qv {

// Appends one entry; thread-safe; never throws. When the file cannot be written
// (no logs folder yet, a read-only or full disk) the message goes to standard error
// instead, so that no error vanishes unseen.
void writeLog(std::string_view message);

} // namespace qv
