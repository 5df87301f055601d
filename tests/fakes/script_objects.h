// A registry and an interface for the controls' tests: the registry owns what it
// is given, the interface records every script call, speech and error.
#pragma once

#include "scripthost/api/object_registry.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/controls/crosscontrols.h"
#include "scripthost/drawing/tick_source.h"

#include <QAction>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

class FakeRegistry final : public ScriptObjectRegistry {
public:
    // Each object is moved out of entries before it is destroyed, so it is no longer in the
    // registry while its destructor runs, and objects go in reverse order of adding.
    ~FakeRegistry() override
    {
        // Last first, as the interface frees its objects.
        while (!entries.empty()) {
            auto last = std::move(entries.back().second);
            entries.pop_back();
            last.reset();
        }
    }
    void add(std::string key, std::unique_ptr<TScriptObject> object) override
    {
        // Keys may repeat, and entries keep the order in which they were added.
        entries.emplace_back(std::move(key), std::move(object));
    }
    // Hands ownership back and drops only the first entry holding that pointer; an object that is
    // not held gives nullptr.
    std::unique_ptr<TScriptObject> take(const TScriptObject* object) override
    {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->second.get() == object) {
                auto owned = std::move(it->second);
                entries.erase(it);
                return owned;
            }
        }
        return nullptr;
    }
    // The registry keeps ownership; the raw pointers come in the order the objects were added.
    std::vector<TScriptObject*> objectsOf(std::string_view key) const override
    {
        std::vector<TScriptObject*> found;
        for (const auto& [k, object] : entries)
            if (k == key)
                found.push_back(object.get());
        return found;
    }
    // Only entries that qobject_cast to TControl are compared by their native widget, and the
    // first match wins.
    TControl* findScriptControl(const QWidget* widget) const override
    {
        for (const auto& [key, object] : entries)
            if (auto* c = qobject_cast<TControl*>(object.get()); c && c->native() == widget)
                return c;
        return nullptr;
    }
    bool holds(const TScriptObject* object) const
    {
        return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.second.get() == object; });
    }

    std::vector<std::pair<std::string, std::unique_ptr<TScriptObject>>> entries;
};

class FakeHost : public ControlHost {
public:
    ScriptObjectRegistry& registry() override { return reg; }
    TickSource& ticks() override { return clock; }
    // A key with no caption set reads back as the key itself.
    std::string lookupCaption(const std::string& key) override
    {
        auto it = captions.find(key);
        return it == captions.end() ? key : it->second;
    }
    // An unknown procedure throws TScriptError; a known one gives a handler that records the call
    // under that name through call().
    EventHandler findScriptEvent(std::string_view procedure) override
    {
        const std::string name(procedure);
        if (!procedures.contains(name))
            throw TScriptError("Method event not found: " + name);
        return EventHandler([this, name](EventArgs& args) { call(name, args); }, name);
    }
    bool initialized() const override { return isInitialized; }
    bool paused() const override { return isPaused; }
    bool isActive() const override { return active; }
    // Each busy call adds one and each idle call subtracts one, so balanced calls bring busyCount
    // back to zero.
    void setBusy(bool busy) override { busyCount += busy ? 1 : -1; }
    bool anyInterfaceLoading() const override { return loading; }
    void sayText(std::string_view key) override { spoken.emplace_back(key); }
    bool readerReadsScreen() const override { return readerReads; }
    void openUrl(const QUrl& url) override { opened.push_back(url.toString().toStdString()); }
    void reportError(std::string_view message) override { errors.emplace_back(message); }
    QAction* findMainWindowAction(std::string_view name) override
    {
        auto it = actions.find(std::string(name));
        return it == actions.end() ? nullptr : it->second;
    }
    QWidget* actionOwner() override { return &window; }

    // Registers a control the way the host API does.
    template <typename T>
    T* adopt(std::unique_ptr<T> object)
    {
        T* raw = object.get();
        reg.add("test_0", std::move(object));
        return raw;
    }
    template <typename T, typename... Args>
    T* make(Args&&... args)
    {
        return adopt(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // The script calls seen so far, as "procedure" and the arguments after the sender.
    struct Call {
        std::string procedure;
        TScriptObject* sender = nullptr;
        EventArgs args;
    };
    void call(const std::string& name, EventArgs& args)
    {
        // The first argument is taken as the sender; std::get throws std::bad_variant_access if it
        // holds another alternative.
        Call c{name, args.empty() ? nullptr : std::get<TScriptObject*>(args.front()), {}};
        if (!args.empty())
            c.args.assign(args.begin() + 1, args.end());
        calls.push_back(c);
        // The behaviour runs after the call is recorded and gets the full arguments, sender
        // included, so it may change them for the caller.
        if (auto it = behaviour.find(name); it != behaviour.end())
            it->second(args);
    }
    std::vector<std::string> callNames() const
    {
        std::vector<std::string> names;
        for (const auto& c : calls)
            names.push_back(c.procedure);
        return names;
    }

    SteppedTickSource clock;
    QWidget window;
    std::map<std::string, std::string> captions;
    std::set<std::string> procedures;
    std::map<std::string, std::function<void(EventArgs&)>> behaviour;
    std::map<std::string, QAction*> actions;
    std::vector<Call> calls;
    std::vector<std::string> spoken, opened, errors;
    // By default the host is initialized, not paused and active, with nothing loading and no
    // screen reader reading.
    bool isInitialized = true, isPaused = false, active = true, loading = false, readerReads = false;
    int busyCount = 0;
    // Last, so that the objects go before the clock and the window they use.
    FakeRegistry reg;
};

} // namespace qv::test
