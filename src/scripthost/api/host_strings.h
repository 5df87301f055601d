// A host list that scripts use as a TStrings (a setting's item names, a combo
// box's items). The list is looked up again on every access, so a handle a
// script keeps after the list's owner is gone is a script error, never a
// dangling pointer.
#pragma once

#include "engine/host/strings_access.h"
#include "engine/value/object.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

class HostStringList final : public engine::TfsStrings {
public:
    // The operations on the live list; each throws a script error when the
    // list's owner is gone.
    struct Access {
        std::function<std::size_t()> count;
        std::function<std::string(std::size_t)> get;
        std::function<void(std::size_t, std::string)> put;
        std::function<void(std::size_t, std::string)> insert;
        std::function<void(std::size_t)> remove;
    };

    explicit HostStringList(Access access);
    // Over a vector of texts that resolve() finds (or throws for).
    static Access overVector(std::function<std::vector<std::string>&()> resolve);

    HostStringList(const HostStringList&) = delete;
    HostStringList& operator=(const HostStringList&) = delete;

    engine::Variant value() const { return m_anchor.value(); }

    std::size_t count() const override { return m_access.count(); }
    std::string get(std::size_t index) const override { return m_access.get(index); }
    void put(std::size_t index, std::string text) override { m_access.put(index, std::move(text)); }
    void insert(std::size_t index, std::string text) override { m_access.insert(index, std::move(text)); }
    void remove(std::size_t index) override { m_access.remove(index); }

private:
    Access m_access;
    engine::ObjectAnchor m_anchor;
};

} // namespace qv
