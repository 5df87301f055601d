// The rule between outside names (from the service, scripts, archives) and the
// file system: whatever it lets through is plain elements, and a path built from
// it stays below its folder.
#include "core/outside_names.h"

#include "../fuzz_fields.h"

#include <cstdlib>
#include <string_view>

namespace fs = std::filesystem;
using namespace std::string_view_literals;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool plainElement(std::string_view element)
{
    return !element.empty() && element != "." && element != ".." && element.size() <= qv::MaxOutsideElementLength
           && element.find_first_of("/\\:\0"sv) == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qv;
    const auto f = fuzz::fields(data, size, 2);
    const std::string_view name = f[1];

    if (isPlainName(name))
        check(plainElement(name) && name.front() != '.' && name.size() <= MaxPlainNameLength);
    if (const auto path = parseOutsidePath(name)) {
        check(!path->parts.empty());
        for (const auto& part : path->parts)
            check(plainElement(part));
    }
    const fs::path folder = fs::path("/data/content") / std::string(f[0]);
    if (const auto child = outsideChildPath(folder, name)) {
        check(isBelow(*child, folder));
        for (const auto& element : child->lexically_normal().lexically_relative(folder.lexically_normal()))
            check(element != ".." && element != ".");
    }
    return 0;
}
