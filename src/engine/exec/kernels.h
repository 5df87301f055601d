#pragma once
// The kernels (see IntKernel, NumKernel, ItemReadKernel): small functions
// specialised for an operation and the places of its operands, picked when
// the program is built.

#include "engine/exec/program.h"

namespace qv::engine {

// The kernel of op (Add, Sub, Mul, IDiv, Mod, And, Or, Xor, Eq .. Ge) over
// operands in those places; null for any other operation or two constants.
IntKernel intKernelFor(Op op, IntOperand left, IntOperand right);

// The kernel of op (Add, Sub, Mul, FDiv; Neg and Sqrt with the right place
// ignored); null for any other operation or two constants.
NumKernel numKernelFor(Op op, IntOperand left, IntOperand right);

// Where the index of an item compared by an item kernel is: a Local or Global
// slot (Ex::slotB), a constant (Ex::imm), a Local plus a constant (both), or
// any integer tree (the node in Ex::ref).
enum class ItemIndex : std::uint8_t {
    Local,
    Global,
    Const,
    LocalPlusConst,
    Tree
};

// The kernel of comparison op (Eq .. Ge) of an item a[index] of a Local or
// Global array (slot in Ex::slot) with a Local, Global or Const other side
// (Ex::slotC: its slot or its value); null for any other operation or places.
IntKernel itemCompareKernelFor(Op op, IntOperand root, ItemIndex index, IntOperand other, bool late);

// The kernel of a logic And/Or node, a chain of conditions: its value as 0 or 1.
IntKernel chainKernel();

// The kernels of an item held by a Local or Global variable (root), with one
// index or two (twoIndexes), each index a Local, a Global, a Const or Other,
// an integer tree (see Ex::intTree). With one index, second is Other.
// late: the item's arrays may count from another first index (see Ex::lateBounds).
ItemReadKernel itemReadKernelFor(IntOperand root, IntOperand first, IntOperand second, bool twoIndexes, bool late);
ItemWriteKernel itemWriteKernelFor(IntOperand root, IntOperand first, IntOperand second, bool twoIndexes, bool late);

} // namespace qv::engine
