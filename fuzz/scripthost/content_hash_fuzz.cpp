// The content folder's ".hsh" as it may lie on disk, read under a folder name
// from the service, and the archive's file name taken from a download URL.
// Names that are not safe never reach the disk; what is read is bounded.
#include "scripthost/interfaces/content_archive.h"

#include "../fuzz_fields.h"
#include "core/outside_names.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qv;
    static const fs::path root = fs::temp_directory_path() / ("qv-fuzz-content-" + std::to_string(getpid()));
    const auto f = fuzz::fields(data, size, 3);
    const std::string_view folderName = f[0], url = f[1], hashText = f[2];

    fs::create_directories(root / "mwnd_qv");
    {
        std::ofstream out(root / "mwnd_qv" / ".hsh", std::ios::binary | std::ios::trunc);
        out.write(hashText.data(), static_cast<std::streamsize>(hashText.size()));
    }
    const auto own = ReadContentHashFile(root, "mwnd_qv");
    if (!own || own->size() > 4096 || !std::string_view(hashText).starts_with(*own))
        std::abort();
    const auto other = ReadContentHashFile(root, folderName);
    if (other && (!isPlainName(folderName) || folderName != "mwnd_qv"))
        std::abort();

    const std::string archive = ArchiveFileName(url);
    if (!archive.empty() && !isPlainName(archive))
        std::abort();
    return 0;
}
