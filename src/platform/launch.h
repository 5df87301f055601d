// Handing a web address or a program over to the desktop.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qv {

// True for an absolute http or https address with a host: the only kind of
// address that is ever handed to the desktop (addresses come from the network).
bool isWebAddress(const std::string& url);

// Hands a checked web address to whoever opens it; true when it was opened.
using UrlOpener = std::function<bool(const std::string& url)>;

// The desktop's own hand-over: the user's browser, the address as one argument.
bool openOnDesktop(const std::string& url);

// Opens a web address with opener (the desktop unless told otherwise). The
// address travels as one argument, never through a shell. Anything but http(s)
// is refused (false).
bool openWebAddress(const std::string& url, const UrlOpener& opener = openOnDesktop);

// Starts a program detached, with an argument vector (no shell); true when started.
bool startProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace qv
