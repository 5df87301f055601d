#include "scripthost/interfaces/script_error.h"

#include "service/request/request_text.h"

namespace qv {

std::string ScriptErrorReport(std::string_view place, std::string_view unit, std::string_view message,
                              std::string_view position)
{
    std::string where(trimControls(unit));
    if (where.empty())
        where = "Main Unit";
    if (!place.empty())
        where = std::string(place) + ": " + where;
    std::string report = where;
    report.append(1, CR).append(message).append(1, CR).append(position);
    return std::string(trimControls(report));
}

} // namespace qv
