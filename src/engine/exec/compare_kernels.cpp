#include "engine/exec/interpreter.h"
#include "engine/exec/kernels.h"
#include "engine/exec/small_arith.h"

#include <array>
#include <utility>

namespace qv::engine {

// An item compared with a variable or a constant (board[p + 1] = who) in one
// function: the array, the index and the other side are read where they are,
// with no kernel of the item's own to call. Any value not a 32-bit integer,
// anything not an array and an index out of range answer false: the general
// path then reads the same again and raises what it must.
struct ItemCompareKernels {
    template <ItemIndex Ix>
    static bool index(Interpreter& in, const Ex& e, std::int64_t& ix)
    {
        if constexpr (Ix == ItemIndex::Const) {
            ix = e.imm;
            return true;
        } else if constexpr (Ix == ItemIndex::Tree) {
            return in.evalSmallInt(*static_cast<const Ex*>(e.ref), ix);
        } else {
            const Variant& x =
                Ix == ItemIndex::Global ? in.m_globals[static_cast<std::size_t>(e.slotB)] : in.m_fp[e.slotB];
            ix = x.rawInt() + (Ix == ItemIndex::LocalPlusConst ? e.imm : 0);
            return x.type() == VType::Int32;
        }
    }

    // Late: the array may be a variant array of another first index than 0.
    template <Op O, IntOperand Root, ItemIndex Ix, IntOperand Other, bool Late>
    static bool run(Interpreter& in, const Ex& e, std::int64_t& out)
    {
        const Variant& root =
            Root == IntOperand::Local ? in.m_fp[e.slot] : in.m_globals[static_cast<std::size_t>(e.slot)];
        std::int64_t ix;
        if (root.type() != VType::Array || !index<Ix>(in, e, ix))
            return false;
        if constexpr (Late)
            ix -= root.rawArray()->low;
        const std::vector<Variant>& items = root.rawArray()->items;
        if (static_cast<std::uint64_t>(ix) >= items.size())
            return false;
        const Variant& item = items[static_cast<std::size_t>(ix)];
        std::int64_t other = e.slotC;
        if constexpr (Other != IntOperand::Const) {
            const Variant& x =
                Other == IntOperand::Local ? in.m_fp[e.slotC] : in.m_globals[static_cast<std::size_t>(e.slotC)];
            if (x.type() != VType::Int32)
                return false;
            other = x.rawInt();
        }
        return item.type() == VType::Int32 && smallIntOp<O>(item.rawInt(), other, out);
    }
};

// A chain of conditions (a and b and c) reached through its node's kernel, so
// that a condition's inline path tests for nothing more (see Interpreter::evalBool).
struct ChainKernel {
    static bool run(Interpreter& in, const Ex& e, std::int64_t& out)
    {
        const bool decides = e.op == Op::Or; // the first condition of this value ends the chain
        for (const ExPtr& k : e.kids) {
            if (in.evalBool(*k) == decides) {
                out = decides;
                return true;
            }
        }
        out = !decides;
        return true;
    }
};

IntKernel chainKernel()
{
    return &ChainKernel::run;
}

namespace {

constexpr std::array kCompares = {Op::Eq, Op::Ne, Op::Lt, Op::Gt, Op::Le, Op::Ge};
constexpr std::size_t kRoots = 2;   // Local, Global
constexpr std::size_t kIndexes = 5; // see ItemIndex
constexpr std::size_t kOthers = 3;  // Local, Global, Const

template <bool Late>
constexpr auto itemCompareTable()
{
    return []<std::size_t... I>(std::index_sequence<I...>)
    {
        return std::array<IntKernel, sizeof...(I)>{&ItemCompareKernels::run<
            kCompares[I / (kRoots * kIndexes * kOthers)], static_cast<IntOperand>(I / (kIndexes * kOthers) % kRoots),
            static_cast<ItemIndex>(I / kOthers % kIndexes), static_cast<IntOperand>(I % kOthers), Late>...};
    }
    (std::make_index_sequence<kCompares.size() * kRoots * kIndexes * kOthers>());
}

constexpr auto kItemCompares = itemCompareTable<false>();
constexpr auto kLateItemCompares = itemCompareTable<true>();

} // namespace

IntKernel itemCompareKernelFor(Op op, IntOperand root, ItemIndex index, IntOperand other, bool late)
{
    if (root == IntOperand::Const || root == IntOperand::Other || other == IntOperand::Other)
        return nullptr;
    for (std::size_t i = 0; i < kCompares.size(); ++i)
        if (kCompares[i] == op)
            return (late ? kLateItemCompares : kItemCompares)[((i * kRoots + static_cast<std::size_t>(root)) * kIndexes
                                                               + static_cast<std::size_t>(index))
                                                                  * kOthers
                                                              + static_cast<std::size_t>(other)];
    return nullptr;
}

} // namespace qv::engine
