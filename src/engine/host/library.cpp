/*
 * Implements registration of host items. Library keeps its items by lower-case name, and
 * TfsClassVariable keeps a class's members the same way. Declarations and type texts go through
 * the declaration parser, so a malformed one throws RegistrationError before anything is stored. A
 * replaced item or member is moved into m_replaced instead of being freed, and a removed global
 * object keeps its slot. Members registered with addLater wait as names plus fill callbacks until
 * findOwn or defaultProperty needs them. fillNow runs those callbacks under a recursive lock, so
 * lookups from another thread read the tables under that lock while members are still waiting.
 */
#include "engine/host/library.h"

#include "engine/value/object.h"
#include "engine/value/text.h"

namespace qv::engine {

namespace {

// Reuses the parameter-list parser by wrapping the text as 'x: <type>', so 'array of string'
// yields an ArrayType node. Anything other than exactly one typed parameter is rejected.
std::shared_ptr<const Node> typeNode(std::string_view text)
{
    // A property type is a plain type name; "array of X" is accepted too.
    auto params = parseParameterList("x: " + std::string(text));
    if (params.size() != 1 || !params[0].type)
        throw RegistrationError("Bad type \"" + std::string(text) + "\"");
    return params[0].type;
}

// Splits on commas, trims blanks from each piece and drops empty pieces: ' a, ,b ' gives [a, b].
std::vector<std::string> splitNames(std::string_view names)
{
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        std::size_t b = cur.find_first_not_of(" \t\r\n");
        std::size_t e = cur.find_last_not_of(" \t\r\n");
        if (b != std::string::npos)
            out.push_back(cur.substr(b, e - b + 1));
        cur.clear();
    };
    for (char c : names) {
        if (c == ',')
            flush();
        else
            cur += c;
    }
    flush();
    return out;
}

} // namespace

TypePtr basicType(TypeKind kind, std::string name)
{
    auto t = std::make_shared<TypeInfo>();
    t->kind = kind;
    t->name = std::move(name);
    return t;
}

void TfsClassVariable::addLater(const std::vector<std::string_view>& names, MemberFill fill)
{
    if (names.empty())
        return;
    const std::lock_guard lock(m_fillLock);
    // All the names share one stored fill. Each LaterMember records which fill it uses and its
    // position i, so fill(cls, i) adds names[i].
    const auto fillIndex = static_cast<std::uint32_t>(m_fills.size());
    m_fills.push_back(std::move(fill));
    for (std::size_t i = 0; i < names.size(); ++i)
        m_later.push_back({names[i], fillIndex, static_cast<std::uint32_t>(i)});
    // Set only after the entries are stored. Readers test this flag first and skip the lock when
    // it is false.
    m_hasLater.store(true, std::memory_order_release);
}

void TfsClassVariable::fillNow(std::string_view lowerName, bool every) const
{
    if (!m_hasLater.load(std::memory_order_acquire))
        return;
    const std::lock_guard lock(m_fillLock);
    if (m_filling) // a fill adding its member: the members of its name wait for their turn
        return;
    // Every class is made by a library, never as a constant object.
    auto& self = const_cast<TfsClassVariable&>(*this);
    // Scoped guard that sets m_filling and clears it even when a fill throws, so a failed fill
    // does not leave later lookups skipping their fills.
    struct Filling {
        const TfsClassVariable& cls;
        explicit Filling(const TfsClassVariable& c)
            : cls(c)
        {
            cls.m_filling = true;
        }
        ~Filling() { cls.m_filling = false; }
    } filling{*this};
    // i advances only when an entry is skipped, because erasing shifts the next entry into
    // position i.
    for (std::size_t i = 0; i < m_later.size();) {
        if (!every && !equalsNoCase(m_later[i].name, lowerName)) {
            ++i;
            continue;
        }
        // Copied because the erase would invalidate a reference. The entry is removed before its
        // fill runs, so a fill that throws is not retried.
        const LaterMember member = m_later[i];
        m_later.erase(m_later.begin() + static_cast<std::ptrdiff_t>(i));
        m_fills[member.fill](self, member.index);
    }
    // Once nothing waits, the callbacks and whatever they capture are released, and the cleared
    // flag lets later lookups skip the lock.
    if (m_later.empty()) {
        m_later.shrink_to_fit();
        m_fills.clear();
        m_fills.shrink_to_fit();
        m_hasLater.store(false, std::memory_order_release);
    }
}

MemberRec& TfsClassVariable::add(std::string_view name, MemberKind kind)
{
    // Must come before the insert below. Filling afterwards would overwrite this record with the
    // older waiting one.
    fillNow(name);
    if (name.empty())
        throw RegistrationError("Member of class " + m_name + " has no name");
    auto m = std::make_unique<MemberRec>();
    m->kind = kind;
    m->name = std::string(name);
    m->upperName = toUpper(name);
    m->owner = this;
    auto& slot = m_members[toLower(name)];
    // Replacing the default property's record unsets the default; addDefaultProperty sets it again
    // after its add.
    if (slot && slot.get() == m_default)
        m_default = nullptr;
    // The old record is parked rather than destroyed, so pointers to it stay valid.
    if (slot)
        m_replaced.push_back(std::move(slot));
    slot = std::move(m);
    return *slot;
}

