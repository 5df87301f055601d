// Script values to the core's values and the configuration's typed values,
// and back, for the host API's bindings.
#pragma once

#include "core/config_value.h"
#include "core/value.h"
#include "engine/value/variant.h"

namespace qv {

// Objects have no core value: they become empty.
Value ToCoreValue(const engine::Variant& value);
engine::Variant FromCoreValue(const Value& value);

// A script value as a configuration value (the parameter converts it to its
// type); arrays and objects are refused with a script error.
TConfigValue ToConfigValue(const engine::Variant& value);
engine::Variant FromConfigValue(const TConfigValue& value);

} // namespace qv
