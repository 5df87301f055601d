#pragma once
// The arithmetic of the interpreter's shortcuts over small numbers, one
// function per operation, shared by the tree walkers and the kernels. Each
// answers false where the general path must decide (an error to raise, a
// result outside 32 bits), which then computes the same again.

#include "engine/exec/program.h"

#include <cmath>

namespace qv::engine {

// Integers: operands and results are 32-bit; a division needs a positive divisor.
template <Op O>
inline bool smallIntOp(std::int64_t a, std::int64_t b, std::int64_t& out)
{
    if constexpr (O >= Op::Eq && O <= Op::Ge) {
        if constexpr (O == Op::Eq)
            out = a == b;
        else if constexpr (O == Op::Ne)
            out = a != b;
        else if constexpr (O == Op::Lt)
            out = a < b;
        else if constexpr (O == Op::Gt)
            out = a > b;
        else if constexpr (O == Op::Le)
            out = a <= b;
        else
            out = a >= b;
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
            static_assert(O == Op::Xor);
            out = a ^ b;
        }
        return out >= INT32_MIN && out <= INT32_MAX;
    }
}

// Numbers: integers stay integers while both sides are; a Double on either
// side makes the operation real. Division by zero and a Sqrt that is not
// finite are left to the general path.
template <Op O>
inline bool smallNumOp(const SmallNum& a, const SmallNum& b, SmallNum& out)
{
    if constexpr (O == Op::Neg) {
        if (a.isInt && a.i == INT32_MIN)
            return false;
        out = a.isInt ? SmallNum{true, -a.i, 0} : SmallNum{false, 0, -a.d};
        return true;
    } else if constexpr (O == Op::Sqrt) {
        out = {false, 0, std::sqrt(a.real())};
        return std::isfinite(out.d);
    } else if constexpr (O == Op::FDiv) {
        double y = b.real();
        if (y == 0)
            return false;
        out = {false, 0, a.real() / y};
        return true;
    } else {
        static_assert(O == Op::Add || O == Op::Sub || O == Op::Mul);
        if (a.isInt && b.isInt) {
            std::int64_t r = O == Op::Add ? a.i + b.i : O == Op::Sub ? a.i - b.i : a.i * b.i;
            out = {true, r, 0};
            return r >= INT32_MIN && r <= INT32_MAX;
        }
        double x = a.real(), y = b.real();
        out = {false, 0, O == Op::Add ? x + y : O == Op::Sub ? x - y : x * y};
        return true;
    }
}

} // namespace qv::engine
