// Var parameters by reference: the place of each var argument is found once,
// when the call starts, and the routine reads and writes it there.

#include "engine/exec/interpreter.h"

namespace qv::engine {

std::size_t Interpreter::bindRef(const Ex& arg)
{
    VarRef r;
    switch (arg.op) {
    case Op::Local:
        r.direct = &m_fp[arg.slot];
        break;
    case Op::Global:
        r.direct = &m_globals[static_cast<std::size_t>(arg.slot)];
        break;
    case Op::Outer:
        r.direct = &outerSlot(arg);
        break;
    case Op::RefLocal:
    case Op::RefOuter: {
        // A var parameter passed on names the same place (a copy's own, for a copy).
        const Variant& slot = arg.op == Op::RefLocal ? m_fp[arg.slot] : outerSlot(arg);
        const VarRef& from = m_refs[static_cast<std::size_t>(slot.rawInt())];
        r.direct = from.direct;
        r.pinned = from.pinned;
        r.index = from.index;
        break;
    }
    case Op::Index:
        if (itemRef(arg, r))
            break;
        [[fallthrough]];
    default:
        r.temp = eval(arg);
        r.writeBack = &arg;
        break;
    }
    if (r.pinned)
        Variant::pinArray(r.pinned);
    m_refs.push_back(std::move(r));
    VarRef& bound = m_refs.back();
    if (bound.writeBack)
        bound.direct = &bound.temp;
    return m_refs.size() - 1;
}

// An item of arrays held by a variable: every index evaluated once, outermost
// first, then the arrays on the way made this variable's own. False when the
// way leads through something not an array (a string, an object).
bool Interpreter::itemRef(const Ex& target, VarRef& r)
{
    std::vector<Variant> indexes;
    chainIndexes(target, indexes);
    const Ex* root = &target;
    while (root->op == Op::Index)
        root = root->kids[0].get();
    Variant* base = storage(*root);
    if (!base || indexes.empty())
        return false;
    for (std::size_t i = 0; i + 1 < indexes.size(); ++i) {
        if (!base->isArray())
            return false;
        base = itemForWrite(*base, indexes[i].toInt());
    }
    if (!base->isArray())
        return false;
    const std::int64_t ix = indexes.back().toInt();
    itemForWrite(*base, ix); // checks the index
    r.pinned = base->rawArray();
    r.index = static_cast<std::size_t>(ix);
    return true;
}

Variant& Interpreter::refTarget(std::size_t i)
{
    VarRef& r = m_refs[i];
    if (r.direct)
        return *r.direct;
    std::vector<Variant>& items = r.pinned->items;
    if (r.index >= items.size())
        fail("Array index out of range: " + std::to_string(r.index)
                 + " (the array was shortened while its item was "
                   "a var argument)",
             "ERangeError");
    return items[r.index];
}

void Interpreter::storeThroughRef(std::size_t i, Variant v)
{
    if (const Ex* to = m_refs[i].writeBack) {
        assign(*to, std::move(v));
        return;
    }
    hold(v);
    refTarget(i) = std::move(v);
}

// What a routine left in copies of arguments without a place goes back to them.
void Interpreter::writeBackTemps(std::size_t mark)
{
    for (std::size_t i = mark; i < m_refs.size(); ++i)
        if (const Ex* to = m_refs[i].writeBack)
            assign(*to, m_refs[i].temp);
}

void Interpreter::dropRefs(std::size_t mark) noexcept
{
    while (m_refs.size() > mark) {
        if (m_refs.back().pinned)
            Variant::unpinArray(m_refs.back().pinned);
        m_refs.pop_back();
    }
}

} // namespace qv::engine
