/*
 * Exposes configuration managers, their sections and their parameters to scripts. Every served
 * manager sits in m_served, and script handles for sections and parameters are anchors in
 * m_handles keyed by address and class. Each call checks that an address still belongs to a served
 * manager's section or parameter before using it, and raises "Object was freed" otherwise. serve
 * adds a manager with its script value and an optional section class chosen by a predicate, while
 * forget drops a manager together with its sections' handles and enum lists. File errors from Load
 * and Save are logged and reported through m_fileFailed instead of failing the script.
 */
#include "scripthost/api/config_api.h"

#include "core/config_manager.h"
#include "core/files.h"
#include "core/funcs_text.h"
#include "core/log.h"
#include "engine/script.h"
#include "scripthost/api/functions_api.h"
#include "scripthost/api/host_objects.h"
#include "scripthost/api/script_object.h"
#include "scripthost/api/value_conversion.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

// Accepts only integers from cpBool to cpSet inclusive; any other number raises a script error
// that names it.
TConfigParamType paramType(const Variant& v)
{
    const std::int64_t type = v.toInt();
    if (type < cpBool || type > cpSet)
        throw TScriptError("Invalid parameter type: " + std::to_string(type));
    return static_cast<TConfigParamType>(type);
}

// Compares addresses only, so a stale pointer is matched against live sections without ever being
// read.
bool sectionOf(const TConfigManager& manager, const void* object)
{
    for (int i = 0; i < manager.count(); ++i)
        if (&manager.Section(i) == object)
            return true;
    return false;
}

// Also by address: it gives back the live parameter the address names, or nullptr when none does.
TConfigParam* paramOf(const TConfigSection& section, const void* object)
{
    for (int p = 0; p < section.Count(); ++p)
        if (&section.Param(p) == object)
            return &section.Param(p);
    return nullptr;
}

// Walks every section of the manager until one holds the address.
TConfigParam* paramOf(const TConfigManager& manager, const void* object)
{
    for (int i = 0; i < manager.count(); ++i)
        if (TConfigParam* found = paramOf(manager.Section(i), object))
            return found;
    return nullptr;
}

} // namespace

// The constructor's manager is served with no section class and no predicate; "tconfigsection"
// seeds the lower-case class list that section() accepts.
ConfigApi::ConfigApi(TConfigManager* manager)
    : m_anchor(manager ? std::make_unique<engine::ObjectAnchor>(manager, "TConfigManager") : nullptr)
    , m_sectionClasses{"tconfigsection"}
{
    if (manager)
        m_served.push_back({manager, m_anchor->value(), {}, {}});
}

// The message key goes to m_fileFailed with an empty detail; the detail goes only to the log.
void ConfigApi::fileFailed(std::string_view messageKey, const std::string& detail) const
{
    writeLog(std::string("Settings file: ") + detail);
    if (m_fileFailed)
        m_fileFailed(messageKey, {});
}

void ConfigApi::serve(TConfigManager& manager, Variant managerValue, std::string sectionClass,
                      std::function<bool(const TConfigSection&)> isOfClass)
{
    // Serving a manager again first drops its old entry and handles, so the manager never has two
    // entries.
    forget(manager);
    m_served.push_back({&manager, std::move(managerValue), sectionClass, std::move(isOfClass)});
    // Stored in lower case because section() compares lower-cased class names against this list.
    if (!sectionClass.empty())
        m_sectionClasses.push_back(LowerCase(sectionClass));
}

void ConfigApi::forget(const TConfigManager& manager)
{
    // Handles go first, while the manager's sections can still be walked to find them.
    for (int i = 0; i < manager.count(); ++i)
        forgetSection(manager.Section(i));
    std::erase_if(m_served, [&manager](const Served& s) { return s.manager == &manager; });
}

void ConfigApi::forgetSection(const TConfigSection& section)
{
    // An entry goes when its address is the section itself or one of its parameters; the class
    // half of the key plays no part.
    std::erase_if(m_handles, [&section](const auto& entry) {
        const void* object = entry.first.first;
        return object == &section || paramOf(section, object);
    });
    // Enum lists are keyed by parameter address, so only the parameter test applies here.
    std::erase_if(m_enumLists, [&section](const auto& entry) { return paramOf(section, entry.first) != nullptr; });
}

