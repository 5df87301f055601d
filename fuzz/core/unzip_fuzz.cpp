// Content archives come from the network: any bytes as a zip file either extract
// into the target folder or fail leaving the target as it was, and nothing is ever
// written beside or above the target, nor as a link inside it.
#include "core/packing.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using qv::fuzz::check;

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Every path under folder, with a mark for its type, links not followed.
std::set<std::string> treeOf(const fs::path& folder)
{
    std::set<std::string> tree;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        check(fs::is_regular_file(status) || fs::is_directory(status), "only files and folders are extracted");
        const std::string mark = fs::is_directory(status) ? "/" : ":" + std::to_string(fs::file_size(it->path()));
        tree.insert(fs::relative(it->path(), folder).string() + mark);
    }
    return tree;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // outer/root/{archive.zip, box/target}: ".." from the target, or from its
    // parent, lands in a folder that is checked.
    static const qv::fuzz::ScratchFolder outer;
    const fs::path root = outer.path() / "root";
    const fs::path archive = root / "archive.zip";
    const fs::path box = root / "box";
    const fs::path target = box / "target";
    fs::remove_all(root);
    fs::create_directories(box);
    qv::fuzz::writeBytes(archive, std::string_view(reinterpret_cast<const char*>(data), size));

    // Odd sizes extract over an existing folder (the merge path).
    const bool existing = size % 2 == 1;
    if (existing) {
        fs::create_directories(target / "sub");
        qv::fuzz::writeBytes(target / "keep.txt", "kept");
        qv::fuzz::writeBytes(target / "sub" / "a", "old");
    }
    const std::set<std::string> before = existing ? treeOf(target) : std::set<std::string>{};

    qv::UnzipLimits limits;
    limits.maxTotalBytes = 4 * 1024 * 1024;
    limits.maxEntries = 1000;
    const bool extracted = qv::UnzipFile(archive.string(), target.string(), [](const std::string&) {}, limits);

    check(namesIn(outer.path()) == std::set<std::string>{"root"}, "nothing written above the target's parent");
    check(namesIn(root) == std::set<std::string>{"archive.zip", "box"}, "nothing written beside the target's parent");
    const std::set<std::string> inBox = namesIn(box);
    if (extracted || existing) {
        check(inBox == std::set<std::string>{"target"}, "only the target beside the target");
        const std::set<std::string> after = treeOf(target);
        if (!extracted)
            check(after == before, "a failed extraction leaves the target as it was");
    } else {
        check(inBox.empty(), "a failed extraction leaves no folder");
    }
    return 0;
}
