// The interface package a "get" reply carries: the file bundle, the content
// descriptor and the reply lines around them.
#pragma once

#include "scripthost/interfaces/text_manager.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Keys "h", "u", "s", "c", "m" of the content descriptor.
struct ContentDescriptor {
    std::string hash = "*"; // "h": kept until replaced
    std::string url;        // "u"
    std::uint32_t size = 0; // "s"
    std::int32_t count = 0; // "c"
    std::string stamp;      // "m"

    bool complete() const { return size != 0 && count != 0 && !stamp.empty() && !url.empty(); }
    // Every parse starts with "u", "s", "c" and "m" empty; "h" stays.
    void reset();
};

struct ParsedPackage {
    bool found = false;              // an "[INTERF_BEGIN]" was seen
    std::vector<std::string> bundle; // the file bundle's lines, untrimmed
    std::string reply;               // the remaining lines joined by CR LF
};

// Splits a reply text into bundle, descriptor (written into content) and reply.
ParsedPackage ParsePackageText(std::string_view text, ContentDescriptor& content);

// Fills texts from a bundle: header lines "name=count" each followed by count
// lines. Empty on success, else why the bundle was refused; a refused bundle
// leaves texts empty.
std::string UnpackFiles(const std::vector<std::string>& bundle, TTextManager& texts);

} // namespace qv
