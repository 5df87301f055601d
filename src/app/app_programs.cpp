/*
 * Makes what scripts run and open. Every program made here shares the one budget watch this
 * factory owns. An interface is chosen by its kind text: "dlgs" gives a dialog, "tgam" gives a
 * table game built from the starter's start parameters, and any other kind is logged and yields
 * null.
 */
#include "app/app_programs.h"

#include "core/log.h"
#include "games/table/tgam_interf.h"
#include "games/views/table_views.h"
#include "scripthost/api/engine_program.h"
#include "scripthost/interfaces/dialog_interf.h"

namespace qv {

std::unique_ptr<IScriptProgram> AppPrograms::createProgram()
{
    // Each program keeps the address of m_watch, so this factory must outlive every program it
    // makes.
    return std::make_unique<EngineProgram>(&m_watch);
}

std::unique_ptr<TCustomInterf> AppPrograms::createInterface(std::string_view kind, std::string_view name,
                                                            TCustomInterf& starter)
{
    if (kind == "dlgs")
        return std::make_unique<TDlgsInterf>(m_context, std::string(name), starter);
    if (kind == "tgam")
        return std::make_unique<TTableGameInterf>(m_context, std::string(name), starter.startParams(),
                                                  MakeTableViewsFactory());
    writeLog("No interface of kind " + std::string(kind) + " can be opened yet: " + std::string(name));
    return nullptr;
}

} // namespace qv
