// The script object "Config": the application's configuration manager with
// its sections and parameters. Scripts hold sections and parameters as weak
// handles that this object makes; a handle is checked against the managers it
// serves on every use, so a section a manager has dropped is a script error,
// never a dangling pointer. Event handlers a script leaves on a parameter do
// nothing once its program is cleared or freed. Other managers (a table
// game's state) are served through the same members, under their own classes.
#pragma once

#include "engine/value/object.h"
#include "scripthost/api/api_registrar.h"
#include "scripthost/api/host_strings.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

class TConfigManager;
class TConfigParam;
class TConfigSection;

class ConfigApi {
public:
    // Without a manager "Config" is nil.
    explicit ConfigApi(TConfigManager* manager);
    ~ConfigApi();
    ConfigApi(const ConfigApi&) = delete;
    ConfigApi& operator=(const ConfigApi&) = delete;

    void bind(ApiBindings& bindings);
    // Tells the user, by the language key of a sentence, that the settings
    // file could not be read or written, or what the start found wrong with
    // the data folder; argument is the text for the sentence's "%s".
    void setFileFailureNotice(std::function<void(std::string_view messageKey, const std::string& argument)> notice)
    {
        m_fileFailed = std::move(notice);
    }

    engine::Variant managerValue() const;
    // A section's handle; seats travel under a class descending from TConfigSection.
    // Without a class, the class its manager gives such a section (see serve).
    engine::Variant sectionValue(TConfigSection& section, const char* cls = nullptr);
    engine::Variant paramValue(TConfigParam& param);

    // Serves another manager: its script object is managerValue (of a class
    // descending from TConfigManager); sectionClass, when given, is a class
    // its sections may also travel under, and the sections for which isOfClass
    // answers true are of that class wherever they reach a script (a game's
    // seats are TPlayers, also as a parameter's Owner).
    void serve(TConfigManager& manager, engine::Variant managerValue, std::string sectionClass = {},
               std::function<bool(const TConfigSection&)> isOfClass = {});
    // The manager is going away: its handles and its sections' read as freed.
    void forget(const TConfigManager& manager);
    // The section is being freed: handles to it and its parameters read as freed.
    void forgetSection(const TConfigSection& section);

    // The live section or parameter behind a handle (nil gives null).
    TConfigSection* section(const engine::Variant& handle) const;
    TConfigParam* param(const engine::Variant& handle) const;

private:
    void bindParams(ApiBindings& b);
    void bindParamEvents(ApiBindings& b);
    void bindSections(ApiBindings& b);
    void bindManager(ApiBindings& b);
    engine::Variant handle(void* object, const char* cls);
    TConfigManager& managerOf(const engine::HostCall& c) const;
    engine::Variant ownerValue(const TConfigSection& section) const;
    bool isSection(const void* object) const;
    void fileFailed(std::string_view messageKey, const std::string& detail) const;
    TConfigParam* liveParam(const void* object) const;

    struct Served {
        TConfigManager* manager;
        engine::Variant value;
        std::string sectionClass;
        std::function<bool(const TConfigSection&)> isOfClass;
    };
    // The item names of a section's parameter as a TStrings, one list a parameter.
    engine::Variant enumsValue(TConfigSection& section, const std::string& name);

    std::unique_ptr<engine::ObjectAnchor> m_anchor;
    std::vector<Served> m_served;
    std::vector<std::string> m_sectionClasses;
    std::map<std::pair<const void*, std::string>, std::unique_ptr<engine::ObjectAnchor>> m_handles;
    std::map<const void*, std::unique_ptr<HostStringList>> m_enumLists;
    std::function<void(std::string_view, const std::string&)> m_fileFailed;
};

} // namespace qv
