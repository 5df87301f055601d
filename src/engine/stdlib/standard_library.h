#pragma once
// The standard library: functions, constants and classes every program sees
// through its parent. Each part registers itself into the library.

#include "engine/host/library.h"
#include "engine/host/native_limits.h"

namespace qv::engine {

void registerStringFunctions(Library& lib);
void registerMathFunctions(Library& lib);
void registerDateFunctions(Library& lib);
void registerFormatFunctions(Library& lib);
void registerVariantFunctions(Library& lib);
void registerClasses(Library& lib);
void registerStrings(Library& lib); // TStrings, TStringList

// Format(fmt, args) as the script function computes it.
std::string formatText(HostCall& call, std::string_view fmt, const std::vector<Variant>& args);

} // namespace qv::engine
