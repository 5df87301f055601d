#include "engine/syntax/node.h"

#include <array>

namespace qv::engine {

namespace {
constexpr std::array kKindNames = {
#define QV_NAME(k) #k,
    QV_NODE_KINDS(QV_NAME)
#undef QV_NAME
};
}  // namespace

const char* nodeKindName(NodeKind k)
{
    return kKindNames[static_cast<std::size_t>(k)];
}

bool nodeKindFromName(std::string_view name, NodeKind& out)
{
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (name == kKindNames[i]) {
            out = static_cast<NodeKind>(i);
            return true;
        }
    }
    return false;
}

std::unique_ptr<Node> Node::clone() const
{
    auto n = std::make_unique<Node>(kind, pos);
    n->text = text;
    n->ival = ival;
    n->fval = fval;
    n->kids.reserve(kids.size());
    for (const auto& k : kids) n->add(k->clone());
    return n;
}

}  // namespace qv::engine
