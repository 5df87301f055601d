/*
 * Kernels for a binary integer operation whose two operands each sit in a local slot, a global
 * slot, the node's immediate or a child tree. operationTable instantiates IntKernels::run for
 * every operation in kOps and every pair of operand places, and intKernelFor picks the matching
 * one. A kernel returns false when an operand is not a 32-bit integer or smallIntOp returns false,
 * and the caller then takes the general path.
 */
#include "engine/exec/interpreter.h"
#include "engine/exec/kernel_table.h"
#include "engine/exec/kernels.h"
#include "engine/exec/small_arith.h"

namespace qv::engine {

struct IntKernels {
    template <IntOperand Place, int Side>
    static bool operand(Interpreter& in, const Ex& e, std::int64_t& v)
    {
        if constexpr (Place == IntOperand::Const) {
            v = e.imm;
            return true;
        } else if constexpr (Place == IntOperand::Other) {
            // Side 0 reads the left kid and side 1 the right one.
            const Ex& k = *e.kids[Side];
            if (k.intKernel) // an integer tree with a kernel of its own (items have none)
                return k.intKernel(in, k, v);
            if (k.itemRead) { // an item with a kernel of its own, read in place
                const Variant* x = k.itemRead(in, k);
                if (!x)
                    return false;
                v = x->rawInt();
                return x->type() == VType::Int32;
            }
            // Index nodes without a reader of their own go through itemInt, and every other tree
            // goes through evalSmallInt.
            return k.op == Op::Index ? in.itemInt(k, v) : in.evalSmallInt(k, v);
        } else {
            // The left operand's slot is slot and the right operand's is slotB, while a constant
            // on either side reads the single imm.
            std::int32_t slot = Side == 0 ? e.slot : e.slotB;
            const Variant& x =
                Place == IntOperand::Local ? in.m_fp[slot] : in.m_globals[static_cast<std::size_t>(slot)];
            v = x.rawInt();
            return x.type() == VType::Int32;
        }
    }

    template <Op O, IntOperand A, IntOperand B>
    static bool run(Interpreter& in, const Ex& e, std::int64_t& out)
    {
        std::int64_t a, b;
        // The && chain leaves the right operand unread once the left one fails.
        return operand<A, 0>(in, e, a) && operand<B, 1>(in, e, b) && smallIntOp<O>(a, b, out);
    }
};

namespace {

constexpr std::array kOps = {Op::Add, Op::Sub, Op::Mul, Op::IDiv, Op::Mod, Op::And, Op::Or,
                             Op::Xor, Op::Eq,  Op::Ne,  Op::Lt,   Op::Gt,  Op::Le,  Op::Ge};

constexpr auto kKernels = operationTable<IntKernel, IntKernels, kOps>();

} // namespace

IntKernel intKernelFor(Op op, IntOperand left, IntOperand right)
{
    return pickKernel(kOps, kKernels, op, left, right);
}

} // namespace qv::engine
