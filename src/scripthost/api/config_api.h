// The script object "Config": the application's configuration manager with
// its sections and parameters. Scripts hold sections and parameters as weak
// handles that this object makes; a handle is checked against the manager on
// every use, so a section the manager has dropped is a script error, never a
// dangling pointer. Event handlers a script leaves on a parameter do nothing
// once its program is cleared or freed.
#pragma once

#include "engine/value/object.h"
#include "scripthost/api/api_registrar.h"

#include <map>
#include <memory>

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

    engine::Variant managerValue() const;
    engine::Variant sectionValue(TConfigSection& section);
    engine::Variant paramValue(TConfigParam& param);

    // The live section or parameter behind a handle (nil gives null).
    TConfigSection* section(const engine::Variant& handle) const;
    TConfigParam* param(const engine::Variant& handle) const;

private:
    void bindParams(ApiBindings& b);
    void bindParamEvents(ApiBindings& b);
    void bindSections(ApiBindings& b);
    void bindManager(ApiBindings& b);
    engine::Variant handle(void* object, const char* cls);

    TConfigManager* m_manager;
    std::unique_ptr<engine::ObjectAnchor> m_anchor;
    std::map<const void*, std::unique_ptr<engine::ObjectAnchor>> m_handles;
};

} // namespace qv
