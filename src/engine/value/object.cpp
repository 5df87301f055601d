#include "engine/value/object.h"

namespace qv::engine {

ObjectAnchor::ObjectAnchor(void* instance, std::string className, Ownership owner)
    : m_cell(new ObjCell{1, instance, std::move(className), owner, nullptr, nullptr})
{
}

ObjectAnchor::~ObjectAnchor()
{
    m_cell->instance = nullptr;
    m_cell->native = nullptr;
    m_cell->strings = nullptr;
    releaseCell(m_cell);
}

}  // namespace qv::engine
