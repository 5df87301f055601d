// The application's services for a client at a card table, as the program
// binds them: the board classes for every drawing interface, and a table
// game's card classes playing on that table's game. Each client has its own,
// with its own user record.
#pragma once

#include "hostapi/fake_script_services.h"

#include "games/api/board_api.h"
#include "games/api/interface_card_binding.h"
#include "core/glob.h"
#include "games/table/tgam_interf.h"

#include <filesystem>

namespace qv::test {

struct TableCardServices : FakeServices {
    TableCardServices(std::uint32_t id, const std::string& account, const std::string& nickname)
    {
        world().user.ID = id;
        world().user.name = account;
        world().user.NickName = nickname;
    }

    void bindDrawing(TCustomInterf& interf, InterfaceApi& api, bool, bool cards) override
    {
        BindBoardApi(interf, api, this);
        if (!cards)
            return;
        auto* table = dynamic_cast<TTableGameInterf*>(&interf);
        BindInterfaceCardClasses(interf, api, this, [table] { return table ? table->Game.get() : nullptr; });
    }
};

// The clients' data folders in a scratch folder; `Dirs = TDirs{}` gives them back.
inline void UseScratchFolders(const std::string& root)
{
    Dirs.Data = root + "/data";
    Dirs.Temp = root + "/temp";
    Dirs.Cache = root + "/data/cache";
    Dirs.Developer = root + "/data/developer";
    std::filesystem::create_directories(Dirs.Temp);
}

} // namespace qv::test
