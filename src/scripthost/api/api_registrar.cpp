#include "scripthost/api/api_registrar.h"

#include "core/funcs_text.h"
#include "engine/script.h"
#include "scripthost/api/script_object.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace qv {

namespace {

using engine::HostCall;
using engine::HostHandler;
using engine::Variant;

std::string key(std::string_view cls, std::string_view name)
{
    return LowerCase(cls) + "." + LowerCase(name);
}

engine::TypeKind basicKind(std::string_view name)
{
    const std::string lower = LowerCase(name);
    if (lower == "integer")
        return engine::TypeKind::Int;
    if (lower == "boolean")
        return engine::TypeKind::Bool;
    return engine::TypeKind::Variant;
}

// A listed constant's value: a quoted text or a decimal number.
Variant constantValue(const std::string& text)
{
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        return Variant(text.substr(1, text.size() - 2));
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("Bad constant value: " + text);
    return Variant(number);
}

HostHandler nothing(Variant result = Variant::null())
{
    return [result](HostCall&) { return result; };
}

// The set properties of controls name their accessors in their reports.
bool namesItsAccessors(std::string_view owner, std::string_view word, std::string_view property)
{
    const std::string cls = LowerCase(owner);
    if (cls == "tself" || cls == "tgame")
        return true;
    const std::string name = LowerCase(property);
    return word == "TControl." && (name == "posrelativetoanchor" || name == "posrelativetoparent");
}

} // namespace

std::string ApiPlaceWord(std::string_view cls)
{
    // Classes reported under the word of their family.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> families{{
        {"tsound", "TAudioManager"},
        {"tnotifications", "TNotification"},
        {"tconfigparam", "TConfigManager"},
        {"tconfigsection", "TConfigManager"},
        {"ttimer", "TControl"},
        {"tsurfaceanimation", "TSurface"},
        {"tmenuitem", "TMenu"},
        {"tbitmapimage", "TImageManager"},
        {"tbutton", "TControl"},
        {"tcheckbox", "TControl"},
        {"tlabel", "TControl"},
        {"tpanel", "TControl"},
        {"tplayer", "TGame"},
    }};
    static constexpr std::array<std::string_view, 8> otherControls{"tedit",     "tmemo",     "thtmlviewer", "tdateedit",
                                                                   "tcombobox", "tlistview", "ttrackbar",   "tcontrol"};
    const std::string lower = LowerCase(cls);
    for (const auto& [member, family] : families)
        if (lower == member)
            return std::string(family) + ".";
    for (std::string_view control : otherControls)
        if (lower == control)
            return "TControl.";
    return cls.empty() ? std::string() : std::string(cls) + ".";
}

ApiBinding& ApiBindings::slot(std::string_view cls, std::string_view name)
{
    return m_items[key(cls, name)];
}

ApiBindings& ApiBindings::function(std::string_view name, HostHandler handler)
{
    slot({}, name).handler = std::move(handler);
    return *this;
}

ApiBindings& ApiBindings::method(std::string_view cls, std::string_view name, HostHandler handler)
{
    slot(cls, name).handler = std::move(handler);
    return *this;
}

ApiBindings& ApiBindings::property(std::string_view cls, std::string_view name, HostHandler getter, HostHandler setter)
{
    ApiBinding& b = slot(cls, name);
    b.handler = std::move(getter);
    b.setter = std::move(setter);
    return *this;
}

ApiBindings& ApiBindings::indexed(std::string_view cls, std::string_view name, HostHandler getter, HostHandler setter)
{
    slot(cls, name).handler = [getter = std::move(getter), setter = std::move(setter)](HostCall& c) -> Variant {
        if (c.name.ends_with(".SET"))
            return setter ? setter(c) : Variant();
        return getter(c);
    };
    return *this;
}

ApiBindings& ApiBindings::event(std::string_view cls, std::string_view name, engine::EventBinder binder)
{
    slot(cls, name).binder = std::move(binder);
    return *this;
}

ApiBindings& ApiBindings::object(std::string_view name, Variant value)
{
    slot({}, name).value = std::move(value);
    return *this;
}

ApiBindings& ApiBindings::constant(std::string_view name, Variant value)
{
    return object(name, std::move(value));
}

ApiBindings& ApiBindings::leaveOut(std::string_view cls, std::string_view name)
{
    slot(cls, name).offered = false;
    return *this;
}

const ApiBinding* ApiBindings::find(std::string_view cls, std::string_view name) const
{
    const auto it = m_items.find(key(cls, name));
    return it == m_items.end() ? nullptr : &it->second;
}

