#include "engine/exec/interpreter.h"
#include "engine/exec/kernel_table.h"
#include "engine/exec/kernels.h"

namespace qv::engine {

struct ItemKernels {
    // One index: where is a slot or, for a constant, the index itself; an
    // integer tree (Other) is the kid, which reads only variables and constants.
    template <IntOperand Place>
    static std::int64_t index(Interpreter& in, const Ex& e, std::int32_t where, std::size_t kid)
    {
        if constexpr (Place == IntOperand::Const) {
            return where;
        } else if constexpr (Place == IntOperand::Other) {
            const Ex& k = *e.kids[kid];
            std::int64_t n;
            return in.evalSmallInt(k, n) ? n : in.indexOfSlow(k);
        } else {
            const Variant& x =
                Place == IntOperand::Local ? in.m_fp[where] : in.m_globals[static_cast<std::size_t>(where)];
            return x.type() == VType::Int32 ? x.rawInt() : in.indexOfSlow(*e.kids[kid]);
        }
    }

    // Late: the array may be a variant array of another first index than 0.
    template <IntOperand Place, bool Write, bool Late>
    static Variant* step(Interpreter& in, const Ex& e, Variant* base, std::int32_t where, std::size_t kid)
    {
        if (base->type() != VType::Array)
            return nullptr;
        std::int64_t ix = index<Place>(in, e, where, kid);
        ArrayRep* rep = base->rawArray();
        if constexpr (Late)
            ix -= rep->low;
        if (static_cast<std::uint64_t>(ix) >= rep->items.size())
            in.indexOutOfRange(Late ? ix + rep->low : ix);
        if constexpr (Write) {
            if (rep->refs != 1 && !rep->byReference) { // a value array held elsewhere as well: this holder's own copy
                base->mutableItems();
                in.hold(*base);
                rep = base->rawArray();
            }
        }
        return &rep->items[static_cast<std::size_t>(ix)];
    }

    // SecondTree: a second index that is an integer tree (Second is then Other).
    template <IntOperand Root, IntOperand First, IntOperand Second, bool Write, bool SecondTree, bool Late>
    static Variant* reach(Interpreter& in, const Ex& e)
    {
        Variant* base = Root == IntOperand::Local ? &in.m_fp[e.slot] : &in.m_globals[static_cast<std::size_t>(e.slot)];
        base = step<First, Write, Late>(in, e, base, e.slotB, 1);
        if constexpr (Second != IntOperand::Other || SecondTree) {
            if (base)
                base = step<Second, Write, Late>(in, e, base, e.slotC, 2);
        }
        return base;
    }

    template <IntOperand Root, IntOperand First, IntOperand Second, bool SecondTree, bool Late>
    static const Variant* read(Interpreter& in, const Ex& e)
    {
        return reach<Root, First, Second, false, SecondTree, Late>(in, e);
    }

    template <IntOperand Root, IntOperand First, IntOperand Second, bool SecondTree, bool Late>
    static Variant* write(Interpreter& in, const Ex& e)
    {
        return reach<Root, First, Second, true, SecondTree, Late>(in, e);
    }
};

namespace {

// The roots as the table's operations: a Local or a Global variable.
constexpr std::array kRoots = {Op::Local, Op::Global};

// SecondTree: the entries whose second place is Other read a second index that is an integer tree.
template <typename Kernel, bool Write, bool SecondTree, bool Late>
constexpr auto itemTable()
{
    return kernelTable<Kernel, kRoots.size()>([]<std::size_t R, IntOperand A, IntOperand B>() -> Kernel {
        constexpr IntOperand root = R == 0 ? IntOperand::Local : IntOperand::Global;
        constexpr bool tree = SecondTree && B == IntOperand::Other;
        if constexpr (Write)
            return &ItemKernels::write<root, A, B, tree, Late>;
        else
            return &ItemKernels::read<root, A, B, tree, Late>;
    });
}

constexpr auto kReads = itemTable<ItemReadKernel, false, false, false>();
constexpr auto kWrites = itemTable<ItemWriteKernel, true, false, false>();
constexpr auto kTreeReads = itemTable<ItemReadKernel, false, true, false>();
constexpr auto kTreeWrites = itemTable<ItemWriteKernel, true, true, false>();
constexpr auto kLateReads = itemTable<ItemReadKernel, false, false, true>();
constexpr auto kLateWrites = itemTable<ItemWriteKernel, true, false, true>();
constexpr auto kLateTreeReads = itemTable<ItemReadKernel, false, true, true>();
constexpr auto kLateTreeWrites = itemTable<ItemWriteKernel, true, true, true>();

Op rootOp(IntOperand root)
{
    return root == IntOperand::Local ? Op::Local : root == IntOperand::Global ? Op::Global : Op::Nop;
}

} // namespace

ItemReadKernel itemReadKernelFor(IntOperand root, IntOperand first, IntOperand second, bool twoIndexes, bool late)
{
    if (late)
        return pickKernel(kRoots, twoIndexes ? kLateTreeReads : kLateReads, rootOp(root), first, second);
    return pickKernel(kRoots, twoIndexes ? kTreeReads : kReads, rootOp(root), first, second);
}

ItemWriteKernel itemWriteKernelFor(IntOperand root, IntOperand first, IntOperand second, bool twoIndexes, bool late)
{
    if (late)
        return pickKernel(kRoots, twoIndexes ? kLateTreeWrites : kLateWrites, rootOp(root), first, second);
    return pickKernel(kRoots, twoIndexes ? kTreeWrites : kWrites, rootOp(root), first, second);
}

} // namespace qv::engine