TfsClassVariable& TfsClassVariable::addConstructor(std::string_view declaration, HostHandler handler)
{
    // Parsing first means a bad declaration throws before any member is added or replaced.
    Signature sig = parseDeclaration(declaration);
    auto& m = add(sig.name, MemberKind::Constructor);
    m.sig = std::move(sig);
    m.handler = std::move(handler);
    return *this;
}

TfsClassVariable& TfsClassVariable::addMethod(std::string_view declaration, HostHandler handler)
{
    Signature sig = parseDeclaration(declaration);
    // A 'Constructor' declaration passed to addMethod is stored as a constructor.
    auto& m = add(sig.name, sig.kind == RoutineKind::Constructor ? MemberKind::Constructor : MemberKind::Method);
    m.sig = std::move(sig);
    m.handler = std::move(handler);
    return *this;
}

TfsClassVariable& TfsClassVariable::addProperty(std::string_view name, std::string_view type, HostHandler getter,
                                                HostHandler setter)
{
    // The type is parsed before add(), so a bad type leaves the class unchanged.
    auto t = typeNode(type);
    auto& m = add(name, MemberKind::Property);
    m.type = std::move(t);
    m.handler = std::move(getter);
    // The property is read-only exactly when no setter is given.
    m.readOnly = !setter;
    m.setter = std::move(setter);
    return *this;
}

TfsClassVariable& TfsClassVariable::addIndexProperty(std::string_view name, std::string_view indexType,
                                                     std::string_view type, HostHandler handler, bool readOnly)
{
    auto it = typeNode(indexType);
    auto t = typeNode(type);
    auto& m = add(name, MemberKind::IndexedProperty);
    m.indexType = std::move(it);
    m.type = std::move(t);
    // One handler serves both accessors and tells them apart by the name it receives, for example
    // ITEMS.GET or ITEMS.SET.
    m.getName = m.upperName + ".GET";
    m.setName = m.upperName + ".SET";
    m.handler = std::move(handler);
    m.readOnly = readOnly;
    return *this;
}

TfsClassVariable& TfsClassVariable::addDefaultProperty(std::string_view name, std::string_view indexType,
                                                       std::string_view type, HostHandler handler, bool readOnly)
{
    addIndexProperty(name, indexType, type, std::move(handler), readOnly);
    // Looks the record up again after addIndexProperty has stored it under the lower-case name.
    m_default = m_members[toLower(name)].get();
    return *this;
}

TfsClassVariable& TfsClassVariable::addEvent(std::string_view name, EventBinder binder, std::string_view params)
{
    // The script procedure's parameter list is parsed once here and kept for each binding.
    auto list = parseParameterList(params);
    auto& m = add(name, MemberKind::Event);
    m.eventParams = std::move(list);
    m.binder = std::move(binder);
    return *this;
}

const MemberRec* TfsClassVariable::defaultProperty() const
{
    if (m_hasLater.load(std::memory_order_acquire)) {
        // Another thread may be adding members: read them under the lock.
        const std::lock_guard lock(m_fillLock);
        // Every waiting member is filled, because any of them might be the default property.
        fillNow({}, true);
        return m_default;
    }
    return m_default;
}

const MemberRec* TfsClassVariable::findOwn(std::string_view lowerName) const
{
    const auto find = [&] {
        auto it = m_members.find(std::string(lowerName));
        return it == m_members.end() ? nullptr : it->second.get();
    };
    if (m_hasLater.load(std::memory_order_acquire)) {
        // Another thread may be adding members: read the table under the lock.
        // Once nothing waits, the table no longer changes.
        const std::lock_guard lock(m_fillLock);
        // Only members of the name asked for are filled; the others keep waiting.
        fillNow(lowerName);
        return find();
    }
    return find();
}

LibraryItem& Library::put(std::string_view name, ItemKind kind)
{
    if (name.empty())
        throw RegistrationError("An item needs a name");
    auto item = std::make_unique<LibraryItem>();
    item->kind = kind;
    item->name = std::string(name);
    auto& slot = m_items[toLower(name)];
    if (slot && slot->kind == ItemKind::Object) {
        // A built program may point at this object's slot: keep the slot, change its value.
        if (kind != ItemKind::Object)
            throw RegistrationError("\"" + std::string(name) + "\" is already a global object");
        // Registering a removed object again revives the slot, and the caller then stores the new
        // value.
        slot->removed = false;
        return *slot;
    }
    if (slot)
        m_replaced.push_back(std::move(slot));
    slot = std::move(item);
    return *slot;
}

void Library::addType(std::string_view name, TypeKind kind)
{
    auto& item = put(name, ItemKind::Type);
    item.type = basicType(kind, std::string(name));
}

