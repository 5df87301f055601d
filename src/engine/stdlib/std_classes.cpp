// TObject, TList and Exception (TStrings and TStringList: std_string_list.cpp).

#include "engine/script.h"
#include "engine/stdlib/standard_library.h"
#include "engine/value/text.h"

#include <algorithm>

namespace qv::engine {

namespace {

class PlainObject : public NativeObject {
public:
    explicit PlainObject(std::string cls)
        : NativeObject(std::move(cls))
    { }
};

// Its message counts against the program's memory, so raised errors cannot
// hold more than the budget.
class ExceptionObject : public NativeObject {
public:
    explicit ExceptionObject(std::string className)
        : NativeObject(std::move(className))
    { }
    const std::string& message() const { return m_message; }
    void setMessage(std::string text)
    {
        // The new text is charged before the old one is credited, so if charge throws, the old
        // message stays in place and its cost stays counted.
        charge(text.size());
        credit(m_message.size());
        m_message = std::move(text);
    }

private:
    std::string m_message;
};

// The exception classes scripts catch and raise, each under its ancestor;
// the run-time errors of the engine raise the ones they name.
constexpr std::pair<std::string_view, std::string_view> kExceptionClasses[] = {
    {"EAbort", "Exception"},
    {"EConvertError", "Exception"},
    {"EExternal", "Exception"},
    {"EIntError", "EExternal"},
    {"EDivByZero", "EIntError"},
    {"ERangeError", "EIntError"},
    {"EIntOverflow", "EIntError"},
    {"EMathError", "EExternal"},
    {"EInvalidOp", "EMathError"},
    {"EZeroDivide", "EMathError"},
    {"EOverflow", "EMathError"},
    {"EUnderflow", "EMathError"},
    {"EAccessViolation", "EExternal"},
    {"EStackOverflow", "EExternal"},
    {"EInvalidCast", "Exception"},
    {"EListError", "Exception"},
    {"EStringListError", "EListError"},
    {"EOutOfMemory", "Exception"},
    {"EVariantError", "Exception"},
    {"EVariantTypeCastError", "EVariantError"},
    {"EInvalidArgument", "EMathError"},
    {"EInvalidOperation", "Exception"},
    {"EArgumentException", "Exception"},
    {"EArgumentOutOfRangeException", "EArgumentException"},
    {"ENotSupportedException", "Exception"},
    {"EOSError", "Exception"},
};

Variant newException(HostCall& c, std::string message)
{
    // The class name comes from c.cls when it is set; otherwise it is "Exception".
    std::string cls = c.cls ? c.cls->name() : std::string("Exception");
    auto object = std::make_unique<ExceptionObject>(std::move(cls));
    // After the unique_ptr is moved into adopt, this reference is the only way left to set the
    // message.
    ExceptionObject& made = *object;
    Variant v = c.script.adopt(std::move(object));
    // The message is set only once the object has been adopted.
    made.setMessage(std::move(message));
    return v;
}

class ListObject : public NativeObject {
public:
    ListObject()
        : NativeObject("TList")
    { }
    std::vector<Variant> items;
    // Every change of the count goes through these two, for the program's memory budget.
    void insertItem(std::size_t at, Variant item, std::size_t maxItems)
    {
        // The item limit is checked before anything is charged, so a refused insert changes
        // neither the list nor the charged memory.
        if (items.size() >= maxItems)
            throw ScriptError("List too large");
        charge(sizeof(Variant));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    }
    void eraseItems(std::size_t from, std::size_t to)
    {
        // The caller must pass from <= to <= items.size(); the memory credit uses the same
        // per-item size that insertItem charged.
        credit((to - from) * sizeof(Variant));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(to));
    }
    std::size_t checkIndex(const Variant& v) const
    {
        // For example, index 5 on a list of three items throws an EListError with "List index out
        // of bounds (5)".
        std::int64_t i = v.toInt();
        if (i < 0 || static_cast<std::size_t>(i) >= items.size())
            throw ScriptError::of("EListError", "List index out of bounds (" + std::to_string(i) + ")");
        return static_cast<std::size_t>(i);
    }
};

template <typename T>
T& self(HostCall& c)
{
    // Null or non-object receivers, and objects of another native class, all end in the same
    // error, prefixed with the called member's name.
    NativeObject* n = c.self.isObject() && c.self.rawCell() ? c.self.rawCell()->native : nullptr;
    auto* obj = dynamic_cast<T*>(n);
    if (!obj)
        throw ScriptError(std::string(c.name) + ": the object is not of the expected class");
    return *obj;
}

void registerObject(Library& lib)
{
    auto& obj = lib.addClass("TObject", "");
    obj.addConstructor("constructor Create;",
                       [](HostCall& c) { return c.script.adopt(std::make_unique<PlainObject>("TObject")); });
    obj.addMethod("procedure Free;", [](HostCall& c) {
        // freeObject refuses host-owned objects, so Free on them fails rather than releasing them.
        c.script.freeObject(c.self);
        return Variant();
    });
    obj.addMethod("function ClassName: string;", [](HostCall& c) { return Variant(c.self.rawCell()->className); });
    lib.addFunction("procedure FreeAndNil(var obj: TObject);", [](HostCall& c) {
        c.script.freeObject(c.args[0]);
        // The var argument is written back as nil after freeing.
        c.args[0] = Variant::nil();
        return Variant();
    });
    auto& ex = lib.addClass("Exception", "TObject");
    ex.addConstructor("constructor Create(const msg: string);",
                      [](HostCall& c) { return newException(c, c.args[0].toString()); });
    ex.addConstructor("constructor CreateFmt(const msg: string; const args: array of const);", [](HostCall& c) {
        return newException(c, formatText(c, c.args[0].toString(), c.args[1].items()));
    });
    // Every ancestor in kExceptionClasses appears earlier in the list or is Exception, so each
    // class is added after its ancestor.
    for (const auto& [name, ancestor] : kExceptionClasses)
        lib.addClass(name, ancestor);
    lib.addFunction("procedure Abort;",
                    [](HostCall&) -> Variant { throw ScriptError::of("EAbort", "Operation aborted"); });
    ex.addProperty(
        "Message", "string", [](HostCall& c) { return Variant(self<ExceptionObject>(c).message()); },
        [](HostCall& c) {
            self<ExceptionObject>(c).setMessage(c.args[0].toString());
            return Variant();
        });
}

void registerList(Library& lib)
{
    auto& l = lib.addClass("TList", "TObject");
    l.addConstructor("constructor Create;", [](HostCall& c) { return c.script.adopt(std::make_unique<ListObject>()); });
    l.addMethod("function Add(item: Variant): Integer;", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        // Appends at the end and returns the new index, which is the count minus one.
        list.insertItem(list.items.size(), c.args[0], maxArrayItems(c));
        return Variant(static_cast<std::int64_t>(list.items.size()) - 1);
    });
    l.addMethod("procedure Insert(index: Integer; item: Variant);", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        std::int64_t i = c.args[0].toInt();
        // Unlike checkIndex, an index equal to the count is allowed here and appends.
        if (i < 0 || static_cast<std::size_t>(i) > list.items.size())
            throw ScriptError::of("EListError", "List index out of bounds (" + std::to_string(i) + ")");
        list.insertItem(static_cast<std::size_t>(i), c.args[1], maxArrayItems(c));
        return Variant();
    });
    l.addMethod("procedure Delete(index: Integer);", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        const std::size_t i = list.checkIndex(c.args[0]);
        list.eraseItems(i, i + 1);
        return Variant();
    });
    l.addMethod("function IndexOf(item: Variant): Integer;", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            const Variant& v = list.items[i];
            // If either side is an object, items match only when they are the same live instance.
            // Otherwise both the type and the string form must match, so Integer 1 and string "1"
            // differ. The first match wins.
            bool same = v.isObject() || c.args[0].isObject()
                            ? liveInstance(v) == liveInstance(c.args[0])
                            : v.type() == c.args[0].type() && v.toString() == c.args[0].toString();
            if (same)
                return Variant(static_cast<std::int64_t>(i));
        }
        return Variant(-1);
    });
    l.addMethod("procedure Clear;", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        list.eraseItems(0, list.items.size());
        return Variant();
    });
    l.addMethod("procedure Exchange(index1, index2: Integer);", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        // Both indexes are checked before the swap runs, so one bad index leaves the list
        // unchanged.
        std::swap(list.items[list.checkIndex(c.args[0])], list.items[list.checkIndex(c.args[1])]);
        return Variant();
    });
    // No setter is given, so Count can only be read.
    l.addProperty("Count", "Integer",
                  [](HostCall& c) { return Variant(static_cast<std::int64_t>(self<ListObject>(c).items.size())); });
    l.addDefaultProperty("Items", "Integer", "Variant", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        std::size_t i = list.checkIndex(c.args[0]);
        // The same handler serves reads and writes; a name ending in ".SET" marks a write, where
        // args[1] holds the new value.
        if (c.name.ends_with(".SET")) {
            list.items[i] = c.args[1];
            return Variant();
        }
        return list.items[i];
    });
}

} // namespace

void registerClasses(Library& lib)
{
    // TObject and Exception are registered first; TList and the string-list classes name TObject
    // as their ancestor.
    registerObject(lib);
    registerStrings(lib);
    registerList(lib);
}

} // namespace qv::engine
