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

// The kernels of an item held by a Local or Global variable (root), with one
// index or two (twoIndexes), each index a Local, a Global, a Const or Other,
// an integer tree (see Ex::intTree). With one index, second is Other.
ItemReadKernel itemReadKernelFor(IntOperand root, IntOperand first, IntOperand second, bool twoIndexes);
ItemWriteKernel itemWriteKernelFor(IntOperand root, IntOperand first, IntOperand second, bool twoIndexes);

} // namespace qv::engine
