/*
 * Wraps a live host list as a script TStrings: every operation is a closure that looks the list up
 * again, so the object holds no pointer into the list itself.
 */
#include "scripthost/api/host_strings.h"

#include <iterator>

namespace qv {

HostStringList::HostStringList(Access access)
    : m_access(std::move(access))
    , m_anchor(this, "TStrings")
{
    m_anchor.setStrings(this);
}

HostStringList::Access HostStringList::overVector(std::function<std::vector<std::string>&()> resolve)
{
    Access a;
    a.count = [resolve] { return resolve().size(); };
    a.get = [resolve](std::size_t i) { return resolve().at(i); };
    a.put = [resolve](std::size_t i, std::string text) { resolve().at(i) = std::move(text); };
    // An index past the end appends: inserting at 9 into three texts puts the new one at position
    // 3. remove ignores such an index, while get and put go through at() and throw
    // std::out_of_range.
    a.insert = [resolve](std::size_t i, std::string text) {
        auto& v = resolve();
        v.insert(std::next(v.begin(), static_cast<std::ptrdiff_t>(std::min(i, v.size()))), std::move(text));
    };
    a.remove = [resolve](std::size_t i) {
        auto& v = resolve();
        if (i < v.size())
            v.erase(std::next(v.begin(), static_cast<std::ptrdiff_t>(i)));
    };
    return a;
}

} // namespace qv
