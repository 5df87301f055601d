/*
 * Handles the file-system and process side of a client update. A leftover installer is deleted
 * only when it is a regular file directly inside the temporary folder. A downloaded installer is
 * first checked by its leading bytes, then made executable by its owner and started detached.
 */
#include "app/client_update.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qv {

namespace {

bool isInside(const QString& path, const QString& dir)
{
    // canonicalFilePath is empty for a folder that does not exist, and then the check fails.
    const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
    // Only the direct parent is compared. "/tmp/a/x" is not inside "/tmp", because "/tmp/a"
    // differs from "/tmp".
    const QString canonicalParent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return !canonicalDir.isEmpty() && canonicalParent == canonicalDir;
}

} // namespace

bool RemoveLeftoverInstaller(const std::string& path, const std::string& tempDir)
{
    const QString p = QString::fromStdString(path);
    const QFileInfo info(p);
    // The link test comes first because isFile follows links.
    if (path.empty() || tempDir.empty() || info.isSymLink() || !info.isFile())
        return false;
    if (!isInside(p, QString::fromStdString(tempDir)))
        return false;
    return QFile::remove(p);
}

std::string InstallerTarget(const std::string& tempDir)
{
    // "/tmp" and "/tmp/" both give "/tmp/qv-update-installer".
    return tempDir + (tempDir.ends_with('/') ? "" : "/") + "qv-update-installer";
}

InstallerStart StartInstaller(const std::string& path, bool silent, const std::string& installDir)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {false, "the installer cannot be read: " + file.errorString().toStdString()};
    // A file shorter than four bytes yields fewer bytes and fails the comparison below.
    const QByteArray head = file.read(4);
    file.close();
    if (head.startsWith("MZ"))
        return {false, "the installer is a Windows program and cannot run here"};
    if (head
        != QByteArray("\x7f"
                      "ELF",
                      4))
        return {false, "the installer is not a program of this system"};
    // Replaces all permissions with owner read, write and execute.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList args;
    if (silent)
        args << QStringLiteral("/SILENT");
    args << QStringLiteral("/DIR=") + QString::fromStdString(installDir);
    qint64 pid = 0;
    // The arguments go to the process as a list, with no shell.
    if (!QProcess::startDetached(QString::fromStdString(path), args, {}, &pid))
        return {false, "the installer could not be started"};
    return {true, {}};
}

} // namespace qv
