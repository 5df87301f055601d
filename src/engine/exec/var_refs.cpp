// Var parameters by reference: the place of each var argument is found once,
// when the call starts, and the routine reads and writes it there.

#include "engine/exec/interpreter.h"
#include "engine/value/text.h"
#include "engine/value/utf8.h"

namespace qv::engine {

namespace {

bool namesVariable(Op op)
{
    return op == Op::Local || op == Op::Global || op == Op::Outer || op == Op::RefLocal || op == Op::RefOuter;
}

} // namespace

// A variable's place: its slot, or for a var parameter passed on, the place
// it names (a copy's own, for a copy).
void Interpreter::variablePlace(const Ex& v, VarRef& r)
{
    switch (v.op) {
    case Op::Local:
        r.direct = &m_fp[v.slot];
        break;
    case Op::Global:
        r.direct = &m_globals[static_cast<std::size_t>(v.slot)];
        break;
    case Op::Outer:
        r.direct = &outerSlot(v);
        break;
    default: { // RefLocal, RefOuter
        const Variant& slot = v.op == Op::RefLocal ? m_fp[v.slot] : outerSlot(v);
        const VarRef& from = m_refs[static_cast<std::size_t>(slot.rawInt())];
        r.direct = from.direct;
        r.pinned = from.pinned;
        r.index = from.index;
        break;
    }
    }
}

std::size_t Interpreter::bindRef(const Ex& arg)
{
    VarRef r;
    if (namesVariable(arg.op)) {
        variablePlace(arg, r);
    } else if (arg.op != Op::Index || !itemRef(arg, r)) {
        r.temp = eval(arg);
        r.writeBack = &arg;
    }
    if (r.pinned)
        Variant::pinArray(r.pinned);
    m_refs.push_back(std::move(r));
    VarRef& bound = m_refs.back();
    if (bound.writeBack)
        bound.direct = &bound.temp;
    return m_refs.size() - 1;
}

// An item of arrays held by a variable, or a character of a string held there:
// every index evaluated once, outermost first, then the arrays on the way made
// this variable's own. False, with nothing evaluated, when the chain does not
// start at a variable, and false when it leads through an object.
bool Interpreter::itemRef(const Ex& target, VarRef& r)
{
    const Ex* root = &target;
    while (root->op == Op::Index)
        root = root->kids[0].get();
    if (!namesVariable(root->op))
        return false;
    std::vector<Variant> indexes;
    chainIndexes(target, indexes);
    Variant* base = storage(*root);
    if (!base || indexes.empty())
        return false;
    ArrayRep* holder = nullptr; // the array the last step went through
    std::size_t holderIndex = 0;
    for (std::size_t i = 0; i + 1 < indexes.size(); ++i) {
        if (!base->isArray())
            return false;
        const std::int64_t ix = indexes[i].toInt();
        Variant* item = itemForWrite(*base, ix);
        holder = base->rawArray();
        holderIndex = itemAt(*base, ix);
        base = item;
    }
    const std::int64_t ix = indexes.back().toInt();
    if (base->isString()) {
        charRef(*root, base, holder, holderIndex, ix, r);
        return true;
    }
    if (!base->isArray())
        return false;
    itemForWrite(*base, ix); // checks the index
    r.pinned = base->rawArray();
    r.index = itemAt(*base, ix);
    return true;
}

// A character passed as a var argument: the routine works on a copy, which goes
// back to the same character of the same string (found now, not again) when
// the routine returns or raises. The string's place is kept in text, or in
// pinned and index for an item of an array.
void Interpreter::charRef(const Ex& root, Variant* text, ArrayRep* holder, std::size_t holderIndex, std::int64_t ix,
                          VarRef& r)
{
    r.temp = indexValue(*text, Variant(ix)); // checks the index
    if (holder) {
        r.pinned = holder;
        r.index = holderIndex;
    } else {
        VarRef place;
        variablePlace(root, place);
        r.text = place.direct;
        r.pinned = place.pinned;
        r.index = place.index;
    }
    r.charIndex = ix;
    r.writeBack = &root; // marks the copy; it goes back to the character
}

void Interpreter::setStringChar(Variant& text, std::int64_t ix, const Variant& v)
{
    if (!text.isString())
        fail(std::string("Cannot index a value of type ") + text.typeName());
    const std::size_t len = textLength(text);
    if (ix < 1 || static_cast<std::size_t>(ix) > len)
        fail("String index out of range: " + std::to_string(ix), "ERangeError");
    std::string piece = v.toString();
    std::string& s = text.mutableString();
    const std::size_t b = utf8Offset(s, static_cast<std::size_t>(ix - 1));
    const std::size_t e = utf8Offset(s, static_cast<std::size_t>(ix));
    s.replace(b, e - b, piece.empty() ? std::string(1, '\0') : piece.substr(0, utf8Offset(piece, 1)));
    hold(text);
}

Variant& Interpreter::refTarget(std::size_t i)
{
    VarRef& r = m_refs[i];
    return r.direct ? *r.direct : pinnedItem(r);
}

// The array item a VarRef keeps, checked: the array may have been shortened meanwhile.
Variant& Interpreter::pinnedItem(const VarRef& r)
{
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
    if (m_refs[i].writeBack) {
        writeBackRef(i, std::move(v));
        return;
    }
    hold(v);
    refTarget(i) = std::move(v);
}

// Where a copy goes back: a character to its place, found when the call
// started; anything else (a property) by assigning the argument again.
void Interpreter::writeBackRef(std::size_t i, Variant v)
{
    const VarRef& r = m_refs[i];
    if (r.charIndex) {
        setStringChar(r.text ? *r.text : pinnedItem(r), r.charIndex, v);
        return;
    }
    const Ex& to = *r.writeBack;
    assign(to, std::move(v)); // may run script code, which may grow m_refs
}

// What a routine left in copies of arguments without a place goes back to them.
void Interpreter::writeBackTemps(std::size_t mark)
{
    for (std::size_t i = mark; i < m_refs.size(); ++i)
        if (m_refs[i].writeBack)
            writeBackRef(i, m_refs[i].temp);
}

// A routine that raises has still changed its var arguments, characters too.
// Properties are not set again while unwinding: that would run script code.
void Interpreter::keepCharsOnRaise(std::size_t mark) noexcept
{
    for (std::size_t i = mark; i < m_refs.size(); ++i) {
        const VarRef& r = m_refs[i];
        if (!r.charIndex)
            continue;
        try {
            setStringChar(r.text ? *r.text : pinnedItem(r), r.charIndex, r.temp);
        } catch (...) {
            // the string was shortened or replaced meanwhile: the raise goes on
        }
    }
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
