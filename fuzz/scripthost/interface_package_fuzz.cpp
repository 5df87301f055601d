// A "get" reply as the service could send it: split into bundle, content
// descriptor and reply, the bundle unpacked into files and the "lng" strings
// read. A bundle that unpacks holds only files with safe names.
#include "scripthost/interfaces/interface_package.h"

#include "core/outside_names.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qv;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ContentDescriptor content;
    content.hash = "kept";
    const ParsedPackage package = ParsePackageText(text, content);
    if (!package.found && !package.bundle.empty())
        std::abort();

    TTextManager texts;
    const std::string error = UnpackFiles(package.bundle, texts);
    if (!error.empty() && !texts.empty())
        std::abort();
    std::size_t lines = 0;
    for (const char* name : {"main.pas", "main.js", "main.ini", "lng"}) {
        if (const TextLines* file = texts.find(name))
            lines += file->size();
        (void)texts.text(name);
    }
    if (lines > package.bundle.size())
        std::abort();
    ReadLngStrings(texts.Get("lng"));
    return 0;
}
