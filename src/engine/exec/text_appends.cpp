// Text built piece by piece: "s := s + a + b" and BasicScript's "s = s & a & b".

#include "engine/exec/interpreter.h"
#include "engine/exec/operators.h"

namespace qv::engine {

Variant Interpreter::concatValues(Variant a, const Variant& b)
{
    if (!a.isString())
        a = Variant(varText(a));
    std::string text = b.isString() ? std::string() : varText(b);
    std::string_view add = b.isString() ? b.stringView() : std::string_view(text);
    checkString(a.stringView().size() + add.size());
    a.appendText(add);
    return a;
}

// The same result as joining s and the pieces left to right and storing it,
// but while every piece is text (after VarToStr for &) they are appended to
// s where it is. The pieces are all evaluated first, against s as it was:
// one may read s, or even store into it.
void Interpreter::appendPieces(const Ex& e)
{
    const Ex& target = *e.kids[0];
    Variant& slot = rootOf(target);
    const std::size_t count = e.kids.size() - 1;
    Variant old = e.concat && !slot.isString() ? Variant(varText(slot)) : slot;
    // The pieces of a usual statement stay on the stack.
    constexpr std::size_t kInline = 8;
    Variant inlinePieces[kInline];
    std::vector<Variant> heapPieces(count > kInline ? count : 0);
    Variant* pieces = count > kInline ? heapPieces.data() : inlinePieces;
    std::size_t have = 0;
    std::size_t bytes = old.isString() ? old.stringView().size() : 0;
    bool text = old.isString();
    while (text && have < count) {
        Variant v = eval(*e.kids[have + 1]);
        if (e.concat && !v.isString())
            v = Variant(varText(v));
        text = v.isString();
        if (text) {
            bytes += v.stringView().size();
            checkString(bytes); // where joining them one by one would fail
        }
        pieces[have++] = std::move(v);
    }
    if (text) {
        // Nothing can fail from here: s takes the pieces in place unless a piece replaced it.
        Variant* into = &slot;
        Variant result;
        if (slot.isString() && slot.rawStr() == old.rawStr()) {
            old = Variant(); // s alone holds its text again, unless it is shared
        } else {
            result = std::move(old);
            into = &result;
        }
        for (std::size_t i = 0; i < have; ++i)
            into->appendText(pieces[i].stringView());
        if (into == &result) {
            if (!fitsAsIs(e.coerce, result))
                result = coerceTo(e.coerce, result);
            slot = std::move(result);
        }
        hold(slot);
        return;
    }
    // A piece that is not text: "+" from here on, as the expression would have.
    Variant r = std::move(old);
    for (std::size_t i = 0; i < count; ++i) {
        Variant v = i < have ? std::move(pieces[i]) : eval(*e.kids[i + 1]);
        r = addValues(std::move(r), v, e.joins);
    }
    if (!fitsAsIs(e.coerce, r))
        r = coerceTo(e.coerce, r);
    hold(r);
    slot = std::move(r);
}

} // namespace qv::engine
