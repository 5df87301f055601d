// An interface's package: parsing a "get" reply, the package and reply cache,
// and the content download.
#include "core/glob.h"
#include "core/log.h"
#include "scripthost/interfaces/content_archive.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/interface_cache.h"
#include "service/request/request_text.h"

#include <filesystem>

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string joinLines(const std::vector<std::string>& lines)
{
    // Each line gets CRLF, the last one too: {"a","b"} gives "a\r\nb\r\n".
    std::string text;
    for (const auto& line : lines)
        text.append(line).append(CRLF);
    return text;
}

void removeFile(const std::string& path)
{
    // Errors are ignored, and an empty path removes nothing.
    std::error_code ec;
    if (!path.empty())
        fs::remove(path, ec);
}

} // namespace

void TCustomInterf::ParsePackage(std::string& text)
{
    ParsedPackage parsed = ParsePackageText(text, m_content);
    // The change is judged against the previous reply before it is overwritten; the caller's text
    // is left holding the reply alone, without the package.
    m_replyChanged = parsed.reply != m_reply;
    m_reply = parsed.reply;
    m_replied = true;
    text = parsed.reply;
    TRequest* r = requests();

    if (parsed.found) {
        m_packageLines = std::move(parsed.bundle);
        // When the running program came from the cache, the fresh package marks an update. With
        // complete content, the cache is dropped and disabled; otherwise the lines are kept in
        // m_packageCopy for SavePackageCache().
        if (m_fromCache) {
            m_updating = true;
            if (m_content.complete()) {
                move(InterfEvent::PackageUpdating);
                DeleteCacheFiles();
                m_cacheAllowed = false;
            } else {
                m_packageCopy = m_packageLines;
            }
        } else {
            m_updating = false;
            m_packageReceived = true;
            // A package that fails to unpack is not queued for the pump.
            if (!UnpackPackageLines())
                return;
            move(m_content.complete() ? InterfEvent::PackageComplete : InterfEvent::PackageIncomplete);
        }
        if (r)
            r->AddInterface(this);
        return;
    }

    m_updating = false;
    // With no package in the reply, a table game unpacks the lines it already holds.
    if (isTableGame()) {
        if (UnpackPackageLines())
            move(m_content.complete() ? InterfEvent::PackageComplete : InterfEvent::PackageIncomplete);
    } else if (m_content.complete() && !isMainInterface()) {
        // New content without a package: the interface reopens to fetch it.
        // The main interface cannot reopen itself, so it keeps running.
        m_updating = true;
        move(InterfEvent::PackageUpdating);
        DeleteCacheFiles();
        m_cacheAllowed = false;
        if (r)
            r->AddInterface(this);
    } else if (m_initialized && m_replyChanged && hasRootPanel()) {
        // A running interface hears of a reply only when it differs from the last one.
        fireOnReply();
    }
    windows().setEnabledControls(true, true, false, false);
}

bool TCustomInterf::UnpackPackageLines()
{
    // The compiler thread reads the text files and builds the program that the
    // new package replaces: the compile it supersedes ends first, unused.
    waitForCompiler();
    // The files land in m_texts; m_packageCopy keeps the lines so that SavePackageCache() can
    // write them later.
    const std::string error = UnpackFiles(m_packageLines, m_texts);
    m_packageCopy = m_packageLines;
    m_packageLines.clear();
    if (error.empty())
        return true;
    // A broken package is never run, nor cached.
    m_packageCopy.clear();
    ShowScriptError("ParsePackage", error);
    return false;
}

bool TCustomInterf::openFromPackageCache()
{
    // This only opens when LoadPackageCache() has already filled m_packageLines.
    if (m_packageLines.empty())
        return false;
    m_reply = LoadReplyCache();
    if (!UnpackPackageLines())
        return false;
    move(InterfEvent::PackageIncomplete);
    m_fromCache = true;
    return true;
}

