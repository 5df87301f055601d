/*
 * childPath builds a child path only from text that isSafeRelativePath accepts. That check splits
 * the text on "/" and runs each element through isSafeName's length and character rules, and the
 * joined result must still pass isBelow.
 */
#include "service/safe_names.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::size_t MaxNameLength = 100;
constexpr std::size_t MaxPathLength = 400;

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || c == '-' || c == '.';
}

} // namespace

bool isSafeName(std::string_view name)
{
    if (name.empty() || name.size() > MaxNameLength || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), isNameChar);
}

bool isSafeRelativePath(std::string_view path)
{
    if (path.empty() || path.size() > MaxPathLength)
        return false;
    // Only one trailing slash is dropped: "a/" passes, but "a//" leaves an empty last element and
    // fails.
    if (path.back() == '/')
        path.remove_suffix(1);
    while (true) {
        const auto slash = path.find('/');
        // With no slash left, substr(0, npos) takes the whole rest, which is the final element.
        if (!isSafeName(path.substr(0, slash)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        path.remove_prefix(slash + 1);
    }
}

std::optional<std::filesystem::path> childPath(const std::filesystem::path& folder,
                                               std::string_view relative)
{
    if (!isSafeRelativePath(relative))
        return std::nullopt;
    auto path = folder / std::filesystem::path(std::string(relative));
    if (!isBelow(path, folder))
        return std::nullopt;
    return path;
}

} // namespace qv
