// The base of every host object that scripts create and hold: controls, menus,
// menu items, timers, animations and images. Scripts keep weak handles
// (QPointer) to these objects, so a freed object is a clean script error, never
// a dangling pointer.
#pragma once

#include "engine/value/object.h"
#include "engine/value/script_error.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

class ControlHost;
class TScriptObject;

// What kind of object this is; the focus monitor announces controls by it.
enum class ControlKind : std::uint8_t {
    Button,
    CheckBox,
    Label,
    Edit,
    Memo,
    HtmlViewer,
    DateEdit,
    Panel,
    Self,
    ComboBox,
    ListView,
    TrackBar,
    Surface,
    Menu,
    MenuItem,
    Timer,
    SurfaceAnimation,
    BitmapImage,
    BoardRegion,
    BoardItem,
    Card,
    CardGroup
};
inline constexpr int ControlKindCount = static_cast<int>(ControlKind::CardGroup) + 1;

// The toolkit class name of a kind ("TEDIT", "TBUTTON" ...), as the focus monitor matches it.
std::string_view ControlKindClassName(ControlKind kind);
// The script class of a kind ("TEdit", "TButton" ...), as scripts see it.
std::string_view ControlKindScriptClass(ControlKind kind);

// The dynamic property every native widget carries with its class name, so that
// code below the script host (the focus monitor) can tell the kind of a widget.
inline constexpr char NativeClassProperty[] = "qvClass";

// A script-facing error: the host API's exception guard reports it as a script
// error of the calling script.
class TScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error the script's own call fails with, which try/except catches: the
// guard passes it on instead of reporting it and going on.
class TScriptRaise : public engine::ScriptError {
public:
    using engine::ScriptError::ScriptError;
};

// One argument of a script event. Objects travel as references; an argument the
// script may change (a var parameter) is written back into the same slot.
using EventArg = std::variant<std::monostate, bool, std::int32_t, double, std::string, TScriptObject*>;
using EventArgs = std::vector<EventArg>;

// A bound script event: calls one script procedure with the sender first and the
// event's arguments after it. The engine's generic adapter fills it from a
// procedure name; C++ callers (and tests) may bind any callable.
class EventHandler {
public:
    using Function = std::function<void(EventArgs&)>;

    EventHandler() = default;
    explicit EventHandler(Function function, std::string procedure = {})
        : m_function(std::move(function))
        , m_procedure(std::move(procedure))
    { }

    explicit operator bool() const { return static_cast<bool>(m_function); }
    void operator()(EventArgs& args) const { m_function(args); }
    // The script procedure's name, empty for a host-bound handler.
    const std::string& procedure() const { return m_procedure; }

private:
    Function m_function;
    std::string m_procedure;
};

// An empty or "0" procedure name binds nothing.
bool IsNoProcedure(std::string_view name);

class TScriptObject : public QObject {
    Q_OBJECT
public:
    explicit TScriptObject(ControlHost* host);
    ~TScriptObject() override;

    virtual ControlKind kind() const = 0;
    ControlHost* host() const { return m_host; }

    // Calls an event with this object as sender and returns the event's own
    // arguments as the handler left them (var arguments changed by the script).
    // Exceptions from the handler are reported, never passed on into the event loop.
    EventArgs fire(const EventHandler& handler, EventArgs args = {});
    // True while one of this object's own events runs.
    bool isFiring() const { return m_firing > 0; }

    // The script's Free: hands the object back from the registry of script-created
    // objects and frees it; while one of its own events runs the free is deferred.
    void free();

    // Counts as one of the object's own events while it lives, so that a free
    // from inside is deferred (events fired on behalf of this object).
    class EventScope {
    public:
        explicit EventScope(TScriptObject& object)
            : m_object(object)
        {
            ++m_object.m_firing;
        }
        ~EventScope() { --m_object.m_firing; }
        EventScope(const EventScope&) = delete;
        EventScope& operator=(const EventScope&) = delete;

    private:
        TScriptObject& m_object;
    };

    // Marks the object as gone for scripts although it may still wait for deletion:
    // every script handle on it reads as freed from now on.
    void markDisposed();
    bool isDisposed() const { return m_disposed; }

    // The object as scripts hold it: a weak handle that becomes a clean script
    // error ("Object was freed") once the host frees or disposes the object.
    // A disposed object gives nil.
    engine::Variant scriptValue();
    // The script class of the object's run-time type; subclasses that scripts
    // know by another name override it.
    virtual std::string_view scriptClassName() const { return ControlKindScriptClass(kind()); }

private:
    ControlHost* m_host;
    // Made at the first scriptValue(): objects no script sees need none.
    std::unique_ptr<engine::ObjectAnchor> m_anchor;
    int m_firing = 0;
    bool m_disposed = false;
};

// Frees an owned script object now, or when its running event has returned.
void DisposeScriptObject(std::unique_ptr<TScriptObject> object);

template <typename T>
void DisposeScriptObject(std::unique_ptr<T> object)
{
    DisposeScriptObject(std::unique_ptr<TScriptObject>(object.release()));
}

// A script's handle on a host object: using it after the object was freed is a
// script error with a clear message.
template <typename T>
class ScriptHandle {
public:
    ScriptHandle() = default;
    ScriptHandle(T* object)
        : m_object(object)
    { }

    bool isValid() const { return m_object && !m_object->isDisposed(); }
    T* get() const
    {
        if (!isValid())
            throw TScriptError("Object is freed or invalid");
        return m_object.data();
    }
    T* operator->() const { return get(); }

private:
    QPointer<T> m_object;
};

} // namespace qv
