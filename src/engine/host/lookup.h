#pragma once
// Name look-up across a program's own library and its parent.

#include "engine/host/library.h"

namespace qv::engine {

class Lookup {
public:
    Lookup(const Library& own, const Library* parent)
        : m_own(own)
        , m_parent(parent)
    { }

    const LibraryItem* find(std::string_view lowerName) const;
    const TfsClassVariable* findClass(std::string_view name) const;
    const TfsClassVariable* ancestorOf(const TfsClassVariable& cls) const;
    // Searches the class, then its ancestors; at each step the program's own
    // additions to that class come first.
    const MemberRec* findMember(const TfsClassVariable& cls, std::string_view lowerName) const;
    const MemberRec* findDefaultProperty(const TfsClassVariable& cls) const;
    bool inherits(const TfsClassVariable& cls, const TfsClassVariable& base) const;

private:
    const Library& m_own;
    const Library* m_parent;
};

} // namespace qv::engine
