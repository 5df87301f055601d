// The one form of a script error report: "place: unit", CR, message, CR,
// position, trimmed; the unit is "Main Unit" when the engine names none.
#pragma once

#include <string>
#include <string_view>

namespace qv {

std::string ScriptErrorReport(std::string_view place, std::string_view unit, std::string_view message,
                              std::string_view position);

} // namespace qv
