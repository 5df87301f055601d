/*
 * Looks up named bytes by type and name: first in an in-memory table filled by AddResource, then
 * in a file inside the folder registered for that type with AddResourceFolder. Both tables are
 * function-local statics, created on first use and shared by every caller. A folder must be
 * registered before FindResource can reach files of that type, and a table entry always wins over
 * a file of the same name.
 */
#include "core/resources.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <utility>

namespace qv {

namespace {

using ResourceKey = std::pair<std::string, std::string>;

std::map<ResourceKey, std::string>& resourceTable()
{
    static std::map<ResourceKey, std::string> table;
    return table;
}

std::map<std::string, QString, std::less<>>& folderTable()
{
    // std::less<> lets find take the string_view type without building a std::string key first.
    static std::map<std::string, QString, std::less<>> folders;
    return folders;
}

// A name that stays inside its folder.
bool isPlainName(std::string_view name)
{
    // This local rule is looser than the one for outside names: it refuses only an empty name, a
    // leading dot, either separator and NUL.
    return !name.empty() && name.front() != '.'
           && std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

std::optional<std::string> readFromFolder(std::string_view type, std::string_view name)
{
    const auto& folders = folderTable();
    const auto folder = folders.find(type);
    if (folder == folders.end() || !isPlainName(name))
        return std::nullopt;
    // Read failures, such as a missing file, give nullopt rather than an error, just as an unknown
    // type does.
    QFile file(folder->second + QLatin1Char('/') + QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

void AddResourceFolder(std::string_view type, std::string_view folder)
{
    // Registering a type again replaces its folder.
    folderTable()[std::string(type)] = QString::fromUtf8(folder.data(), qsizetype(folder.size()));
}

void AddResource(std::string_view type, std::string_view name, std::string bytes)
{
    // A second AddResource with the same type and name replaces the earlier bytes.
    resourceTable()[{std::string(type), std::string(name)}] = std::move(bytes);
}

std::optional<std::string> FindResource(std::string_view type, std::string_view name)
{
    const auto& table = resourceTable();
    const auto it = table.find({std::string(type), std::string(name)});
    if (it == table.end())
        return readFromFolder(type, name);
    return it->second;
}

} // namespace qv
