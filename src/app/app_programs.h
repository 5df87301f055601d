// What the interfaces build with: engine programs, the dialog and table-game
// interfaces their scripts start, and the home and clock of script objects.
#pragma once

#include "app/script_objects.h"
#include "engine/exec/budget_watch.h"
#include "scripthost/drawing/tick_source.h"
#include "scripthost/interfaces/program_factory.h"

namespace qv {

struct InterfaceContext;

class AppPrograms final : public IProgramFactory {
public:
    explicit AppPrograms(InterfaceContext& context)
        : m_context(context)
    { }

    std::unique_ptr<IScriptProgram> createProgram() override;
    std::unique_ptr<TCustomInterf> createInterface(std::string_view kind, std::string_view name,
                                                   TCustomInterf& starter) override;
    ScriptObjectRegistry& registry() override { return m_registry; }
    TickSource& ticks() override { return m_ticks; }

    // Frees the script objects still registered.
    void clearRegistry() { m_registry.clear(); }

    // Watches the processor-time deadline of every run of the programs made here.
    engine::BudgetWatch& budgetWatch() { return m_watch; }

private:
    InterfaceContext& m_context;
    // Lives as long as the application, past every interface and its runs.
    engine::BudgetWatch m_watch;
    AppObjectRegistry m_registry;
    QtTickSource m_ticks;
};

} // namespace qv
