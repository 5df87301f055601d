/*
 * Finds names and class members for a program, looking in its own library first and then in the
 * optional parent. The class walks (members, default property, ancestry) climb through ancestor
 * names with findClass, so an ancestor must be findable by name from this program. At each class,
 * the program's own extension of that class is searched before the class itself. Each walk stops
 * after kMaxClassDepth steps, so a cycle of ancestors gives a miss rather than an endless loop.
 */
#include "engine/host/lookup.h"

#include "engine/value/text.h"

namespace qv::engine {

namespace {
constexpr int kMaxClassDepth = 64; // a cycle of ancestors ends here
}

const LibraryItem* Lookup::find(std::string_view lowerName) const
{
    if (const auto* item = m_own.find(lowerName))
        return item;
    // A name missing from both libraries gives null.
    return m_parent ? m_parent->find(lowerName) : nullptr;
}

const TfsClassVariable* Lookup::findClass(std::string_view name) const
{
    const auto* item = find(toLower(name));
    return item && item->kind == ItemKind::Class ? item->cls.get() : nullptr;
}

const TfsClassVariable* Lookup::ancestorOf(const TfsClassVariable& cls) const
{
    // A class with no ancestor name, or one that names itself (in any case) as its ancestor, is a
    // root, and the walk ends there.
    if (cls.ancestorName().empty() || equalsNoCase(cls.ancestorName(), cls.name()))
        return nullptr;
    return findClass(cls.ancestorName());
}

const MemberRec* Lookup::findMember(const TfsClassVariable& cls, std::string_view lowerName) const
{
    const TfsClassVariable* c = &cls;
    for (int depth = 0; c && depth < kMaxClassDepth; ++depth, c = ancestorOf(*c)) {
        if (const auto* ext = m_own.findExtension(*c)) {
            if (const auto* m = ext->findOwn(lowerName))
                return m;
        }
        if (const auto* m = c->findOwn(lowerName))
            return m;
    }
    return nullptr;
}

const MemberRec* Lookup::findDefaultProperty(const TfsClassVariable& cls) const
{
    const TfsClassVariable* c = &cls;
    for (int depth = 0; c && depth < kMaxClassDepth; ++depth, c = ancestorOf(*c)) {
        if (const auto* ext = m_own.findExtension(*c)) {
            if (const auto* m = ext->defaultProperty())
                return m;
        }
        if (const auto* m = c->defaultProperty())
            return m;
    }
    return nullptr;
}

bool Lookup::inherits(const TfsClassVariable& cls, const TfsClassVariable& base) const
{
    const TfsClassVariable* c = &cls;
    for (int depth = 0; c && depth < kMaxClassDepth; ++depth, c = ancestorOf(*c)) {
        // Names match without case as well as by identity, so a distinct class object with the
        // same name still counts as the base.
        if (c == &base || equalsNoCase(c->name(), base.name()))
            return true;
    }
    return false;
}

} // namespace qv::engine
