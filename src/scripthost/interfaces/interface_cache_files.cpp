/*
 * Builds each cache path from Dirs.Cache, the user folder of the session's account, and the
 * interface name with a suffix, then reads or writes it with the codec's unpacker or packer. An
 * empty path, when there is no cache root or no usable folder name, makes every read give nothing
 * and every write or remove do nothing.
 */
#include "scripthost/interfaces/interface_cache_files.h"

#include "core/glob.h"
#include "scripthost/interfaces/download_host.h"
#include "scripthost/interfaces/interface_cache.h"
#include "scripthost/interfaces/session_host.h"

#include <filesystem>

namespace qv {

namespace {

void removeFile(const std::string& file)
{
    // Failures of remove go into ec and are ignored, so a missing file is not an error.
    if (file.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

} // namespace

InterfaceCacheFiles::InterfaceCacheFiles(std::string interfaceName, ISessionHost& session, IDownloadHost& codec)
    : m_name(std::move(interfaceName))
    , m_session(session)
    , m_codec(codec)
{ }

std::string InterfaceCacheFiles::file(const std::string& suffix) const
{
    if (Dirs.Cache.empty())
        return {};
    const auto folder = userCacheFolder(Dirs.Cache, m_session.accountName());
    return folder ? (*folder / (m_name + suffix)).string() : std::string();
}

std::optional<std::string> InterfaceCacheFiles::readPackage() const
{
    const std::string path = file(".interface");
    // The existence check keeps two cases apart: a missing package gives nullopt, while an
    // unreadable one gives empty text.
    if (path.empty() || !std::filesystem::exists(path))
        return std::nullopt;
    return ReadCacheFile(path, m_codec.unpacker());
}

void InterfaceCacheFiles::writePackage(const std::string& text) const
{
    const std::string path = file(".interface");
    if (!path.empty())
        WriteCacheFile(path, text, m_codec.packer());
}

void InterfaceCacheFiles::removePackage() const
{
    removeFile(file(".interface"));
}

std::string InterfaceCacheFiles::readReply(const std::string& key) const
{
    // The key follows the name: key "_k" reads "<name>_k.data", and an empty key reads
    // "<name>.data".
    const std::string path = file(key + ".data");
    return path.empty() ? std::string() : ReadCacheFile(path, m_codec.unpacker());
}

void InterfaceCacheFiles::writeReply(const std::string& key, const std::string& text) const
{
    const std::string path = file(key + ".data");
    if (path.empty())
        return;
    // An empty reply removes the file, since reading an empty reply already means there is none.
    if (text.empty())
        removeFile(path);
    else
        WriteCacheFile(path, text, m_codec.packer());
}

void InterfaceCacheFiles::removeReply(const std::string& key) const
{
    removeFile(file(key + ".data"));
}

} // namespace qv
