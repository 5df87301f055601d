#pragma once
// One table of kernels per family: an entry for every operation and pair of
// operand places, filled at compile time.

#include "engine/exec/program.h"

#include <array>
#include <utility>

namespace qv::engine {

constexpr std::size_t kOperandPlaces = 4;

// make.template operator()<operation index, left place, right place>() gives each entry.
template <typename Kernel, std::size_t Ops, typename Make>
constexpr std::array<Kernel, Ops * kOperandPlaces * kOperandPlaces> kernelTable(Make make)
{
    constexpr std::size_t kPairs = kOperandPlaces * kOperandPlaces;
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return std::array<Kernel, sizeof...(I)>{
            make.template operator()<I / kPairs, static_cast<IntOperand>(I / kOperandPlaces % kOperandPlaces),
                                     static_cast<IntOperand>(I % kOperandPlaces)>()...};
    }
    (std::make_index_sequence<Ops * kPairs>());
}

// The table of Runner::run<op, left, right> for every op of ops; two
// constants have no entry (the resolver folds them).
template <typename Kernel, typename Runner, const auto& Ops>
constexpr auto operationTable()
{
    return kernelTable<Kernel, Ops.size()>([]<std::size_t O, IntOperand A, IntOperand B>() -> Kernel {
        if constexpr (A == IntOperand::Const && B == IntOperand::Const)
            return nullptr;
        else
            return &Runner::template run<Ops[O], A, B>;
    });
}

// The entry of op over those places; null when op is not one of ops.
template <typename Kernel, std::size_t Ops>
Kernel pickKernel(const std::array<Op, Ops>& ops,
                  const std::array<Kernel, Ops * kOperandPlaces * kOperandPlaces>& table, Op op, IntOperand left,
                  IntOperand right)
{
    for (std::size_t i = 0; i < Ops; ++i)
        if (ops[i] == op)
            return table[(i * kOperandPlaces + static_cast<std::size_t>(left)) * kOperandPlaces
                         + static_cast<std::size_t>(right)];
    return nullptr;
}

} // namespace qv::engine
