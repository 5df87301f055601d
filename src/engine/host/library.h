#pragma once
// Registered items: what a host (or the standard library) offers to scripts.
//
// A program owns one Library and may have a read-only parent (the standard
// library, shared by every program). Look-up asks the program's own items
// first, then the parent's, so a host item shadows a standard one.

#include "engine/host/declaration.h"
#include "engine/host/host_call.h"
#include "engine/host/types.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv::engine {

enum class MemberKind : std::uint8_t {
    Method,
    Constructor,
    Property,
    IndexedProperty,
    Event
};

struct MemberRec {
    MemberKind kind = MemberKind::Method;
    std::string name;                      // as registered
    std::string upperName;                 // what handlers receive
    std::string getName;                   // "NAME.GET" for indexed properties
    std::string setName;                   // "NAME.SET"
    Signature sig;                         // methods and constructors
    std::shared_ptr<const Node> type;      // properties: value type
    std::shared_ptr<const Node> indexType; // indexed properties
    HostHandler handler;                   // methods, constructors, getters, indexed properties
    HostHandler setter;                    // properties; empty = read-only
    bool readOnly = false;
    std::vector<ParamDecl> eventParams; // events: the script procedure's parameters
    EventBinder binder;
    const TfsClassVariable* owner = nullptr;
};

// A registered class (the host's class record).
class TfsClassVariable {
public:
    TfsClassVariable(std::string name, std::string ancestor)
        : m_name(std::move(name))
        , m_ancestor(std::move(ancestor))
    { }

    const std::string& name() const { return m_name; }
    const std::string& ancestorName() const { return m_ancestor; }

    TfsClassVariable& addConstructor(std::string_view declaration, HostHandler handler);
    TfsClassVariable& addMethod(std::string_view declaration, HostHandler handler);
    // No setter: read-only.
    TfsClassVariable& addProperty(std::string_view name, std::string_view type, HostHandler getter,
                                  HostHandler setter = {});
    // The handler receives "NAME.GET" with [index] and "NAME.SET" with [index, value].
    TfsClassVariable& addIndexProperty(std::string_view name, std::string_view indexType, std::string_view type,
                                       HostHandler handler, bool readOnly = false);
    // The same, also reached by indexing the object itself: obj[i].
    TfsClassVariable& addDefaultProperty(std::string_view name, std::string_view indexType, std::string_view type,
                                         HostHandler handler, bool readOnly = false);
    // params: the script procedure's parameters, "Sender: TObject" for a notify event.
    TfsClassVariable& addEvent(std::string_view name, EventBinder binder, std::string_view params = "Sender: TObject");

    // Members added when a script first looks them up: a program uses few of
    // the host's members, and most are never asked about. fill(cls, i) adds
    // the member names[i]; the names must live as long as the class. Members
    // of one name are filled in the order given, before one of that name is
    // added directly, so a later registration still replaces an earlier one.
    using MemberFill = std::function<void(TfsClassVariable&, std::size_t index)>;
    void addLater(const std::vector<std::string_view>& names, MemberFill fill);

    const MemberRec* findOwn(std::string_view lowerName) const;
    const MemberRec* defaultProperty() const;

private:
    MemberRec& add(std::string_view name, MemberKind kind);
    // Adds the waiting members of that name (every waiting one when empty);
    // the compiler thread may look up while the main thread does.
    void fillNow(std::string_view lowerName, bool every = false) const;

    std::string m_name;
    std::string m_ancestor;
    std::unordered_map<std::string, std::unique_ptr<MemberRec>> m_members; // by lower-case name
    std::vector<std::unique_ptr<MemberRec>> m_replaced;                    // a built program may still point at them
    const MemberRec* m_default = nullptr;
    struct LaterMember {
        std::string_view name;
        std::uint32_t fill;
        std::uint32_t index;
    };
    mutable std::vector<MemberFill> m_fills;
    mutable std::vector<LaterMember> m_later; // in the order given
    mutable std::atomic<bool> m_hasLater{false};
    mutable bool m_filling = false;          // on the thread holding the lock
    mutable std::recursive_mutex m_fillLock; // a fill adds members, which looks for waiting ones
};

struct FunctionRec {
    Signature sig;
    std::string upperName;
    HostHandler handler;
};

enum class ItemKind : std::uint8_t {
    Constant,
    Object,
    Function,
    Class,
    Type
};

struct LibraryItem {
    ItemKind kind;
    std::string name;
    Variant value; // constants and objects
    TypePtr type;  // constants, objects, types
    std::unique_ptr<FunctionRec> function;
    std::unique_ptr<TfsClassVariable> cls;
    bool removed = false; // a removed object keeps its slot (built programs point at it) but reads nil
};

class Library {
public:
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Types of variant kind (TEvent, TVariantArray), or an alias of a basic kind.
    void addType(std::string_view name, TypeKind kind);
    // "g_male, g_female, g_neuter": values 0, 1, 2 as constants of the type.
    void addEnum(std::string_view typeName, std::string_view names);
    // Set over an enumeration: element i is 2^i; a set travels as an array of elements.
    void addEnumSet(std::string_view typeName, std::string_view names);
    void addConstant(std::string_view name, std::string_view typeName, Variant value);
    void addObject(std::string_view name, Variant object);
    bool removeObject(std::string_view name);
    void addFunction(std::string_view declaration, HostHandler handler);
    TfsClassVariable& addClass(std::string_view name, std::string_view ancestor);

    const LibraryItem* find(std::string_view lowerName) const;
    LibraryItem* findMutable(std::string_view lowerName);
    TfsClassVariable* findClass(std::string_view name);
    const TfsClassVariable* findClass(std::string_view name) const;
    // Members this library adds to a class registered in another library
    // (the host extends the standard TStrings).
    TfsClassVariable& extensionOf(const TfsClassVariable& base);
    const TfsClassVariable* findExtension(const TfsClassVariable& base) const;
    void clear();

private:
    LibraryItem& put(std::string_view name, ItemKind kind);

    std::unordered_map<std::string, std::unique_ptr<LibraryItem>> m_items;
    std::vector<std::unique_ptr<LibraryItem>> m_replaced; // a built program may still point at them
    std::unordered_map<const TfsClassVariable*, std::unique_ptr<TfsClassVariable>> m_extensions;
};

TypePtr basicType(TypeKind kind, std::string name);

} // namespace qv::engine
