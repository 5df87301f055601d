#include "games/chat/table_chat_factory.h"

#include "games/table/table_views.h"

namespace qv {

std::unique_ptr<ITableChat> MakeTableChat(TTableGameInterf&, TTableGameForm&)
{
    return nullptr;
}

} // namespace qv
