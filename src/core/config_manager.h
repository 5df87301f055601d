// The typed configuration store: parameters grouped in named sections, grouped in a
// named manager. Local parameters (and every parameter of a section "i__") persist
// in the manager's INI file; remote ones travel through the service as one line of
// text (config_text.cpp). Main thread only.
#pragma once

#include "core/config_value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace qv {

class TConfigSection;
class TConfigManager;
class IniDocument;

class TConfigParam {
public:
    using TConfigParamChangedEvent = std::function<void(TConfigParam& param, const TConfigValue& oldValue)>;
    using TNotifyEvent = std::function<void(QObject* sender)>;
    using TGetStringEvent = std::function<void(TConfigParam& sender, std::string& text)>;

    TConfigParam(TConfigSection& section, std::string name, TConfigParamType type, const TConfigValue& defaultValue,
                 bool local, bool visible);

    std::string Name;
    TConfigSection& Owner;
    const TConfigParamType ParamType;
    TConfigValue DefaultValue;
    TConfigValue OldValue;
    bool IsLocal = false;
    bool IsChanged = false;
    bool IsLoaded = false;
    bool Visible = false;
    bool IsReadOnly = false;
    bool EventPending = false;
    // Item names of cpEnum and cpSet parameters; always empty for the other types.
    // Filled from EnumSource when first needed (mutable: a const read may fill it).
    mutable std::vector<std::string> EnumItems;
    // Makes the full item list when the items given at registration do not
    // suffice (a stored item not among them, an index past them) or a caller
    // shows the list: for lists whose making is costly, such as the sound devices.
    mutable std::function<std::vector<std::string>()> EnumSource;
    TConfigParamChangedEvent OnChanged;
    TNotifyEvent OnVisualization;
    TGetStringEvent OnFormat;

    const TConfigValue& Value() const { return m_value; }
    // Converts v to the parameter's type and changes the value (read-only check,
    // change flags, the change event or its deferral).
    void SetValue(const TConfigValue& v);
    // Typed reads; a value of another kind is converted.
    bool AsBool() const;
    std::int32_t AsInt() const;
    std::uint32_t AsUint() const;
    double AsFloat() const;
    std::string AsString() const;

    // Takes the full list from EnumSource, once; before reading EnumItems whole.
    void FillEnumItems() const;
    void addEnums(const std::vector<std::string>& enums);
    void addEnum(std::string_view item);
    void SetReadonly() { IsReadOnly = true; }

    // "manager.section.name", as messages name the parameter.
    std::string Path() const;

    int EnumIndex(std::string_view text) const;
    std::uint32_t TextToBits(std::string_view text) const;
    std::string BitsToText() const;

    void ReadIni(const IniDocument& ini);
    // Writes (or deletes) the parameter's key; returns false when it left the key alone.
    bool WriteIni(IniDocument& ini) const;

    // The remote text form: "{name,value}" or empty (local, or unchanged when
    // onlyChanged). Serialize marks the parameter as sent; TextForm does not.
    std::string Serialize(bool onlyChanged);
    std::string TextForm(bool onlyChanged) const;
    bool SetFromString(std::string_view text);

private:
    friend class TConfigSection;
    // The value a received text gives; nothing for an item the list does not
    // have. A number that cannot be read raises.
    std::optional<TConfigValue> valueFromText(std::string_view text) const;
    void resetToDefault();
    bool enumIndexInRange(std::int64_t index) const;
    void deliverChange();

    TConfigValue m_value;
};

class TConfigSection {
public:
    TConfigSection(TConfigManager& owner, std::string name);
    virtual ~TConfigSection();

    std::string Name;
    TConfigManager& Owner;
    bool IsChanged = false;
    bool IsReadOnly = false;

