#include "engine/syntax/node.h"

#include <array>
#include <new>

namespace qv::engine {

namespace {
constexpr std::array kKindNames = {
#define QV_NAME(k) #k,
    QV_NODE_KINDS(QV_NAME)
#undef QV_NAME
};
} // namespace

const char* nodeKindName(NodeKind k)
{
    return kKindNames[static_cast<std::size_t>(k)];
}

void NodeDelete::operator()(Node* n) const noexcept
{
    if (n->inArena)
        n->~Node();
    else
        delete n;
}

Node::~Node() = default;

NodePtr makeNode(NodeKind k, SourcePos p)
{
    return NodePtr(new Node(k, p));
}

NodePtr NodeArena::make(NodeKind k, SourcePos p)
{
    if (m_used == kBlockNodes) {
        if (m_blocks.empty() || m_block + 1 == m_blocks.size()) {
            m_blocks.reserve(m_blocks.size() + 1);
            m_blocks.push_back(std::allocator<Node>().allocate(kBlockNodes));
            m_block = m_blocks.size() - 1;
        } else {
            ++m_block;
        }
        m_used = 0;
    }
    Node* n = new (m_blocks[m_block] + m_used) Node(k, p);
    ++m_used;
    n->inArena = true;
    return NodePtr(n);
}

void NodeArena::reuse()
{
    m_block = 0;
    m_used = m_blocks.empty() ? kBlockNodes : 0;
}

// Every node made here was destroyed already, by the tree that held it.
NodeArena::~NodeArena()
{
    for (Node* block : m_blocks)
        std::allocator<Node>().deallocate(block, kBlockNodes);
}

NodePtr Node::clone() const
{
    NodePtr n = makeNode(kind, pos);
    n->text = text;
    n->ival = ival;
    n->fval = fval;
    n->kids.reserve(kids.size());
    for (const auto& k : kids)
        n->add(k->clone());
    return n;
}

} // namespace qv::engine
