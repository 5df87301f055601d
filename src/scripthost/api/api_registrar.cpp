/*
 * Builds the script engine's API from listed items (types, enums, constants, functions, classes
 * and their members) paired with host bindings. ApiBindings stores bindings under a lower-case
 * "class.name" key, copying a binding before a change when it is shared. ApiRegistrar walks a
 * part's items in order: class and extend items set the current class, and each following run of
 * member items is attached to it, either at once or through addLater with shared bindings. Every
 * handler is wrapped so that most errors are reported with a place word and the call yields a
 * fallback value.
 */
#include "scripthost/api/api_registrar.h"

#include "core/funcs_text.h"
#include "engine/script.h"
#include "scripthost/api/script_object.h"

#include <array>
#include <charconv>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qv {

namespace {

using engine::HostCall;
using engine::HostHandler;
using engine::Variant;

// Case-insensitive key, e.g. "TGame" and "Score" give "tgame.score"; functions and objects use an
// empty class, giving ".name".
std::string key(std::string_view cls, std::string_view name)
{
    return LowerCase(cls) + "." + LowerCase(name);
}

// Only "integer" and "boolean" (any case) get a kind of their own; every other name becomes
// Variant.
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
Variant constantValue(std::string_view text)
{
    // E.g. "'abc'" gives the text abc and "42" gives 42; "4x" or an empty text throws because the
    // whole text must be a number.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        return Variant(std::string(text.substr(1, text.size() - 2)));
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("Bad constant value: " + std::string(text));
    return Variant(number);
}

// A handler that ignores the call and returns the fixed result, used where no binding supplies
// one.
HostHandler nothing(Variant result = Variant::null())
{
    return [result](HostCall&) { return result; };
}

// The set properties of controls name their accessors in their reports.
bool namesItsAccessors(std::string_view owner, std::string_view word, std::string_view property)
{
    // Every property of tself and tgame names its accessors, but in the TControl family only the
    // two positioning properties do.
    const std::string cls = LowerCase(owner);
    if (cls == "tself" || cls == "tgame")
        return true;
    const std::string name = LowerCase(property);
    return word == "TControl." && (name == "posrelativetoanchor" || name == "posrelativetoparent");
}

// The place word and call name form the report's place, e.g. "TControl." plus the call's name.
// Script raises, spent budgets and out-of-memory errors pass through; any other error is reported
// and the fallback is returned.
HostHandler guardedWith(const ApiErrorReport& report, std::string place, HostHandler handler, Variant fallback)
{
    return [report, place = std::move(place), handler = std::move(handler),
            fallback = std::move(fallback)](HostCall& c) -> Variant {
        try {
            return handler(c);
        } catch (const TScriptRaise&) {
            throw;
        } catch (const engine::ScriptError& e) {
            // A spent budget stops the run; going on would run the script's
            // next line on a result that was never made.
            if (e.budget)
                throw;
            if (report)
                report(place + std::string(c.name), e.what());
        } catch (const std::bad_alloc&) {
            throw; // the engine fails the call with "Out of memory"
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

// Member kinds must follow a class or extend item; every other kind is registered on its own.
bool isMember(ApiItemKind kind)
{
    switch (kind) {
    case ApiItemKind::Constructor:
    case ApiItemKind::Method:
    case ApiItemKind::Property:
    case ApiItemKind::Index:
    case ApiItemKind::Default:
    case ApiItemKind::Event:
        return true;
    default:
        return false;
    }
}

void addMember(engine::TfsClassVariable& cls, const ApiItem& item, const ApiBinding* binding,
               const ApiErrorReport& report)
{
    // A binding marked by leaveOut hides the member entirely.
    if (binding && !binding->offered)
        return;
    const std::string word = ApiPlaceWord(item.owner);
    // The controls' dispatcher answers 0 where it fails or knows no member.
    const Variant fallback = word == "TControl." ? Variant(std::int64_t{0}) : Variant::null();
    // Without a bound handler the member still exists and answers the fallback.
    const HostHandler handler = binding && binding->handler ? binding->handler : nothing(fallback);
    switch (item.kind) {
    case ApiItemKind::Constructor:
        cls.addConstructor(item.text, guardedWith(report, word, handler, fallback));
        break;
    case ApiItemKind::Method:
        cls.addMethod(item.text, guardedWith(report, word, handler, fallback));
        break;
    case ApiItemKind::Property: {
        // For such properties the getter's place gets "get." and the setter's gets "set." appended
        // to the word.
        const bool accessors = namesItsAccessors(item.owner, word, item.name);
        HostHandler setter;
        // A read-only property gets no setter at all.
        if (!item.readOnly)
            setter = guardedWith(report, accessors ? word + "set." : word,
                                 binding && binding->setter ? binding->setter : nothing(fallback), fallback);
        cls.addProperty(item.name, item.type, guardedWith(report, accessors ? word + "get." : word, handler, fallback),
                        std::move(setter));
        break;
    }
    case ApiItemKind::Index:
        cls.addIndexProperty(item.name, item.indexType, item.type, guardedWith(report, word, handler, fallback),
                             item.readOnly);
        break;
    case ApiItemKind::Default:
        cls.addDefaultProperty(item.name, item.indexType, item.type, guardedWith(report, word, handler, fallback),
                               item.readOnly);
        break;
    case ApiItemKind::Event: {
        engine::EventBinder binder = binding && binding->binder ? binding->binder : engine::EventBinder{};
        cls.addEvent(
            item.name,
            [report, word, binder = std::move(binder)](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
                // An event without a binder is declared but never connected.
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

} // namespace

// Gives the word that reports name for a class: family members map to their family (e.g. "tbutton"
// to "TControl."), other names keep their own spelling with a dot, and an empty name gives "".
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

// Returns a binding that can be changed without touching one already handed out by share.
ApiBinding& ApiBindings::slot(std::string_view cls, std::string_view name)
{
    auto& binding = m_items[key(cls, name)];
    if (!binding)
        binding = std::make_shared<ApiBinding>();
    else if (binding.use_count() > 1) // a registered part keeps the binding it saw
        binding = std::make_shared<ApiBinding>(*binding);
    return *binding;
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
    // One handler serves both directions, chosen by whether the call's name ends in ".SET";
    // without a setter a set call returns an empty Variant.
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

// Constants and objects share one value slot; registerItem uses it for a constant only when it is
// not empty.
ApiBindings& ApiBindings::constant(std::string_view name, Variant value)
{
    return object(name, std::move(value));
}

ApiBindings& ApiBindings::leaveOut(std::string_view cls, std::string_view name)
{
    slot(cls, name).offered = false;
    return *this;
}

// Returns a raw pointer valid only while this ApiBindings is unchanged; share keeps the binding
// alive instead.
const ApiBinding* ApiBindings::find(std::string_view cls, std::string_view name) const
{
    const auto it = m_items.find(key(cls, name));
    return it == m_items.end() ? nullptr : it->second.get();
}

std::shared_ptr<const ApiBinding> ApiBindings::share(std::string_view cls, std::string_view name) const
{
    const auto it = m_items.find(key(cls, name));
    return it == m_items.end() ? nullptr : it->second;
}

ApiRegistrar::ApiRegistrar(engine::TfsScript& script, ApiErrorReport report)
    : m_script(script)
    , m_report(std::move(report))
{ }

HostHandler ApiRegistrar::guarded(std::string place, HostHandler handler, Variant fallback) const
{
    return guardedWith(m_report, std::move(place), std::move(handler), std::move(fallback));
}

void ApiRegistrar::registerPart(std::string_view name, const ApiBindings& bindings)
{
    // Deferred members keep pointers to the list's items, which this lifetime allows.
    registerItems(HostApiPart(name), bindings, true); // the list lives as long as the program
}

void ApiRegistrar::registerPart(const ApiPart& part, const ApiBindings& bindings)
{
    registerItems(part, bindings, false);
}

// Walks items in order; each class or extend item sets m_class, and the run of member items after
// it is attached to that class.
void ApiRegistrar::registerItems(const ApiPart& part, const ApiBindings& bindings, bool membersLater)
{
    struct LaterMember {
        const ApiItem* item;
        std::shared_ptr<const ApiBinding> binding;
    };
    // Cleared so that a part starting with a member throws instead of adding to a class of an
    // earlier part.
    m_class = nullptr;
    const std::vector<ApiItem>& items = part.items;
    for (std::size_t i = 0; i < items.size();) {
        if (!isMember(items[i].kind)) {
            registerItem(items[i], bindings);
            ++i;
            continue;
        }
        if (!m_class)
            throw std::invalid_argument("A member without its class: " + std::string(items[i].name));
        std::size_t end = i;
        // Finds the end of the current run of consecutive members.
        while (end < items.size() && isMember(items[end].kind))
            ++end;
        if (!membersLater) {
            for (; i < end; ++i)
                addMember(*m_class, items[i], bindings.find(items[i].owner, items[i].name), m_report);
            continue;
        }
        // Deferred path: the names are given now, and the member at a given index is added only
        // when the class asks for it, with the binding shared at this moment.
        std::vector<LaterMember> members;
        std::vector<std::string_view> names;
        members.reserve(end - i);
        names.reserve(end - i);
        for (; i < end; ++i) {
            members.push_back({&items[i], bindings.share(items[i].owner, items[i].name)});
            names.push_back(items[i].name);
        }
        m_class->addLater(
            names, [members = std::move(members), report = m_report](engine::TfsClassVariable& cls, std::size_t index) {
                addMember(cls, *members[index].item, members[index].binding.get(), report);
            });
    }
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
        // Extend adds members to a class made earlier and throws when none has that name.
        m_class = m_script.findClass(item.name);
        if (!m_class)
            throw std::invalid_argument("No class " + std::string(item.name) + " to extend");
        break;
    case ApiItemKind::Object:
        // An object with no binding is registered with a nil value.
        m_script.addObject(item.name, binding ? binding->value : Variant::nil());
        break;
    default:
        break;
    }
}

} // namespace qv
