#include "scripthost/api/config_api.h"

#include "core/config_manager.h"
#include "core/funcs_text.h"
#include "engine/script.h"
#include "scripthost/api/functions_api.h"
#include "scripthost/api/host_objects.h"
#include "scripthost/api/script_object.h"
#include "scripthost/api/value_conversion.h"

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

TConfigParamType paramType(const Variant& v)
{
    const std::int64_t type = v.toInt();
    if (type < cpBool || type > cpSet)
        throw TScriptError("Invalid parameter type: " + std::to_string(type));
    return static_cast<TConfigParamType>(type);
}

bool sectionOf(const TConfigManager& manager, const void* object)
{
    for (int i = 0; i < manager.count(); ++i)
        if (&manager.Section(i) == object)
            return true;
    return false;
}

TConfigParam* paramOf(const TConfigManager& manager, const void* object)
{
    for (int i = 0; i < manager.count(); ++i) {
        const TConfigSection& section = manager.Section(i);
        for (int p = 0; p < section.Count(); ++p)
            if (&section.Param(p) == object)
                return &section.Param(p);
    }
    return nullptr;
}

} // namespace

ConfigApi::ConfigApi(TConfigManager* manager)
    : m_manager(manager),
      m_anchor(manager ? std::make_unique<engine::ObjectAnchor>(manager, "TConfigManager") : nullptr)
{
}

ConfigApi::~ConfigApi() = default;

Variant ConfigApi::managerValue() const
{
    return m_anchor ? m_anchor->value() : Variant::nil();
}

Variant ConfigApi::handle(void* object, const char* cls)
{
    auto& anchor = m_handles[object];
    // A new object where a dropped one of another class lived gets a new
    // anchor; the old handles read as freed.
    if (!anchor || anchor->cell()->className != cls)
        anchor = std::make_unique<engine::ObjectAnchor>(object, cls);
    return anchor->value();
}

Variant ConfigApi::sectionValue(TConfigSection& section)
{
    return handle(&section, "TConfigSection");
}

Variant ConfigApi::paramValue(TConfigParam& param)
{
    return handle(&param, "TConfigParam");
}

TConfigSection* ConfigApi::section(const Variant& value) const
{
    void* object = HostObjectOf(value, "TConfigSection");
    if (object && !sectionOf(*m_manager, object))
        throw TScriptError("Object was freed: TConfigSection");
    return static_cast<TConfigSection*>(object);
}

TConfigParam* ConfigApi::param(const Variant& value) const
{
    void* object = HostObjectOf(value, "TConfigParam");
    if (!object)
        return nullptr;
    TConfigParam* live = paramOf(*m_manager, object);
    if (!live)
        throw TScriptError("Object was freed: TConfigParam");
    return live;
}

void ConfigApi::bind(ApiBindings& b)
{
    b.object("Config", managerValue());
    if (!m_manager)
        return;
    bindParams(b);
    bindParamEvents(b);
    bindSections(b);
    bindManager(b);
}

void ConfigApi::bindParams(ApiBindings& b)
{
    const auto self = [this](HostCall& c) -> TConfigParam& {
        TConfigParam* p = param(c.self);
        if (!p)
            throw TScriptError("Object is nil");
        return *p;
    };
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
        if (adapter)
            handler = [adapter, sender = c.self](TConfigParam&, const TConfigValue& old) {
                if (!adapter->alive())
                    return;
                Variant args[2] = {sender, FromConfigValue(old)};
                adapter->call(args);
            };
        self(c).OnChanged = std::move(handler);
    });
    b.event("TConfigParam", "onVisualization",
            [self](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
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
    b.property("TConfigSection", "Owner", [this](HostCall&) { return managerValue(); });
    b.property("TConfigSection", "Name", [self](HostCall& c) { return Variant(self(c).Name); });
    b.property("TConfigSection", "Count", [self](HostCall& c) { return Variant(self(c).Count()); });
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
            const TConfigParam* p = self(c).FindParam(c.args[0].toString());
            return p ? FromConfigValue(p->Value()) : Variant::null();
        },
        [self](HostCall& c) {
            // "__" is collapsed so that scripts cannot reach the reserved names.
            if (TConfigParam* p = self(c).FindParam(CollapseUnderscores(c.args[0].toString())))
                p->SetValue(ToConfigValue(c.args[1]));
            return Variant();
        });
}

void ConfigApi::bindManager(ApiBindings& b)
{
    TConfigManager* m = m_manager;
    b.property("TConfigManager", "count", [m](HostCall&) { return Variant(m->count()); });
    b.property("TConfigManager", "Name", [m](HostCall&) { return Variant(m->Name); });
    b.property("TConfigManager", "PrivateSerializedParams",
               [m](HostCall&) { return Variant(m->PrivateSerializedParams); });
    b.property("TConfigManager", "StatusChangedEventSerialized",
               [m](HostCall&) { return Variant(m->StatusChangedEventSerialized()); });
    b.property(
        "TConfigManager", "StatusChangedEventWhenSerialized",
        [m](HostCall&) { return Variant(m->StatusChangedEventWhenSerialized); },
        [m](HostCall& c) {
            m->StatusChangedEventWhenSerialized = c.args[0].toBool();
            return Variant();
        });
    b.method("TConfigManager", "Load", [m](HostCall& c) {
        m->Load(c.args[0].toBool());
        return Variant();
    });
    b.method("TConfigManager", "Save", [m](HostCall&) {
        m->Save();
        return Variant();
    });
    b.indexed("TConfigManager", "Sections",
              [this, m](HostCall& c) { return sectionValue(m->Sections(CollapseUnderscores(c.args[0].toString()))); });
}

} // namespace qv
