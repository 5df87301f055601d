#include "engine/exec/int_kernels.h"

#include "engine/exec/interpreter.h"

#include <array>
#include <utility>

namespace qv::engine {

struct IntKernels {
    template <IntOperand Place, int Side>
    static bool operand(Interpreter& in, const Ex& e, std::int64_t& v)
    {
        if constexpr (Place == IntOperand::Const) {
            v = e.imm;
            return true;
        } else if constexpr (Place == IntOperand::Other) {
            const Ex& k = *e.kids[Side];
            return k.op == Op::Index ? in.itemInt(k, v) : in.evalSmallInt(k, v);
        } else {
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
        if (!operand<A, 0>(in, e, a) || !operand<B, 1>(in, e, b))
            return false;
        if constexpr (O >= Op::Eq && O <= Op::Ge) {
            switch (O) {
            case Op::Eq:
                out = a == b;
                break;
            case Op::Ne:
                out = a != b;
                break;
            case Op::Lt:
                out = a < b;
                break;
            case Op::Gt:
                out = a > b;
                break;
            case Op::Le:
                out = a <= b;
                break;
            default:
                out = a >= b;
                break;
            }
            return true;
        } else {
            if constexpr (O == Op::IDiv || O == Op::Mod) {
                if (b <= 0)
                    return false;
                out = O == Op::IDiv ? a / b : a % b;
            } else if constexpr (O == Op::Add) {
                out = a + b;
            } else if constexpr (O == Op::Sub) {
                out = a - b;
            } else if constexpr (O == Op::Mul) {
                out = a * b;
            } else if constexpr (O == Op::And) {
                out = a & b;
            } else if constexpr (O == Op::Or) {
                out = a | b;
            } else {
                out = a ^ b;
            }
            return out >= INT32_MIN && out <= INT32_MAX;
        }
    }
};

namespace {

constexpr std::array kOps = {Op::Add, Op::Sub, Op::Mul, Op::IDiv, Op::Mod, Op::And, Op::Or,
                             Op::Xor, Op::Eq,  Op::Ne,  Op::Lt,   Op::Gt,  Op::Le,  Op::Ge};
constexpr std::size_t kPlaces = 4;

template <std::size_t I>
constexpr IntKernel kernelAt()
{
    constexpr Op op = kOps[I / (kPlaces * kPlaces)];
    constexpr auto a = static_cast<IntOperand>(I / kPlaces % kPlaces);
    constexpr auto b = static_cast<IntOperand>(I % kPlaces);
    if constexpr (a == IntOperand::Const && b == IntOperand::Const)
        return nullptr; // folded when the program is built
    else
        return &IntKernels::run<op, a, b>;
}

template <std::size_t... I>
constexpr std::array<IntKernel, sizeof...(I)> kernelTable(std::index_sequence<I...>)
{
    return {kernelAt<I>()...};
}

constexpr auto kKernels = kernelTable(std::make_index_sequence<kOps.size() * kPlaces * kPlaces>());

} // namespace

IntKernel intKernelFor(Op op, IntOperand left, IntOperand right)
{
    for (std::size_t i = 0; i < kOps.size(); ++i)
        if (kOps[i] == op)
            return kKernels[(i * kPlaces + static_cast<std::size_t>(left)) * kPlaces + static_cast<std::size_t>(right)];
    return nullptr;
}

} // namespace qv::engine
