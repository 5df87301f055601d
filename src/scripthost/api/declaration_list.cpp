#include "scripthost/api/declaration_list.h"

#include "engine/host/declaration.h"

#include <sstream>
#include <stdexcept>

namespace qv {

namespace embedded {
extern const unsigned char HostApiDeclarations[];
extern const std::size_t HostApiDeclarationsSize;
} // namespace embedded

namespace {

struct Reader {
    std::vector<ApiPart> parts;
    std::string currentClass;

    std::vector<ApiItem>& items()
    {
        if (parts.empty())
            throw std::invalid_argument("an item before the first part");
        return parts.back().items;
    }

    ApiItem& add(ApiItemKind kind, std::string name)
    {
        ApiItem& item = items().emplace_back();
        item.kind = kind;
        item.name = std::move(name);
        return item;
    }

    ApiItem& member(ApiItemKind kind, std::string name)
    {
        if (currentClass.empty())
            throw std::invalid_argument("a member outside a class");
        ApiItem& item = add(kind, std::move(name));
        item.owner = currentClass;
        return item;
    }

    void line(std::string_view kind, std::string_view rest)
    {
        std::istringstream words{std::string(rest)};
        std::string a, b, c, d;
        words >> a;
        const auto after = [&](std::size_t count) {
            std::string text(rest);
            std::size_t at = 0;
            for (std::size_t i = 0; i < count; ++i) {
                at = text.find_first_not_of(' ', at);
                at = text.find(' ', at);
            }
            return at == std::string::npos ? std::string() : text.substr(text.find_first_not_of(' ', at));
        };
        if (kind == "part") {
            parts.push_back({a, {}});
            currentClass.clear();
        } else if (kind == "type") {
            words >> b;
            add(ApiItemKind::Type, a).type = b;
        } else if (kind == "enum" || kind == "set") {
            add(kind == "enum" ? ApiItemKind::Enum : ApiItemKind::Set, a).text = after(1);
        } else if (kind == "const") {
            words >> b;
            ApiItem& item = add(ApiItemKind::Constant, a);
            item.type = b;
            item.text = after(2);
        } else if (kind == "function" || kind == "constructor" || kind == "method") {
            const std::string name = engine::parseDeclaration(rest).name;
            ApiItem& item = kind == "function"
                                ? add(ApiItemKind::Function, name)
                                : member(kind == "method" ? ApiItemKind::Method : ApiItemKind::Constructor, name);
            item.text = std::string(rest);
        } else if (kind == "class") {
            words >> b;
            add(ApiItemKind::Class, a).type = b;
            currentClass = a;
        } else if (kind == "extend") {
            add(ApiItemKind::Extend, a);
            currentClass = a;
        } else if (kind == "property") {
            words >> b >> c;
            ApiItem& item = member(ApiItemKind::Property, a);
            item.type = b;
            item.readOnly = c == "ro";
        } else if (kind == "index" || kind == "default") {
            words >> b >> c >> d;
            ApiItem& item = member(kind == "index" ? ApiItemKind::Index : ApiItemKind::Default, a);
            item.indexType = b;
            item.type = c;
            item.readOnly = d == "ro";
        } else if (kind == "event") {
            member(ApiItemKind::Event, a).text = after(1);
        } else if (kind == "object") {
            words >> b;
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
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t space = line.find(' ');
        try {
            if (space == std::string_view::npos)
                throw std::invalid_argument("an item without a name");
            reader.line(line.substr(0, space), line.substr(space + 1));
        } catch (const std::exception& e) {
            throw std::invalid_argument("line " + std::to_string(number) + ": " + e.what() + ": " + std::string(line));
        }
    }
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
    for (const ApiPart& part : HostApiParts())
        if (part.name == name)
            return part;
    throw std::out_of_range("No part of the host API named " + std::string(name));
}

} // namespace qv
