/*
 * Checks addresses and hands them or programs to the desktop through Qt, never through a shell.
 * isWebAddress is the gate in front of the opener, which runs only when the check succeeds.
 */
#include "platform/launch.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace qv {

bool isWebAddress(const std::string& url)
{
    // Tolerant parsing accepts sloppy input; the result must still be absolute with a non-empty
    // host, so "http:foo" is refused.
    const QUrl parsed(QString::fromStdString(url), QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

bool openOnDesktop(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode));
}

bool openWebAddress(const std::string& url, const UrlOpener& opener)
{
    // Short-circuit: the opener is never called for a refused address.
    return isWebAddress(url) && opener(url);
}

bool startProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const auto& argument : arguments)
        list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), list);
}

} // namespace qv
