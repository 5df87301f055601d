#pragma once
// The integer kernels (see IntKernel): one small function per operation and
// pair of operand places, picked when the program is built.

#include "engine/exec/program.h"

namespace qv::engine {

// The kernel of op (Add, Sub, Mul, IDiv, Mod, And, Or, Xor, Eq .. Ge) over
// operands in those places; null for any other operation or two constants.
IntKernel intKernelFor(Op op, IntOperand left, IntOperand right);

} // namespace qv::engine
