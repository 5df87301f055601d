/*
 * Checks names that arrive from outside before they become file paths below a folder.
 * parseOutsidePath splits a name into plain elements or refuses it; outsideChildPath joins those
 * elements onto a folder and then confirms with isBelow, by normalised path text alone, that the
 * result stays inside. resolvesBelow makes the same check after links are resolved, so it only
 * works for paths that already exist on disk. isPlainName is the narrower test for a single
 * element.
 */
#include "core/outside_names.h"

#include <algorithm>

namespace qv {

namespace fs = std::filesystem;

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool isRefusedChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Control characters below 0x20 (NUL included), DEL and ':' are refused anywhere in the name,
    // not only in one element.
    return u < 0x20 || u == 0x7f || c == ':';
}

bool isPlainNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == '.';
}

} // namespace

std::string OutsidePath::joined() const
{
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty())
            out += '/';
        out += part;
    }
    return out;
}

std::optional<OutsidePath> parseOutsidePath(std::string_view name)
{
    if (name.empty() || name.size() > MaxOutsidePathLength || isSeparator(name.front()))
        return std::nullopt;
    if (std::any_of(name.begin(), name.end(), isRefusedChar))
        return std::nullopt;
    OutsidePath path;
    // A trailing separator marks a folder entry. The loop below never sees an empty element after
    // it, because start then equals name.size().
    path.folder = isSeparator(name.back());
    std::size_t start = 0;
    while (start < name.size()) {
        const auto end = std::find_if(name.begin() + static_cast<std::ptrdiff_t>(start), name.end(), isSeparator);
        const auto stop = static_cast<std::size_t>(end - name.begin());
        const std::string_view part = name.substr(start, stop - start);
        // Example: "a\\b/./c/" gives the parts a, b and c with folder set. Empty elements from
        // "a//b" and "." are dropped, but a single ".." anywhere refuses the whole name.
        if (part == ".." || part.size() > MaxOutsideElementLength)
            return std::nullopt;
        if (!part.empty() && part != ".")
            path.parts.emplace_back(part);
        start = stop + 1;
    }
    // Names made only of separators and dots, such as "./" or ".", reach this point with no parts.
    if (path.parts.empty())
        return std::nullopt;
    return path;
}

bool isPlainName(std::string_view name)
{
    // The leading-dot test stops ".", ".." and hidden names here. The character set already
    // excludes both separators and ':'.
    if (name.empty() || name.size() > MaxPlainNameLength || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), isPlainNameChar);
}

bool isBelow(const fs::path& path, const fs::path& folder)
{
    const auto base = folder.lexically_normal();
    const auto rel = path.lexically_normal().lexically_relative(base);
    // lexically_relative gives an empty path when the roots differ, and "." when path equals
    // folder. Neither counts as strictly below.
    if (rel.empty() || rel == ".")
        return false;
    return *rel.begin() != "..";
}

std::optional<fs::path> outsideChildPath(const fs::path& folder, std::string_view name)
{
    const auto parsed = parseOutsidePath(name);
    if (!parsed)
        return std::nullopt;
    fs::path path = folder;
    for (const auto& part : parsed->parts)
        path /= part;
    if (!isBelow(path, folder))
        return std::nullopt;
    return path;
}

bool resolvesBelow(const fs::path& path, const fs::path& folder)
{
    std::error_code ec;
    // canonical fails on a path that does not exist. Any failure, for the folder or for the path,
    // answers false rather than throwing.
    const fs::path root = fs::canonical(folder, ec);
    if (ec)
        return false;
    const fs::path real = fs::canonical(path, ec);
    return !ec && isBelow(real, root);
}

} // namespace qv
