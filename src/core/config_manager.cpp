#include "core/config_manager.h"

#include "core/atomic_file.h"
#include "core/config_ini.h"
#include "core/files.h"
#include "core/funcs_text.h"
#include "core/glob.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qv {

namespace fs = std::filesystem;

bool IsValidConfigName(std::string_view name)
{
    if (name.empty() || name.size() > 200 || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
               || c == '-' || c == '.';
    });
}

TConfigManager::TConfigManager(std::string name)
    : Name(std::move(name))
{ }

TConfigManager::~TConfigManager() = default;

TConfigSection* TConfigManager::FindSection(std::string_view name) const
{
    const std::string wanted = NormalizeConfigName(name);
    for (const auto& section : m_sections) {
        if (section->Name == wanted)
            return section.get();
    }
    return nullptr;
}

TConfigSection& TConfigManager::Sections(std::string_view name)
{
    if (TConfigSection* section = FindSection(name))
        return *section;
    m_sections.push_back(std::make_unique<TConfigSection>(*this, NormalizeConfigName(name)));
    return *m_sections.back();
}

bool TConfigManager::SectionExists(std::string_view name) const
{
    return FindSection(name) != nullptr;
}

void TConfigManager::RemoveSectionsNotIn(const std::vector<std::string>& names)
{
    DetachSectionsNotIn(names);
}

std::vector<std::unique_ptr<TConfigSection>> TConfigManager::DetachSectionsNotIn(const std::vector<std::string>& names)
{
    std::vector<std::unique_ptr<TConfigSection>> kept;
    std::vector<std::unique_ptr<TConfigSection>> detached;
    for (auto& section : m_sections)
        (InArray(section->Name, names) ? kept : detached).push_back(std::move(section));
    m_sections = std::move(kept);
    return detached;
}

std::string TConfigManager::ConfigFolder() const
{
    if (!m_configFolder.empty())
        return m_configFolder;
    if (Dirs.Data.empty())
        throw EConfigFileError("The data folder is not known yet");
    return (fs::path(Dirs.Data) / "config").string();
}

std::string TConfigManager::IniFilePath() const
{
    if (!IsValidConfigName(Name))
        throw EConfigError("Invalid configuration name: " + Name);
    return (fs::path(ConfigFolder()) / (Name + ".ini")).string();
}

namespace {

// Settings files are a few kilobytes; this bound only keeps a wrong file out.
constexpr std::size_t MaxSettingsFileBytes = 8 * 1024 * 1024;

std::string readWholeFile(const fs::path& path)
{
    try {
        return ReadRegularFile(path.string(), MaxSettingsFileBytes);
    } catch (const std::runtime_error& e) {
        throw EConfigFileError(std::string("The configuration file cannot be read: ") + e.what());
    }
}

} // namespace

void TConfigManager::Load(bool reloadChangedParameters)
{
    const fs::path path = IniFilePath();
    if (!fs::exists(path))
        return;
    const std::string text = readWholeFile(path);
    if (!IniDocument::LooksLikeSettings(text))
        throw EConfigFileError("The configuration file cannot be read: " + path.string()
                               + " holds no settings line (binary data or another encoding)");
    const IniDocument ini = IniDocument::Parse(text);
    // By index: a change handler may create sections.
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        m_sections[i]->LoadFromIni(ini, reloadChangedParameters);
}

void TConfigManager::Save()
{
    const fs::path path = IniFilePath();
    const fs::path folder = path.parent_path();
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            throw EConfigFileError("Cannot create " + folder.string() + ": " + ec.message());
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    const bool existed = fs::exists(path, ec);
    // An unreadable file's lines are kept as they are: nothing of it is lost.
    IniDocument ini = existed ? IniDocument::Parse(readWholeFile(path)) : IniDocument();
    for (const auto& section : m_sections)
        section->SaveToIni(ini);
    const std::string text = ini.Text();
    // Everything at its default and no file yet: no file either. An empty file
    // needs no room on the disk, so on a full one it would be the only trace of
    // a first start whose real settings could not be saved.
    if (text.empty() && !existed) {
        markSaved();
        return;
    }
    try {
        WriteFileAtomically(path, text);
    } catch (const std::runtime_error& e) {
        throw EConfigFileError(e.what());
    }
    markSaved();
}

void TConfigManager::markSaved()
{
    // Only now are the values stored: a failed write keeps them marked as changed.
    for (const auto& section : m_sections) {
        for (int i = 0; i < section->Count(); ++i) {
            TConfigParam& param = section->Param(i);
            if (param.IsLocal || section->Name == "i__")
                param.IsChanged = false;
        }
    }
}

} // namespace qv