void Library::addEnum(std::string_view typeName, std::string_view names)
{
    auto t = std::make_shared<TypeInfo>();
    t->kind = TypeKind::Int;
    t->name = std::string(typeName);
    t->isEnum = true;
    put(typeName, ItemKind::Type).type = t;
    int i = 0;
    auto list = splitNames(names);
    // enumCount counts names after splitting. With 'a, a' it is 2, and the second put leaves a
    // with the value 1.
    t->enumCount = static_cast<std::int64_t>(list.size());
    for (const auto& n : list) {
        auto& c = put(n, ItemKind::Constant);
        c.value = Variant(i++);
        c.type = t;
    }
}

void Library::addEnumSet(std::string_view typeName, std::string_view names)
{
    auto elem = std::make_shared<TypeInfo>();
    elem->kind = TypeKind::Int;
    elem->name = std::string(typeName);
    elem->isEnum = true;
    auto t = std::make_shared<TypeInfo>();
    t->kind = TypeKind::Array;
    t->name = std::string(typeName);
    t->isSet = true;
    t->element = elem;
    put(typeName, ItemKind::Type).type = t;
    auto list = splitNames(names);
    // With at most 62 names, the last element is 2^61 and the final shift reaches 2^62, still
    // within a signed 64-bit value.
    if (list.size() > 62)
        throw RegistrationError("Set " + std::string(typeName) + " has too many elements");
    std::int64_t bit = 1;
    for (const auto& n : list) {
        auto& c = put(n, ItemKind::Constant);
        c.value = Variant(bit);
        // Each constant has the element type, not the set type.
        c.type = elem;
        bit <<= 1;
    }
}

void Library::addConstant(std::string_view name, std::string_view typeName, Variant value)
{
    auto& c = put(name, ItemKind::Constant);
    c.value = std::move(value);
    c.type = basicType(TypeKind::Variant, std::string(typeName)); // the resolver refines named types
}

void Library::addObject(std::string_view name, Variant object)
{
    auto& o = put(name, ItemKind::Object);
    // The object's type is its cell's class name, or TObject when the value is not an object with
    // a cell.
    std::string cls = object.isObject() && object.rawCell() ? object.rawCell()->className : "TObject";
    o.value = std::move(object);
    o.type = basicType(TypeKind::Class, cls);
}

bool Library::removeObject(std::string_view name)
{
    auto it = m_items.find(toLower(name));
    // Returns false for an unknown name, a non-object, or an object that is already removed.
    if (it == m_items.end() || it->second->kind != ItemKind::Object || it->second->removed)
        return false;
    // The slot stays and reads nil. find() hides it, while findMutable still returns it.
    it->second->value = Variant::nil();
    it->second->removed = true;
    return true;
}

void Library::addFunction(std::string_view declaration, HostHandler handler)
{
    Signature sig = parseDeclaration(declaration);
    auto rec = std::make_unique<FunctionRec>();
    rec->upperName = toUpper(sig.name);
    rec->handler = std::move(handler);
    // The name is copied before sig is moved into the record.
    std::string name = sig.name;
    rec->sig = std::move(sig);
    put(name, ItemKind::Function).function = std::move(rec);
}

TfsClassVariable& Library::addClass(std::string_view name, std::string_view ancestor)
{
    auto& item = put(name, ItemKind::Class);
    item.cls = std::make_unique<TfsClassVariable>(std::string(name), std::string(ancestor));
    // A class item carries its record in cls, not in a TypePtr.
    item.type = nullptr;
    return *item.cls;
}

const LibraryItem* Library::find(std::string_view lowerName) const
{
    auto it = m_items.find(std::string(lowerName));
    if (it == m_items.end() || it->second->removed)
        return nullptr;
    return it->second.get();
}

LibraryItem* Library::findMutable(std::string_view lowerName)
{
    auto it = m_items.find(std::string(lowerName));
    // Unlike find, this also returns removed objects.
    return it == m_items.end() ? nullptr : it->second.get();
}

TfsClassVariable* Library::findClass(std::string_view name)
{
    // Lower-cases the name here, because find and findMutable expect the lower-case key.
    auto* item = findMutable(toLower(name));
    return item && item->kind == ItemKind::Class ? item->cls.get() : nullptr;
}

const TfsClassVariable* Library::findClass(std::string_view name) const
{
    const auto* item = find(toLower(name));
    return item && item->kind == ItemKind::Class ? item->cls.get() : nullptr;
}

TfsClassVariable& Library::extensionOf(const TfsClassVariable& base)
{
    // Keyed by the base record's address, so each library has at most one extension per base
    // class, created with the base's name and ancestor.
    auto& slot = m_extensions[&base];
    if (!slot)
        slot = std::make_unique<TfsClassVariable>(base.name(), base.ancestorName());
    return *slot;
}

const TfsClassVariable* Library::findExtension(const TfsClassVariable& base) const
{
    auto it = m_extensions.find(&base);
    return it == m_extensions.end() ? nullptr : it->second.get();
}

// Drops every item, every parked record and every extension.
void Library::clear()
{
    m_items.clear();
    m_replaced.clear();
    m_extensions.clear();
}

} // namespace qv::engine
