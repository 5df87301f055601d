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

    template <IntOperand Place, bool Write>
    static Variant* step(Interpreter& in, const Ex& e, Variant* base, std::int32_t where, std::size_t kid)
    {
        if (base->type() != VType::Array)
            return nullptr;
        std::int64_t ix = index<Place>(in, e, where, kid);
        ArrayRep* rep = base->rawArray();
        if (static_cast<std::uint64_t>(ix) >= rep->items.size())
            in.indexOutOfRange(ix);
        if constexpr (Write) {
            if (rep->refs != 1 && !rep->byReference) { // a value array held elsewhere as well: this holder's own copy
                base->mutableItems();
                in.hold(*base);
                rep = base->rawArray();
            }
        }
        return &rep->items[static_cast<std::size_t>(ix)];
    }

    template <IntOperand Root, IntOperand First, IntOperand Second, bool Write>
    static Variant* reach(Interpreter& in, const Ex& e)
    {
        Variant* base = Root == IntOperand::Local ? &in.m_fp[e.slot] : &in.m_globals[static_cast<std::size_t>(e.slot)];
        base = step<First, Write>(in, e, base, e.slotB, 1);
        if constexpr (Second != IntOperand::Other) {
            if (base)
                base = step<Second, Write>(in, e, base, e.slotC, 2);
        }
        return base;
    }

    template <IntOperand Root, IntOperand First, IntOperand Second>
    static const Variant* read(Interpreter& in, const Ex& e)
    {
        return reach<Root, First, Second, false>(in, e);
    }

    template <IntOperand Root, IntOperand First, IntOperand Second>
    static Variant* write(Interpreter& in, const Ex& e)
    {
        return reach<Root, First, Second, true>(in, e);
    }
};

namespace {

// The roots as the table's operations: a Local or a Global variable.
constexpr std::array kRoots = {Op::Local, Op::Global};

template <typename Kernel, bool Write>
constexpr auto itemTable()
{
    return kernelTable<Kernel, kRoots.size()>([]<std::size_t R, IntOperand A, IntOperand B>() -> Kernel {
        constexpr IntOperand root = R == 0 ? IntOperand::Local : IntOperand::Global;
        if constexpr (Write)
            return &ItemKernels::write<root, A, B>;
        else
            return &ItemKernels::read<root, A, B>;
    });
}

constexpr auto kReads = itemTable<ItemReadKernel, false>();
constexpr auto kWrites = itemTable<ItemWriteKernel, true>();

Op rootOp(IntOperand root)
{
    return root == IntOperand::Local ? Op::Local : root == IntOperand::Global ? Op::Global : Op::Nop;
}

} // namespace

ItemReadKernel itemReadKernelFor(IntOperand root, IntOperand first, IntOperand second)
{
    return pickKernel(kRoots, kReads, rootOp(root), first, second);
}

ItemWriteKernel itemWriteKernelFor(IntOperand root, IntOperand first, IntOperand second)
{
    return pickKernel(kRoots, kWrites, rootOp(root), first, second);
}

} // namespace qv::engine
