// Handing a web address or a program over to the desktop.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qv {

// True for an absolute http or https address with a host: the only kind of
// address that is ever handed to the desktop (addresses come from the network).
bool isWebAddress(const std::string& url);

// Opens a web address in the user's browser. The address travels as one argument,
// never through a shell. Anything but http(s) is refused (false).
bool openWebAddress(const std::string& url);

// Starts a program detached, with an argument vector (no shell); true when started.
bool startProgram(const std::string& program, const std::vector<std::string>& arguments);

// Tests replace the desktop hand-over to see what would be opened; an empty
// function restores the desktop's own.
using UrlOpener = std::function<bool(const std::string& url)>;
void setUrlOpenerForTesting(UrlOpener opener);

} // namespace qv
