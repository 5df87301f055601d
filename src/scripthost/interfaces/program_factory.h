// What an interface builds with: its engine program, the interfaces its script
// starts, and the home and clock of the objects its script creates.
#pragma once

#include "scripthost/interfaces/script_program.h"

#include <memory>
#include <string_view>

namespace qv {

class ScriptObjectRegistry;
class TCustomInterf;
class TickSource;

class IProgramFactory {
public:
    virtual ~IProgramFactory() = default;

    virtual std::unique_ptr<IScriptProgram> createProgram() = 0;
    // Dialog and table-game interfaces are built by the subsystems that own
    // them; nothing for an unknown kind.
    virtual std::unique_ptr<TCustomInterf> createInterface(std::string_view kind, std::string_view name,
                                                           TCustomInterf& starter) = 0;
    // The registry of script-created objects (controls, timers, root panels).
    virtual ScriptObjectRegistry& registry() = 0;
    // Main-thread time and ticks for script timers and animations.
    virtual TickSource& ticks() = 0;
};

} // namespace qv