    TConfigParam& RegisterLocalParam(std::string_view aName, TConfigParamType aType, const TConfigValue& aDefVal,
                                     bool aSettings = false);
    TConfigParam& RegisterRemoteParam(std::string_view aName, TConfigParamType aType, const TConfigValue& aDefVal,
                                      bool aSettings = false);
    bool paramExists(std::string_view aName) const;
    TConfigParam* FindParam(std::string_view name) const;
    // The value of a registered parameter; an unregistered name is logged and raises.
    const TConfigValue& GetParam(std::string_view name) const;
    void SetParam(std::string_view name, const TConfigValue& value);
    // The item list of a registered parameter (empty for types without items).
    std::vector<std::string>& GetEnums(std::string_view name);

    int Count() const { return static_cast<int>(m_params.size()); }
    TConfigParam& Param(int index) const { return *m_params.at(static_cast<std::size_t>(index)); }
    void SetReadonly() { IsReadOnly = true; }
    void ResetToDefaults();
    void ClearOnChanged();
    void LoadFromIni(const IniDocument& ini, bool reloadChangedParameters);
    void SaveToIni(IniDocument& ini) const;

    std::string Serialize(bool onlyChanged);
    std::string TextForm(bool onlyChanged) const;
    bool Deserialize(std::string_view text);

private:
    TConfigParam& registerParam(std::string_view aName, TConfigParamType aType, const TConfigValue& aDefVal,
                                bool aSettings, bool local);
    enum class Access {
        Read,
        Write
    };
    std::string unregisteredMessage(std::string_view name, Access access) const;

    std::vector<std::unique_ptr<TConfigParam>> m_params;
};

class TConfigManager {
public:
    explicit TConfigManager(std::string name);
    virtual ~TConfigManager();
    TConfigManager(const TConfigManager&) = delete;
    TConfigManager& operator=(const TConfigManager&) = delete;

    std::string Name;
    bool Deserializing = false;
    bool PrivateOnly = false;
    std::string PrivateSerializedParams;
    bool StatusChangedEventWhenSerialized = false;
    // A received text that holds what other clients wrote (a table's state):
    // a section or parameter not registered here, or a value it cannot take,
    // is passed over so that the rest of the text still applies.
    bool SkipsUnknownItems = false;
    // What the last Deserialize passed over: how many, and the first few as
    // "section.parameter".
    std::size_t SkippedCount = 0;
    std::vector<std::string> SkippedItems;
    // The user was told that the file could not be read: once per run is
    // enough, however often scripts load it again.
    bool ReadFailureTold = false;

    // The section of that name, created (and appended) when missing.
    TConfigSection& Sections(std::string_view name);
    bool SectionExists(std::string_view name) const;
    TConfigSection* FindSection(std::string_view name) const;
    int count() const { return static_cast<int>(m_sections.size()); }
    TConfigSection& Section(int index) const { return *m_sections.at(static_cast<std::size_t>(index)); }
    void RemoveSectionsNotIn(const std::vector<std::string>& names);
    // Takes the sections not named out of the list and hands them to the caller,
    // who frees them once no walk over the sections can still hold one.
    std::vector<std::unique_ptr<TConfigSection>> DetachSectionsNotIn(const std::vector<std::string>& names);

    // The INI file is Name + ".ini" in the configuration folder (by default the
    // data folder's "config"). A name that cannot be a plain file name raises.
    void SetConfigFolder(std::string folder) { m_configFolder = std::move(folder); }
    std::string ConfigFolder() const;
    std::string IniFilePath() const;
    void Load(bool reloadChangedParameters = false);
    // Writes atomically (temporary file, then rename), readable by the user only.
    virtual void Save();

    std::string Serialize(bool onlyChanged);
    bool Deserialize(std::string_view text);
    void FireDeferredEvents();
    bool StatusChangedEventSerialized() const;

private:
    // The stored values are no longer changes.
    void markSaved();
    bool applySections(std::string_view list);
    friend class TConfigSection;
    void noteSkipped(std::string item);

    std::vector<std::unique_ptr<TConfigSection>> m_sections;
    std::string m_configFolder;
};

// A manager name is used as a file name: plain characters, no folder part.
bool IsValidConfigName(std::string_view name);

} // namespace qv
