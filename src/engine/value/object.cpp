/*
 * Builds the counted cells behind script object handles, clears them when an anchor dies, and
 * tracks a native object's share of its program's budget.
 */
#include "engine/value/object.h"

#include "engine/value/object_memory.h"

namespace qv::engine {

ObjectAnchor::ObjectAnchor(void* instance, std::string className, Ownership owner)
    : m_cell(new ObjCell{1, instance, std::move(className), owner, nullptr, nullptr})
{ }

ObjectAnchor::~ObjectAnchor()
{
    // Handles still counting the cell now read it as freed; the cell lives until its last
    // reference goes.
    m_cell->instance = nullptr;
    m_cell->native = nullptr;
    m_cell->strings = nullptr;
    releaseCell(m_cell);
}

NativeObject::~NativeObject()
{
    if (m_memory)
        m_memory->credit(m_charged);
}

void NativeObject::attachMemory(ObjectMemory& memory)
{
    // Charged first: when the budget throws, the object stays unattached and charges nothing
    // later.
    memory.charge(ObjectBytes);
    m_memory = &memory;
    m_charged = ObjectBytes;
}

void NativeObject::charge(std::size_t bytes)
{
    if (!m_memory)
        return;
    m_memory->charge(bytes);
    m_charged += bytes;
}

void NativeObject::credit(std::size_t bytes) noexcept
{
    if (!m_memory)
        return;
    bytes = bytes < m_charged ? bytes : m_charged;
    m_memory->credit(bytes);
    m_charged -= bytes;
}

} // namespace qv::engine
