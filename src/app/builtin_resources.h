// The program's built-in texts and interface scripts, entered into the resource
// table at start.
#pragma once

#include <array>
#include <string_view>

namespace qv {

// The built-in interfaces, in the order they are added.
inline constexpr std::array<std::string_view, 5> BuiltInInterfaces = {
    "init", "register", "reminding", "updater", "activate",
};

// Adds the English text ("LNG"/"en"), the card images ("BMP"), and then the built-in interface scripts
// ("QVS"/name) that the build placed among the Qt resources under
// ":/builtin/QVS/<name>". A script the build does not carry is left out.
void AddBuiltInResources();

} // namespace qv
