#pragma once
// Weak object handles.
//
// A script never holds a raw pointer. It holds a counted ObjCell that the
// object's anchor clears when the object goes away, so a script that uses a
// freed object gets a clean script error instead of undefined behaviour.

#include "engine/value/variant.h"

#include <memory>
#include <string>

namespace qv::engine {

class NativeObject;
class ObjectMemory;
class TfsStrings;

struct ObjCell {
    std::uint32_t refs = 1;
    void* instance = nullptr; // null once the object is freed
    std::string className;    // the script class of the object's run-time type
    Ownership owner = Ownership::Host;
    NativeObject* native = nullptr; // set for objects the engine itself implements
    TfsStrings* strings = nullptr;  // set for objects that act as TStrings
};

// Lives beside (or inside) a host object. Its destruction turns every script
// handle to the object into a freed handle.
class ObjectAnchor {
public:
    ObjectAnchor(void* instance, std::string className, Ownership owner = Ownership::Host);
    ~ObjectAnchor();
    ObjectAnchor(const ObjectAnchor&) = delete;
    ObjectAnchor& operator=(const ObjectAnchor&) = delete;

    Variant value() const { return Variant(m_cell); }
    ObjCell* cell() const { return m_cell; }
    // The host may change the run-time class name (a subclass constructed in steps).
    void setClassName(std::string name) { m_cell->className = std::move(name); }
    // The object acts as a TStrings through this (which must live as long as the anchor).
    void setStrings(TfsStrings* strings) { m_cell->strings = strings; }

private:
    ObjCell* m_cell;
};

// Base of the objects the engine implements itself (TStringList, TList).
// A program owns the ones its script creates and frees them when cleared.
class NativeObject {
public:
    explicit NativeObject(std::string className)
        : m_anchor(this, std::move(className), Ownership::Script)
    {
        m_anchor.cell()->native = this;
    }
    virtual ~NativeObject();
    NativeObject(const NativeObject&) = delete;
    NativeObject& operator=(const NativeObject&) = delete;
    Variant value() const { return m_anchor.value(); }
    ObjCell* cell() const { return m_anchor.cell(); }
    /// From now on the object's size counts against its program's budget; the
    /// object itself costs ObjectBytes. Throws ScriptError when that is spent.
    void attachMemory(ObjectMemory& memory);
    static constexpr std::size_t ObjectBytes = 256;

protected:
    /// What the object's content grows or shrinks by; nothing before attachMemory.
    void charge(std::size_t bytes);
    void credit(std::size_t bytes) noexcept;

private:
    ObjectAnchor m_anchor;
    ObjectMemory* m_memory = nullptr;
    std::size_t m_charged = 0;
};

// The live instance behind a value, or null for nil, freed objects and non-objects.
inline void* liveInstance(const Variant& v) noexcept
{
    return v.isObject() && v.rawCell() ? v.rawCell()->instance : nullptr;
}

void releaseCell(ObjCell* cell) noexcept;

} // namespace qv::engine
