#pragma once
// A small host for the engine tests: Print collects lines.

#include "engine/script.h"

#include <string>
#include <vector>

namespace qv::engine::test {

struct PrintHost {
    std::vector<std::string> lines;

    void install(TfsScript& script)
    {
        script.addFunction("procedure Print(const s: string);", [this](HostCall& c) {
            lines.push_back(c.args[0].toString());
            return Variant();
        });
    }
};

// Builds and runs a source; "" when it worked, else "message at line:col".
inline std::string runSource(TfsScript& script, const std::string& source)
{
    script.setLines(source);
    if (!script.build() || !script.execute())
        return script.errorMessage() + (script.errorPos().empty() ? "" : " at " + script.errorPos());
    return {};
}

} // namespace qv::engine::test
