/*
 * Names node kinds and makes and frees nodes, either each on the heap or placed in a loader's
 * arena, whose memory also holds the child list. The deleter tells the two apart by inArena.
 */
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
    // The names are stringized from the same QV_NODE_KINDS list as the enum, in the same order, so
    // the enum's value indexes its name.
    return kKindNames[static_cast<std::size_t>(k)];
}

void NodeDelete::operator()(Node* n) const noexcept
{
    if (n->inArena) { // its place goes back to the arena, which its child list comes from
        // The resource is read before the destructor runs, because destroying the node ends its
        // child vector.
        std::pmr::memory_resource* arena = n->kids.get_allocator().resource();
        n->~Node();
        arena->deallocate(n, sizeof(Node), alignof(Node));
    } else
        delete n;
}

Node::~Node() = default;

NodePtr makeNode(NodeKind k, SourcePos p)
{
    return NodePtr(new Node(k, p));
}

NodePtr NodeArena::make(NodeKind k, SourcePos p)
{
    Node* n = new (m_memory.allocate(sizeof(Node), alignof(Node))) Node(k, p, &m_memory);
    n->inArena = true;
    return NodePtr(n);
}

NodePtr Node::clone() const
{
    // A clone is always a heap node, even of an arena node; its loaded root is not copied.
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
