// Script values to the core's values and the configuration's typed values,
// and back, for the host API's bindings.
#pragma once

#include "core/config_value.h"
#include "core/value.h"
#include "engine/limits.h"
#include "engine/value/variant.h"

#include <cstddef>

namespace qv {

// Objects have no core value: they become empty. An array whose copy would
// take more than `maxBytes` (what a program may hold) fails the script's call
// with "Array too large" before anything is copied.
Value ToCoreValue(const engine::Variant& value, std::size_t maxBytes = engine::Limits{}.maxObjectBytes);
// The same check alone, for other copies of a script's array.
void CheckCopySize(const engine::Variant& value, std::size_t maxBytes = engine::Limits{}.maxObjectBytes);
engine::Variant FromCoreValue(const Value& value);

// A script value as a configuration value (the parameter converts it to its
// type); arrays and objects are refused with a script error.
TConfigValue ToConfigValue(const engine::Variant& value);
engine::Variant FromConfigValue(const TConfigValue& value);

} // namespace qv
