#include "platform/launch.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace qv {

namespace {

UrlOpener& urlOpener()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

bool isWebAddress(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

bool openWebAddress(const std::string& url)
{
    if (!isWebAddress(url))
        return false;
    if (const auto& opener = urlOpener())
        return opener(url);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode));
}

bool startProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const auto& argument : arguments)
        list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), list);
}

void setUrlOpenerForTesting(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

} // namespace qv