bool ConfigApi::isSection(const void* object) const
{
    return std::any_of(m_served.begin(), m_served.end(),
                       [object](const Served& s) { return sectionOf(*s.manager, object); });
}

TConfigParam* ConfigApi::liveParam(const void* object) const
{
    for (const Served& s : m_served)
        if (TConfigParam* found = paramOf(*s.manager, object))
            return found;
    return nullptr;
}

// Matches c.instance, not self, against the served managers; a manager that was forgotten or never
// served raises the freed error.
TConfigManager& ConfigApi::managerOf(const HostCall& c) const
{
    for (const Served& s : m_served)
        if (s.manager == c.instance)
            return *s.manager;
    throw TScriptError("Object was freed: TConfigManager");
}

// Nil when the section's owner is not a served manager.
Variant ConfigApi::ownerValue(const TConfigSection& section) const
{
    for (const Served& s : m_served)
        if (s.manager == &section.Owner)
            return s.value;
    return Variant::nil();
}

ConfigApi::~ConfigApi() = default;

Variant ConfigApi::managerValue() const
{
    return m_anchor ? m_anchor->value() : Variant::nil();
}

Variant ConfigApi::handle(void* object, const char* cls)
{
    auto& anchor = m_handles[{object, cls}];
    // A new object where a dropped one of another class lived gets a new
    // anchor; the old handles read as freed.
    if (!anchor || anchor->cell()->className != cls)
        anchor = std::make_unique<engine::ObjectAnchor>(object, cls);
    // Repeated calls for the same object and class reuse the stored anchor.
    return anchor->value();
}

Variant ConfigApi::sectionValue(TConfigSection& section, const char* cls)
{
    // With no class given, a section travels as "TConfigSection" unless its owner's served entry
    // has a predicate that accepts it, in which case that entry's class is used.
    if (!cls) {
        cls = "TConfigSection";
        for (const Served& s : m_served)
            if (s.manager == &section.Owner && s.isOfClass && s.isOfClass(section))
                cls = s.sectionClass.c_str();
    }
    return handle(&section, cls);
}

Variant ConfigApi::paramValue(TConfigParam& param)
{
    return handle(&param, "TConfigParam");
}

TConfigSection* ConfigApi::section(const Variant& value) const
{
    // A seat's handle carries its own class; any class the sections travel under will do.
    const engine::ObjCell* cell = value.isObject() ? value.rawCell() : nullptr;
    // An unknown class name falls back to "TConfigSection", so HostObjectOf checks the value
    // against that class.
    const bool known = cell
                       && std::find(m_sectionClasses.begin(), m_sectionClasses.end(), LowerCase(cell->className))
                              != m_sectionClasses.end();
    void* object = HostObjectOf(value, known ? cell->className : std::string("TConfigSection"));
    // A nil value gives a null object and passes through; the callers raise "Object is nil" for
    // it.
    if (object && !isSection(object))
        throw TScriptError("Object was freed: TConfigSection");
    return static_cast<TConfigSection*>(object);
}

// Nil answers nullptr; a handle whose address is no longer a live parameter raises instead.
TConfigParam* ConfigApi::param(const Variant& value) const
{
    void* object = HostObjectOf(value, "TConfigParam");
    if (!object)
        return nullptr;
    TConfigParam* live = liveParam(object);
    if (!live)
        throw TScriptError("Object was freed: TConfigParam");
    return live;
}

Variant ConfigApi::enumsValue(TConfigSection& section, const std::string& name)
{
    // Raises the unregistered-parameter error for a name the section lacks.
    section.GetEnums(name);
    TConfigParam* param = section.FindParam(name);
    // One list per parameter address, made on first request and reused after that.
    auto& list = m_enumLists[param];
    if (!list) {
        const void* object = param;
        // The list finds the parameter through its address on every access, so it raises once the
        // parameter is gone; it lives in m_enumLists, so the captured this outlives it.
        list =
            std::make_unique<HostStringList>(HostStringList::overVector([this, object]() -> std::vector<std::string>& {
                TConfigParam* live = liveParam(object);
                if (!live)
                    throw TScriptError("Object was freed: TStrings");
                return live->EnumItems;
            }));
    }
    return list->value();
}

void ConfigApi::bind(ApiBindings& b)
{
    b.object("Config", managerValue());
    // Registered in this order: parameters, their events, sections, then the manager.
    bindParams(b);
    bindParamEvents(b);
    bindSections(b);
    bindManager(b);
}

