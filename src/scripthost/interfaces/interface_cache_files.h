// The cache files of one interface in the signed-in user's cache folder: its
// package ("<name>.interface") and its last reply ("<name><key>.data"), packed
// with the application's codec. What is cached, and when, the interface decides.
#pragma once

#include <optional>
#include <string>

namespace qv {

class IDownloadHost;
class ISessionHost;

class InterfaceCacheFiles {
public:
    InterfaceCacheFiles(std::string interfaceName, ISessionHost& session, IDownloadHost& codec);

    // The package's text; none when there is no cached package.
    std::optional<std::string> readPackage() const;
    void writePackage(const std::string& text) const;
    void removePackage() const;
    // The reply cached under key; empty when there is none.
    std::string readReply(const std::string& key) const;
    // An empty text removes the cached reply.
    void writeReply(const std::string& key, const std::string& text) const;
    void removeReply(const std::string& key) const;

private:
    // The file's path; empty without a cache folder for the user.
    std::string file(const std::string& suffix) const;

    std::string m_name;
    ISessionHost& m_session;
    IDownloadHost& m_codec;
};

} // namespace qv
