// Makes the chat of a table on its window's chat page. The table's views call
// this when the window opens; until the chat exists it makes none.
#pragma once

#include <memory>

namespace qv {

class ITableChat;
class TTableGameForm;
class TTableGameInterf;

std::unique_ptr<ITableChat> MakeTableChat(TTableGameInterf& table, TTableGameForm& form);

} // namespace qv
