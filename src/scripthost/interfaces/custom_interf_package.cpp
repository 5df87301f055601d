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
    std::string text;
    for (const auto& line : lines)
        text.append(line).append(CRLF);
    return text;
}

void removeFile(const std::string& path)
{
    std::error_code ec;
    if (!path.empty())
        fs::remove(path, ec);
}

} // namespace

void TCustomInterf::ParsePackage(std::string& text)
{
    ParsedPackage parsed = ParsePackageText(text, Content);
    ReplyChanged = parsed.reply != Reply;
    Reply = parsed.reply;
    Replied = true;
    text = parsed.reply;
    TRequest* r = requests();

    if (parsed.found) {
        PackageLines = std::move(parsed.bundle);
        if (FromCache) {
            Updating = true;
            if (Content.complete()) {
                move(InterfEvent::PackageUpdating);
                DeleteCacheFiles();
                CacheAllowed = false;
            } else {
                PackageCopy = PackageLines;
            }
        } else {
            Updating = false;
            PackageReceived = true;
            if (!UnpackPackageLines())
                return;
            move(Content.complete() ? InterfEvent::PackageComplete : InterfEvent::PackageIncomplete);
        }
        if (r)
            r->AddInterface(this);
        return;
    }

    Updating = false;
    if (isTableGame()) {
        if (UnpackPackageLines())
            move(Content.complete() ? InterfEvent::PackageComplete : InterfEvent::PackageIncomplete);
    } else if (Content.complete() && !isMainInterface()) {
        // New content without a package: the interface reopens to fetch it.
        // The main interface cannot reopen itself, so it keeps running.
        Updating = true;
        move(InterfEvent::PackageUpdating);
        DeleteCacheFiles();
        CacheAllowed = false;
        if (r)
            r->AddInterface(this);
    } else if (Initialized && ReplyChanged && hasRootPanel()) {
        fireOnReply();
    }
    windows().setEnabledControls(true, true, false, false);
}

bool TCustomInterf::UnpackPackageLines()
{
    // The compiler thread reads the text files and builds the program that the
    // new package replaces: the compile it supersedes ends first, unused.
    waitForCompiler();
    const std::string error = UnpackFiles(PackageLines, Texts);
    PackageCopy = PackageLines;
    PackageLines.clear();
    if (error.empty())
        return true;
    // A broken package is never run, nor cached.
    PackageCopy.clear();
    ShowScriptError("ParsePackage", error);
    return false;
}

std::string TCustomInterf::LoadPackageCache()
{
    if (isMainInterface())
        return "*";
    const std::optional<std::string> contents = m_cacheFiles->readPackage();
    if (!contents)
        return "*";
    PackageLines = splitLines(*contents);
    return contents->empty() ? "*" : PackageHash(*contents);
}

void TCustomInterf::SavePackageCache()
{
    if (!CacheAllowed) {
        m_cacheFiles->removePackage();
        return;
    }
    if (PackageCopy.empty())
        return;
    m_cacheFiles->writePackage(joinLines(PackageCopy));
    PackageCopy.clear();
}

std::string TCustomInterf::LoadReplyCache()
{
    return m_cacheFiles->readReply(CacheKey);
}

void TCustomInterf::SaveReplyCache(const std::string& text)
{
    if (!CacheAllowed || isTableGame())
        return;
    m_cacheFiles->writeReply(CacheKey, text);
}

void TCustomInterf::DeleteCacheFiles()
{
    m_cacheFiles->removeReply(CacheKey);
    m_cacheFiles->removePackage();
    PackageLines.clear();
    PackageCopy.clear();
}

void TCustomInterf::processContentDownload()
{
    move(InterfEvent::DownloadStarted);
    const fs::path root = fs::path(Dirs.Data) / "content";
    RemoveContentFolder(ContentFolder(), root);
    const std::string file = ArchiveFileName(Content.url);
    if (file.empty() || Dirs.Temp.empty()) {
        writeLog(Name + ": refused content archive " + Content.url);
        move(InterfEvent::DownloadFailed);
        return;
    }
    const std::string target = (fs::path(Dirs.Temp) / file).string();
    if (downloads().download(Content.url, target, Content.size) != DownloadResult::Ok) {
        removeFile(target);
        move(InterfEvent::DownloadFailed);
        return;
    }
    const std::string failure = UnzipContent(target, ContentFolder(), root);
    removeFile(target);
    if (!failure.empty()) {
        writeLog(Name + ": content archive: " + failure);
        move(InterfEvent::DownloadFailed);
        return;
    }
    writeFileAtomic(fs::path(ContentFolder()) / ".hsh",
                    ContentHashText(Content.size, Content.count, Content.stamp));
    move(InterfEvent::DownloadOk);
}

} // namespace qv