void ConfigApi::bindParams(ApiBindings& b)
{
    // Resolves self to a live parameter: nil raises "Object is nil" and a freed handle raises
    // through param().
    const auto self = [this](HostCall& c) -> TConfigParam& {
        TConfigParam* p = param(c.self);
        if (!p)
            throw TScriptError("Object is nil");
        return *p;
    };
    // Goes through sectionValue, so the owner's class is chosen by the served predicate.
    b.property("TConfigParam", "Owner", [this, self](HostCall& c) { return sectionValue(self(c).Owner); });
    b.property("TConfigParam", "Name", [self](HostCall& c) { return Variant(self(c).Name); });
    b.property(
        "TConfigParam", "Value", [self](HostCall& c) { return FromConfigValue(self(c).Value()); },
        [self](HostCall& c) {
            self(c).SetValue(ToConfigValue(c.args[0]));
            return Variant();
        });
    b.property(
        "TConfigParam", "Visible", [self](HostCall& c) { return Variant(self(c).Visible); },
        [self](HostCall& c) {
            self(c).Visible = c.args[0].toBool();
            return Variant();
        });
    b.method("TConfigParam", "addEnums", [self](HostCall& c) {
        self(c).addEnums(TextsOf(c.args[0]));
        return Variant();
    });
    b.method("TConfigParam", "addEnum", [self](HostCall& c) {
        self(c).addEnum(c.args[0].toString());
        return Variant();
    });
    b.method("TConfigParam", "SetReadonly", [self](HostCall& c) {
        self(c).SetReadonly();
        return Variant();
    });
}

void ConfigApi::bindParamEvents(ApiBindings& b)
{
    const auto self = [this](HostCall& c) -> TConfigParam& {
        TConfigParam* p = param(c.self);
        if (!p)
            throw TScriptError("Object is nil");
        return *p;
    };
    // The handlers keep the parameter's handle, not this object: they may
    // outlive the interface (and then do nothing, their program being gone).
    b.event("TConfigParam", "onChanged", [self](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        TConfigParam::TConfigParamChangedEvent handler;
        // A null adapter leaves the handler empty, which clears the event; sender is the handle
        // captured when the event was bound.
        if (adapter)
            handler = [adapter, sender = c.self](TConfigParam&, const TConfigValue& old) {
                if (!adapter->alive())
                    return;
                Variant args[2] = {sender, FromConfigValue(old)};
                adapter->call(args);
            };
        self(c).OnChanged = std::move(handler);
    });
    b.event("TConfigParam", "onVisualization", [self](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        TConfigParam::TNotifyEvent handler;
        if (adapter)
            handler = [adapter, sender = c.self](QObject*) {
                if (!adapter->alive())
                    return;
                Variant args[1] = {sender};
                adapter->call(args);
            };
        self(c).OnVisualization = std::move(handler);
    });
    b.event("TConfigParam", "onFormat", [self](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        TConfigParam::TGetStringEvent handler;
        if (adapter)
            handler = [adapter, sender = c.self](TConfigParam&, std::string& text) {
                if (!adapter->alive())
                    return;
                Variant args[2] = {sender, Variant(text)};
                adapter->call(args);
                // args[1] is read back after the call, so whatever the call leaves there becomes
                // the formatted text.
                text = args[1].toString();
            };
        self(c).OnFormat = std::move(handler);
    });
}

