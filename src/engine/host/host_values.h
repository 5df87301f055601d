#pragma once
/// \file
/// Helpers for hosts turning script values into their own: sets (arrays of
/// 2^position elements) to bit masks and back, and TEvent arguments (a
/// procedure's name; nil, "0" or "" for none) to a procedure name.

#include "engine/value/variant.h"

#include <cstdint>
#include <string>

namespace qv::engine {

/// Bit i set for every element 2^i of the array (a number is taken as a mask already).
std::uint64_t setToMask(const Variant& set);
/// The array of elements 2^i for the bits of mask, lowest first.
Variant maskToSet(std::uint64_t mask);
/// The procedure an event argument names; "" for none (nil, "0", "", null).
std::string eventProcedureName(const Variant& v);

} // namespace qv::engine