std::string TCustomInterf::LoadPackageCache()
{
    if (isMainInterface())
        return "*";
    const std::optional<std::string> contents = m_cacheFiles->readPackage();
    if (!contents)
        return "*";
    m_packageLines = splitLines(*contents);
    // "*" stands for the main interface, a missing file and an empty one alike; anything else
    // gives the package's hash.
    return contents->empty() ? "*" : PackageHash(*contents);
}

void TCustomInterf::SavePackageCache()
{
    // With caching off, an old package file is removed rather than left on disk.
    if (!m_cacheAllowed) {
        m_cacheFiles->removePackage();
        return;
    }
    if (m_packageCopy.empty())
        return;
    m_cacheFiles->writePackage(joinLines(m_packageCopy));
    // Clearing the copy means each received package is written once; a second call writes nothing.
    m_packageCopy.clear();
}

std::string TCustomInterf::LoadReplyCache()
{
    return m_cacheFiles->readReply(m_cacheKey);
}

void TCustomInterf::SaveReplyCache(const std::string& text)
{
    // Table games never cache their reply.
    if (!m_cacheAllowed || isTableGame())
        return;
    m_cacheFiles->writeReply(m_cacheKey, text);
}

void TCustomInterf::DeleteCacheFiles()
{
    m_cacheFiles->removeReply(m_cacheKey);
    m_cacheFiles->removePackage();
    m_packageLines.clear();
    m_packageCopy.clear();
}

void TCustomInterf::processContentDownload()
{
    move(InterfEvent::DownloadStarted);
    const fs::path root = fs::path(Dirs.Data) / "content";
    // The old content goes before the download, so a failed install never leaves old and new files
    // mixed.
    RemoveContentFolder(ContentFolder(), root);
    const std::string file = ArchiveFileName(m_content.url);
    if (file.empty() || Dirs.Temp.empty()) {
        contentNotInstalled("_app_error_content_refused", "refused content archive " + m_content.url);
        return;
    }
    const std::string target = (fs::path(Dirs.Temp) / file).string();
    if (const DownloadResult got = downloads().download(m_content.url, target, m_content.size);
        got != DownloadResult::Ok) {
        removeFile(target);
        if (got == DownloadResult::Cancelled)
            move(InterfEvent::DownloadFailed); // the user's own choice: nothing to explain
        else if (got == DownloadResult::WrongSize)
            contentNotInstalled("_app_error_content_size", "content archive " + m_content.url + " is not of the "
                                                               + std::to_string(m_content.size) + " bytes announced");
        else
            contentNotInstalled("_app_error_content_download", "content archive " + m_content.url + " not downloaded");
        return;
    }
    const std::string failure = UnzipContent(target, ContentFolder(), root);
    // The archive is removed whether unzipping worked or not.
    removeFile(target);
    if (!failure.empty()) {
        // A writable content root means the archive itself was at fault, so it is reported as
        // refused.
        contentNotInstalled(CanWriteBelow(root) ? "_app_error_content_refused" : "_app_error_content_not_written",
                            "content archive: " + failure);
        return;
    }
    // The hash file is written last, after every file is unpacked; if it cannot be written, the
    // folder is removed.
    if (!writeFileAtomic(fs::path(ContentFolder()) / ".hsh",
                         ContentHashText(m_content.size, m_content.count, m_content.stamp))) {
        RemoveContentFolder(ContentFolder(), root);
        contentNotInstalled("_app_error_content_not_written", "content hash file not written");
        return;
    }
    move(InterfEvent::DownloadOk);
}

void TCustomInterf::contentNotInstalled(std::string_view reasonKey, const std::string& detail)
{
    writeLog(m_name + ": " + detail);
    move(InterfEvent::DownloadFailed);
    std::string reason = speech().lang(reasonKey);
    // Only the first "%s" becomes the data folder.
    if (const auto at = reason.find("%s"); at != std::string::npos)
        reason.replace(at, 2, Dirs.Data);
    ShowErrorText("_app_error_interface_not_installed", reason);
}

} // namespace qv
