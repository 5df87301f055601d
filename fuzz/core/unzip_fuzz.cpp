// Content archives come from the network: any bytes as a zip file either extract
// into the target folder or fail leaving the target as it was, and nothing is ever
// written beside or above the target, nor as a link inside it.
// An input that starts with "PK" is the archive itself; any other input lists
// entries, so that names and entry types are searched directly (a valid archive
// is hard to reach by mutating bytes): one entry a line, a type byte
// (0 file, 1 folder, 2 link, 3 fifo, 4 no type) then "name=content".
#include "core/packing.h"

#include "../../tests/core/zip_writer.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

std::string archiveFrom(std::string_view input)
{
    if (input.starts_with("PK"))
        return std::string(input);
    static constexpr std::uint32_t Modes[] = {0100644, 0040755, 0120777, 0010644, 0};
    std::vector<qv::test::ZipItem> items;
    while (!input.empty()) {
        std::string_view line = input.substr(0, input.find('\n'));
        input.remove_prefix(std::min(input.size(), line.size() + 1));
        if (line.empty())
            continue;
        const std::uint32_t mode = Modes[static_cast<unsigned char>(line[0]) % std::size(Modes)];
        line.remove_prefix(1);
        const std::size_t equals = line.find('=');
        const std::string_view name = line.substr(0, equals);
        const std::string_view content =
            equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
        items.push_back({std::string(name), std::string(content), mode});
    }
    return qv::test::makeZip(items);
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
    qv::fuzz::writeBytes(archive, archiveFrom(std::string_view(reinterpret_cast<const char*>(data), size)));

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
    const bool extracted = qv::UnzipFile(
        archive.string(), target.string(), [](const std::string&) {}, limits);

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
