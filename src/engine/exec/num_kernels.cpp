/*
 * Builds the number kernels. For each of Add, Sub, Mul, FDiv, Neg and Sqrt and each pair of
 * operand places, operationTable makes a function that reads the operands as SmallNum and hands
 * them to smallNumOp. numKernelFor picks the one for a node's operation and places.
 */
#include "engine/exec/interpreter.h"
#include "engine/exec/kernel_table.h"
#include "engine/exec/kernels.h"
#include "engine/exec/small_arith.h"

namespace qv::engine {

struct NumKernels {
    template <IntOperand Place, int Side>
    static bool operand(Interpreter& in, const Ex& e, SmallNum& v)
    {
        const Variant* x;
        if constexpr (Place == IntOperand::Const)
            x = &e.k;
        else if constexpr (Place == IntOperand::Other)
            return in.numLeaf(*e.kids[Side], v);
        else if constexpr (Place == IntOperand::Local)
            x = &in.m_fp[Side == 0 ? e.slot : e.slotB];
        else
            x = &in.m_globals[static_cast<std::size_t>(Side == 0 ? e.slot : e.slotB)];
        // A Double is taken as is; anything else is read raw but accepted only as Int32, so a
        // false return sends the caller down the general path.
        if (x->type() == VType::Double) {
            v.isInt = false;
            v.d = x->rawDouble();
            return true;
        }
        v.isInt = true;
        v.i = x->rawInt();
        return x->type() == VType::Int32;
    }

    template <Op O, IntOperand A, IntOperand B>
    static bool run(Interpreter& in, const Ex& e, SmallNum& out)
    {
        SmallNum a, b;
        // Neg and Sqrt read only the left operand and pass it as both arguments of smallNumOp.
        if constexpr (O == Op::Neg || O == Op::Sqrt)
            return operand<A, 0>(in, e, a) && smallNumOp<O>(a, a, out);
        else
            return operand<A, 0>(in, e, a) && operand<B, 1>(in, e, b) && smallNumOp<O>(a, b, out);
    }
};

namespace {

constexpr std::array kOps = {Op::Add, Op::Sub, Op::Mul, Op::FDiv, Op::Neg, Op::Sqrt};

constexpr auto kKernels = operationTable<NumKernel, NumKernels, kOps>();

} // namespace

NumKernel numKernelFor(Op op, IntOperand left, IntOperand right)
{
    return pickKernel(kOps, kKernels, op, left, right);
}

} // namespace qv::engine
