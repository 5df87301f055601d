// The open interfaces by kind, "_" and name; the main interface ("mwnd_qv")
// first. The list owns them; freeing one removes it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

class TCustomInterf;

class InterfaceList {
public:
    InterfaceList();
    ~InterfaceList();
    InterfaceList(const InterfaceList&) = delete;
    InterfaceList& operator=(const InterfaceList&) = delete;

    TCustomInterf& add(std::string key, std::unique_ptr<TCustomInterf> interf);
    // Takes the interface out of the list first, then frees it.
    void free(const TCustomInterf* interf);
    // Frees every interface, the last first.
    void clear();

    std::size_t size() const { return m_entries.size(); }
    TCustomInterf* at(std::size_t i) const { return m_entries.at(i).second.get(); }
    const std::string& keyAt(std::size_t i) const { return m_entries.at(i).first; }
    TCustomInterf* find(std::string_view key) const;
    bool contains(const TCustomInterf* interf) const;

private:
    std::vector<std::pair<std::string, std::unique_ptr<TCustomInterf>>> m_entries;
};

} // namespace qv
