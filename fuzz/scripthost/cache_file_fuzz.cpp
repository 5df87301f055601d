// The per-user cache files (".interface", ".data") as they may lie on disk after
// a crash or tampering: read through the real unpacking, then used as a cached
// package is. Anything but "ok" and a packed text reads as no cache; what was
// written reads back as its lines.
#include "scripthost/interfaces/interface_cache.h"
#include "scripthost/interfaces/interface_package.h"

#include "service/request/request.h"
#include "service/request/request_text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path scratchFile()
{
    static const std::filesystem::path file = [] {
        auto folder = std::filesystem::temp_directory_path() / ("qv-fuzz-cache-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        return folder / "dlgs_a.interface";
    }();
    return file;
}

std::string asLines(std::string_view text)
{
    std::string out;
    for (const auto& line : qv::splitLines(text))
        out.append(line).append(qv::CRLF);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qv;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = scratchFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string contents = ReadCacheFile(file, coreUnpack);
    if (!bytes.starts_with("ok") && !contents.empty())
        std::abort();
    // As a cached package is used: hashed for the "get", then parsed and unpacked.
    (void)PackageHash(contents);
    ContentDescriptor content;
    TTextManager texts;
    UnpackFiles(ParsePackageText(contents, content).bundle, texts);

    if (!WriteCacheFile(file, bytes, corePack) || ReadCacheFile(file, coreUnpack) != asLines(bytes))
        std::abort();
    return 0;
}