ApiRegistrar::ApiRegistrar(engine::TfsScript& script, ApiErrorReport report)
    : m_script(script)
    , m_report(std::move(report))
{ }

HostHandler ApiRegistrar::guarded(std::string place, HostHandler handler, Variant fallback) const
{
    return [report = m_report, place = std::move(place), handler = std::move(handler),
            fallback = std::move(fallback)](HostCall& c) -> Variant {
        try {
            return handler(c);
        } catch (const TScriptRaise&) {
            throw;
        } catch (const std::exception& e) {
            if (report)
                report(place + std::string(c.name), e.what());
        } catch (...) {
            if (report)
                report(place + std::string(c.name), "Unknown error");
        }
        return fallback;
    };
}

void ApiRegistrar::registerPart(std::string_view name, const ApiBindings& bindings)
{
    registerPart(HostApiPart(name), bindings);
}

void ApiRegistrar::registerPart(const ApiPart& part, const ApiBindings& bindings)
{
    m_class = nullptr;
    for (const ApiItem& item : part.items)
        registerItem(item, bindings);
}

void ApiRegistrar::registerItem(const ApiItem& item, const ApiBindings& bindings)
{
    const ApiBinding* binding = bindings.find(item.owner, item.name);
    if (binding && !binding->offered)
        return;
    switch (item.kind) {
    case ApiItemKind::Type:
        m_script.addType(item.name, basicKind(item.type));
        break;
    case ApiItemKind::Enum:
        m_script.addEnum(item.name, item.text);
        break;
    case ApiItemKind::Set:
        m_script.addEnumSet(item.name, item.text);
        break;
    case ApiItemKind::Constant:
        m_script.addConstant(item.name, item.type,
                             binding && !binding->value.isEmpty() ? binding->value : constantValue(item.text));
        break;
    case ApiItemKind::Function:
        m_script.addFunction(item.text, guarded({}, binding && binding->handler ? binding->handler : nothing()));
        break;
    case ApiItemKind::Class:
        m_class = &m_script.addClass(item.name, item.type);
        break;
    case ApiItemKind::Extend:
        m_class = m_script.findClass(item.name);
        if (!m_class)
            throw std::invalid_argument("No class " + item.name + " to extend");
        break;
    case ApiItemKind::Object:
        m_script.addObject(item.name, binding ? binding->value : Variant::nil());
        break;
    default:
        registerMember(item, binding);
        break;
    }
}

void ApiRegistrar::registerMember(const ApiItem& item, const ApiBinding* binding)
{
    if (!m_class)
        throw std::invalid_argument("A member without its class: " + item.name);
    const std::string word = ApiPlaceWord(item.owner);
    // The controls' dispatcher answers 0 where it fails or knows no member.
    const Variant fallback = word == "TControl." ? Variant(std::int64_t{0}) : Variant::null();
    const HostHandler handler = binding && binding->handler ? binding->handler : nothing(fallback);
    switch (item.kind) {
    case ApiItemKind::Constructor:
        m_class->addConstructor(item.text, guarded(word, handler, fallback));
        break;
    case ApiItemKind::Method:
        m_class->addMethod(item.text, guarded(word, handler, fallback));
        break;
    case ApiItemKind::Property: {
        const bool accessors = namesItsAccessors(item.owner, word, item.name);
        HostHandler setter;
        if (!item.readOnly)
            setter = guarded(accessors ? word + "set." : word,
                             binding && binding->setter ? binding->setter : nothing(fallback), fallback);
        m_class->addProperty(item.name, item.type, guarded(accessors ? word + "get." : word, handler, fallback),
                             std::move(setter));
        break;
    }
    case ApiItemKind::Index:
        m_class->addIndexProperty(item.name, item.indexType, item.type, guarded(word, handler, fallback),
                                  item.readOnly);
        break;
    case ApiItemKind::Default:
        m_class->addDefaultProperty(item.name, item.indexType, item.type, guarded(word, handler, fallback),
                                    item.readOnly);
        break;
    case ApiItemKind::Event: {
        engine::EventBinder binder = binding && binding->binder ? binding->binder : engine::EventBinder{};
        m_class->addEvent(
            item.name,
            [report = m_report, word, binder = std::move(binder)](HostCall& c,
                                                                  std::shared_ptr<engine::TfsCustomEvent> adapter) {
                if (!binder)
                    return;
                try {
                    binder(c, std::move(adapter));
                } catch (const std::exception& e) {
                    if (report)
                        report(word + std::string(c.name), e.what());
                }
            },
            item.text);
        break;
    }
    default:
        break;
    }
}

} // namespace qv
