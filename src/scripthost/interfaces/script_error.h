// The one form of a script error report: "place: unit", CR, message, CR,
// position, trimmed; the unit is "Main Unit" when the engine names none.
#pragma once

#include <string>
#include <string_view>

namespace qv {

std::string ScriptErrorReport(std::string_view place, std::string_view unit, std::string_view message,
                              std::string_view position);

struct ScriptErrorParts {
    std::string place;
    std::string unit;
    std::string message;
    std::string position;

    // The report: logged and shown in the message box.
    std::string report() const { return ScriptErrorReport(place, unit, message, position); }
    // What is said of it: sentence (of the language file) with the message for
    // its first "%s" and the report's first line and position for its second,
    // so that the user hears what went wrong before where.
    std::string spoken(std::string_view sentence) const;
};

} // namespace qv
