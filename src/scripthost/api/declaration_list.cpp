/*
 * Parses the host API declaration list, one item per line, into parts whose items are string views
 * into that text. ParseApiDeclarations splits the text into lines, drops blank and '#' lines, and
 * hands each line's first word (its kind) and the rest to Reader. Reader puts each item under the
 * latest "part" line and gives each member the class named by the latest "class" or "extend" line.
 * HostApiParts parses the compiled-in list once into a static, and HostApiPart picks one part by
 * name.
 */
#include "scripthost/api/declaration_list.h"

#include "engine/host/declaration.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace qv {

namespace embedded {
extern const unsigned char HostApiDeclarations[];
extern const std::size_t HostApiDeclarationsSize;
} // namespace embedded

namespace {

bool isNamePart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The routine's name as it stands in its declaration, as a piece of it.
std::string_view routineName(std::string_view declaration)
{
    // The search starts past the first space, so the kind word is never matched. A hit inside a
    // longer word, such as "Count" inside "ItemCount", is passed over; only a hit bounded by
    // non-name characters or by the ends of the text counts.
    const std::string name = engine::parseDeclaration(declaration).name;
    std::size_t at = declaration.find(' '); // past the routine's kind
    while ((at = declaration.find(name, at)) != std::string_view::npos) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !isNamePart(declaration[at - 1]))
            && (end == declaration.size() || !isNamePart(declaration[end])))
            return declaration.substr(at, name.size());
        at = end;
    }
    // ParseApiDeclarations adds the line number to this message.
    throw std::invalid_argument("the routine's name is not in its declaration");
}

struct Reader {
    std::vector<ApiPart> parts;
    // Each "part" line clears the class, so a member must follow a "class" or "extend" line in its
    // own part.
    std::string_view currentClass;

    std::vector<ApiItem>& items()
    {
        // An item before any "part" line has nowhere to go and is refused.
        if (parts.empty())
            throw std::invalid_argument("an item before the first part");
        return parts.back().items;
    }

    ApiItem& add(ApiItemKind kind, std::string_view name)
    {
        ApiItem& item = items().emplace_back();
        item.kind = kind;
        item.name = name;
        return item;
    }

    ApiItem& member(ApiItemKind kind, std::string_view name)
    {
        if (currentClass.empty())
            throw std::invalid_argument("a member outside a class");
        ApiItem& item = add(kind, name);
        item.owner = currentClass;
        return item;
    }

    void line(std::string_view kind, std::string_view rest)
    {
        // The first words, and what follows a number of them.
        std::array<std::string_view, 4> word{};
        std::size_t at = 0;
        // Takes up to four space-separated words, skipping runs of spaces; missing words stay
        // empty. For "Width Integer ro" that gives a="Width", b="Integer", c="ro" and an empty d.
        for (std::string_view& w : word) {
            at = rest.find_first_not_of(' ', at);
            if (at == std::string_view::npos)
                break;
            const std::size_t end = std::min(rest.find(' ', at), rest.size());
            w = rest.substr(at, end - at);
            at = end;
        }
        // The rest of the line from word `count` on.
        const auto after = [&](std::size_t count) {
            const std::string_view w = word[count];
            // Works because each word is a view into rest, so the pointer difference is its
            // offset; e.g. for "TAlign alLeft, alRight", after(1) gives "alLeft, alRight" with its
            // inner spacing kept.
            return w.empty() ? w : rest.substr(static_cast<std::size_t>(w.data() - rest.data()));
        };
        const auto& [a, b, c, d] = word;
        if (kind == "part") {
            parts.push_back({a, {}});
            currentClass = {};
        } else if (kind == "type") {
            add(ApiItemKind::Type, a).type = b;
        } else if (kind == "enum" || kind == "set") {
            add(kind == "enum" ? ApiItemKind::Enum : ApiItemKind::Set, a).text = after(1);
        } else if (kind == "const") {
            ApiItem& item = add(ApiItemKind::Constant, a);
            item.type = b;
            item.text = after(2);
        } else if (kind == "function" || kind == "constructor" || kind == "method") {
            const std::string_view name = routineName(rest);
            ApiItem& item = kind == "function"
                                ? add(ApiItemKind::Function, name)
                                : member(kind == "method" ? ApiItemKind::Method : ApiItemKind::Constructor, name);
            // Routines keep their whole declaration; a function is not a member, so it may stand
            // outside a class.
            item.text = rest;
        } else if (kind == "class") {
            add(ApiItemKind::Class, a).type = b;
            currentClass = a;
        } else if (kind == "extend") {
            add(ApiItemKind::Extend, a);
            currentClass = a;
        } else if (kind == "property") {
            ApiItem& item = member(ApiItemKind::Property, a);
            item.type = b;
            // Read-only only when the third word is exactly "ro"; any other word or none leaves it
            // writable.
            item.readOnly = c == "ro";
        } else if (kind == "index" || kind == "default") {
            ApiItem& item = member(kind == "index" ? ApiItemKind::Index : ApiItemKind::Default, a);
            item.indexType = b;
            item.type = c;
            item.readOnly = d == "ro";
        } else if (kind == "event") {
            member(ApiItemKind::Event, a).text = after(1);
        } else if (kind == "object") {
            add(ApiItemKind::Object, a).type = b;
        } else {
            throw std::invalid_argument("unknown kind of item");
        }
    }
};

} // namespace

std::vector<ApiPart> ParseApiDeclarations(std::string_view text)
{
    Reader reader;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is read too, after which the text is empty and the loop
        // ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Lines are counted from 1, skipped lines included, so the number matches the list's own
        // lines.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t space = line.find(' ');
        try {
            // A line that is only a kind word is refused.
            if (space == std::string_view::npos)
                throw std::invalid_argument("an item without a name");
            reader.line(line.substr(0, space), line.substr(space + 1));
        } catch (const std::exception& e) {
            throw std::invalid_argument("line " + std::to_string(number) + ": " + e.what() + ": " + std::string(line));
        }
    }
    for (ApiPart& part : reader.parts)
        part.items.shrink_to_fit();
    return std::move(reader.parts);
}

const std::vector<ApiPart>& HostApiParts()
{
    // Read once on first use; thread-safe and never changed afterwards.
    static const std::vector<ApiPart> parts = ParseApiDeclarations(std::string_view(
        reinterpret_cast<const char*>(embedded::HostApiDeclarations), embedded::HostApiDeclarationsSize));
    return parts;
}

const ApiPart& HostApiPart(std::string_view name)
{
    // The names are compared exactly and in list order, so when two parts share a name the first
    // one is returned.
    for (const ApiPart& part : HostApiParts())
        if (part.name == name)
            return part;
    throw std::out_of_range("No part of the host API named " + std::string(name));
}

} // namespace qv
