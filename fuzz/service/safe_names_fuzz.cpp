// The checks that stand between names from the service (interface kinds and
// names, unit names, archive entries) and the file system. Whatever they let
// through is one plain element, or a path that stays below its folder.
#include "service/safe_names.h"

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

bool plainElement(std::string_view name)
{
    return !name.empty() && name.front() != '.' && name.find_first_of("/\\:\0"sv) == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qv;
    const auto f = fuzz::fields(data, size, 2);
    const std::string_view name = f[1];

    if (isSafeName(name))
        check(plainElement(name) && name.size() <= 100);
    if (isSafeRelativePath(name)) {
        std::string_view rest = name.ends_with('/') ? name.substr(0, name.size() - 1) : name;
        for (const auto& element : fs::path(std::string(rest)))
            check(plainElement(element.string()));
    }
    const fs::path folder = fs::path("/data/content") / std::string(f[0]);
    if (const auto child = childPath(folder, name)) {
        check(isBelow(*child, folder));
        for (const auto& element : child->lexically_normal().lexically_relative(folder.lexically_normal()))
            check(element != ".." && element != ".");
    }
    return 0;
}