void ConfigApi::bindSections(ApiBindings& b)
{
    const auto self = [this](HostCall& c) -> TConfigSection& {
        TConfigSection* s = section(c.self);
        if (!s)
            throw TScriptError("Object is nil");
        return *s;
    };
    b.property("TConfigSection", "Owner", [this, self](HostCall& c) { return ownerValue(self(c)); });
    b.property("TConfigSection", "Name", [self](HostCall& c) { return Variant(self(c).Name); });
    b.property("TConfigSection", "Count", [self](HostCall& c) { return Variant(self(c).Count()); });
    // Builds one handler for local or remote registration: name, type checked by paramType,
    // default value, and a fourth argument read as a bool.
    const auto registerParam = [this, self](bool local) {
        return [this, self, local](HostCall& c) {
            TConfigSection& s = self(c);
            const std::string name = c.args[0].toString();
            const TConfigParamType type = paramType(c.args[1]);
            const TConfigValue def = ToConfigValue(c.args[2]);
            TConfigParam& p = local ? s.RegisterLocalParam(name, type, def, c.args[3].toBool())
                                    : s.RegisterRemoteParam(name, type, def, c.args[3].toBool());
            return paramValue(p);
        };
    };
    b.method("TConfigSection", "RegisterLocalParam", registerParam(true));
    b.method("TConfigSection", "RegisterRemoteParam", registerParam(false));
    b.method("TConfigSection", "SetReadonly", [self](HostCall& c) {
        self(c).SetReadonly();
        return Variant();
    });
    b.method("TConfigSection", "paramExists",
             [self](HostCall& c) { return Variant(self(c).paramExists(c.args[0].toString())); });
    b.indexed(
        "TConfigSection", "Params",
        [self](HostCall& c) {
            // The getter looks the name up as given and answers null for an unknown one; only the
            // setter collapses underscores, and it ignores unknown names.
            const TConfigParam* p = self(c).FindParam(c.args[0].toString());
            return p ? FromConfigValue(p->Value()) : Variant::null();
        },
        [self](HostCall& c) {
            // "__" is collapsed so that scripts cannot reach the reserved names.
            if (TConfigParam* p = self(c).FindParam(CollapseUnderscores(c.args[0].toString())))
                p->SetValue(ToConfigValue(c.args[1]));
            return Variant();
        });
    // No setter, so writing an entry does nothing.
    b.indexed("TConfigSection", "Enums",
              [this, self](HostCall& c) { return enumsValue(self(c), c.args[0].toString()); }, {});
}

void ConfigApi::bindManager(ApiBindings& b)
{
    // Resolves the manager from the call's instance through the served list.
    const auto m = [this](HostCall& c) -> TConfigManager& { return managerOf(c); };
    b.property("TConfigManager", "count", [m](HostCall& c) { return Variant(m(c).count()); });
    b.property("TConfigManager", "Name", [m](HostCall& c) { return Variant(m(c).Name); });
    b.property("TConfigManager", "PrivateSerializedParams",
               [m](HostCall& c) { return Variant(m(c).PrivateSerializedParams); });
    b.property("TConfigManager", "StatusChangedEventSerialized",
               [m](HostCall& c) { return Variant(m(c).StatusChangedEventSerialized()); });
    b.property(
        "TConfigManager", "StatusChangedEventWhenSerialized",
        [m](HostCall& c) { return Variant(m(c).StatusChangedEventWhenSerialized); },
        [m](HostCall& c) {
            m(c).StatusChangedEventWhenSerialized = c.args[0].toBool();
            return Variant();
        });
    // A settings file that cannot be read or written is no fault of the
    // script: the user hears a sentence, the log gets the details, and the
    // script goes on (unsaved values stay marked as changed).
    b.method("TConfigManager", "Load", [this, m](HostCall& c) {
        TConfigManager& manager = m(c);
        // What the start found wrong with the data folder goes with the first
        // load of the settings, which every start makes.
        if (!DataFolderNotice.Key.empty()) {
            // std::exchange clears the global notice, so it is reported on the first load only.
            const TDataFolderNotice notice = std::exchange(DataFolderNotice, {});
            if (m_fileFailed)
                m_fileFailed(notice.Key, notice.Path);
        }
        try {
            manager.Load(c.args[0].toBool());
        } catch (const EConfigFileError& e) {
            // Only the first read failure of a manager reaches the user; later ones are only
            // logged.
            if (manager.ReadFailureTold) {
                writeLog(std::string("Settings file: ") + e.what());
            } else {
                manager.ReadFailureTold = true;
                fileFailed("_app_error_settings_not_read", e.what());
            }
        }
        return Variant();
    });
    b.method("TConfigManager", "Save", [this, m](HostCall& c) {
        try {
            m(c).Save();
        } catch (const EConfigFileError& e) {
            // Save failures are reported to the user every time, with no flag like the one Load
            // uses.
            fileFailed("_app_error_settings_not_saved", e.what());
        }
        return Variant();
    });
    b.indexed("TConfigManager", "Sections", [this, m](HostCall& c) {
        // The name is collapsed as in the Params setter, and with no class given sectionValue
        // picks the section's class.
        return sectionValue(m(c).Sections(CollapseUnderscores(c.args[0].toString())));
    });
}

} // namespace qv
