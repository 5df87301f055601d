/*
 * Helpers of the per-user cache: lower-case hex hashes, the user's folder from the lower-cased
 * account name, files read and written as "ok" plus the packed contents, and the keys built from a
 * package's text or a start's parameters. Writing goes through writeFileAtomic, which creates the
 * folder first and turns any exception into a logged false.
 */
#include "scripthost/interfaces/interface_cache.h"

#include "core/atomic_file.h"
#include "core/log.h"
#include "core/outside_names.h"
#include "core/packing.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace qv {

std::string md5LowerHex(std::string_view text)
{
    // Lower-casing makes the result lower-case whatever case MD5Hex returns.
    std::string hex = MD5Hex(text);
    for (char& c : hex)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

std::optional<std::filesystem::path> userCacheFolder(const std::filesystem::path& cacheRoot, std::string_view account)
{
    // "Bob" and "bob" share the folder "bob"; a name that isPlainName refuses gives no folder at
    // all.
    std::string lower(account);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!isPlainName(lower))
        return std::nullopt;
    return cacheRoot / lower;
}

std::string ReadCacheFile(const std::filesystem::path& file, const UnpackFn& unpack)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The two bytes of "ok" are skipped before unpacking; a file that fails to unpack reads as
    // empty, just like a missing one.
    if (!data.starts_with("ok"))
        return {};
    auto contents = unpack(std::string_view(data).substr(2));
    return contents ? *contents : std::string();
}

bool writeFileAtomic(const std::filesystem::path& file, std::string_view text)
{
    try {
        // An exception from creating the folder or from writing is caught below and logged.
        std::filesystem::create_directories(file.parent_path());
        WriteFileAtomically(file, text);
        return true;
    } catch (const std::exception& e) {
        writeLog("Cannot write " + file.string() + ": " + e.what());
        return false;
    }
}

bool WriteCacheFile(const std::filesystem::path& file, std::string_view contents, const PackFn& pack)
{
    return writeFileAtomic(file, "ok" + pack(contents));
}

std::string PackageHash(std::string_view packageText)
{
    std::string flat;
    flat.reserve(packageText.size());
    // Line breaks are dropped, so "a\r\nb" and "a\nb" both hash "ab".
    for (char c : packageText) {
        if (c != '\r' && c != '\n')
            flat += c;
    }
    return SHA1Hex(flat);
}

std::string CacheKey(const std::vector<std::string>& paramTexts)
{
    if (paramTexts.empty())
        return {};
    // {"1","x"} joins to "_1_x", and the key is "_" followed by the MD5 of that text.
    std::string joined;
    for (const auto& p : paramTexts)
        joined.append("_").append(p);
    return "_" + md5LowerHex(joined);
}

std::string ContentHashText(std::uint32_t size, std::int32_t count, std::string_view stamp)
{
    // Size 1024, count 3 and stamp "s" hash the text "1024/3/s"; a negative count keeps its minus
    // sign.
    return md5LowerHex(std::to_string(size) + "/" + std::to_string(count) + "/" + std::string(stamp));
}

} // namespace qv
