// TObject, TStrings/TStringList, TList and Exception.

#include "engine/front/lexer.h"
#include "engine/script.h"
#include "engine/stdlib/standard_library.h"

#include <algorithm>

namespace qv::engine {

int compareTextNoCase(std::string_view a, std::string_view b);

namespace {

class PlainObject : public NativeObject {
public:
    explicit PlainObject(std::string cls) : NativeObject(std::move(cls)) {}
};

class ExceptionObject : public NativeObject {
public:
    explicit ExceptionObject(std::string message) : NativeObject("Exception"), message(std::move(message)) {}
    std::string message;
};

class StringListObject : public NativeObject {
public:
    StringListObject() : NativeObject("TStringList") {}
    struct Entry {
        std::string text;
        Variant object;
    };
    std::vector<Entry> items;
    bool sorted = false;
    bool caseSensitive = false;
    std::string delimiter = ",";

    int compare(std::string_view a, std::string_view b) const
    {
        return caseSensitive ? a.compare(b) : compareTextNoCase(a, b);
    }
    void sort()
    {
        std::stable_sort(items.begin(), items.end(), [this](const Entry& a, const Entry& b) { return compare(a.text, b.text) < 0; });
    }
    std::int64_t indexOf(std::string_view s) const
    {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (compare(items[i].text, s) == 0) return static_cast<std::int64_t>(i);
        return -1;
    }
    std::int64_t add(std::string s, Variant obj)
    {
        std::size_t at = items.size();
        if (sorted) {
            at = static_cast<std::size_t>(std::upper_bound(items.begin(), items.end(), s, [this](const std::string& v, const Entry& e) {
                                              return compare(v, e.text) < 0;
                                          }) - items.begin());
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), Entry{std::move(s), std::move(obj)});
        return static_cast<std::int64_t>(at);
    }
    std::size_t checkIndex(const Variant& v) const
    {
        std::int64_t i = v.toInt();
        if (i < 0 || static_cast<std::size_t>(i) >= items.size()) throw ScriptError("List index out of bounds (" + std::to_string(i) + ")");
        return static_cast<std::size_t>(i);
    }
    static std::string nameOf(const std::string& line)
    {
        std::size_t eq = line.find('=');
        return eq == std::string::npos ? std::string() : line.substr(0, eq);
    }
    std::int64_t indexOfName(std::string_view name) const
    {
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::size_t eq = items[i].text.find('=');
            if (eq != std::string::npos && compare(std::string_view(items[i].text).substr(0, eq), name) == 0)
                return static_cast<std::int64_t>(i);
        }
        return -1;
    }
    std::string text() const
    {
        std::string out;
        for (const auto& e : items) out += e.text + "\r\n";
        return out;
    }
    void setText(std::string_view t)
    {
        items.clear();
        std::size_t at = 0;
        while (at < t.size()) {
            std::size_t e = t.find_first_of("\r\n", at);
            if (e == std::string_view::npos) e = t.size();
            add(std::string(t.substr(at, e - at)), Variant());
            if (e < t.size() && t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n') ++e;
            at = e + 1;
        }
    }
    std::string delimited(char delim) const
    {
        std::string out;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string& s = items[i].text;
            if (i) out += delim;
            bool quote = s.empty() ? false : s.find_first_of(std::string(" \"") + delim) != std::string::npos;
            if (!quote) {
                out += s;
                continue;
            }
            out += '"';
            for (char c : s) {
                out += c;
                if (c == '"') out += '"';
            }
            out += '"';
        }
        return out;
    }
    // Unquoted blanks separate items too, as in the usual comma text.
    void setDelimited(std::string_view t, char delim)
    {
        items.clear();
        std::size_t i = 0;
        auto skipBlanks = [&] { while (i < t.size() && static_cast<unsigned char>(t[i]) <= ' ') ++i; };
        skipBlanks();
        while (i < t.size()) {
            std::string item;
            if (t[i] == '"') {
                ++i;
                while (i < t.size()) {
                    if (t[i] == '"') {
                        if (i + 1 < t.size() && t[i + 1] == '"') {
                            item += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += t[i++];
                }
            } else {
                while (i < t.size() && t[i] != delim && static_cast<unsigned char>(t[i]) > ' ') item += t[i++];
            }
            add(std::move(item), Variant());
            skipBlanks();
            if (i < t.size() && t[i] == delim) {
                ++i;
                skipBlanks();
                if (i >= t.size()) add(std::string(), Variant());
            }
        }
    }
};

class ListObject : public NativeObject {
public:
    ListObject() : NativeObject("TList") {}
    std::vector<Variant> items;
    std::size_t checkIndex(const Variant& v) const
    {
        std::int64_t i = v.toInt();
        if (i < 0 || static_cast<std::size_t>(i) >= items.size()) throw ScriptError("List index out of bounds (" + std::to_string(i) + ")");
        return static_cast<std::size_t>(i);
    }
};

template <typename T>
T& self(HostCall& c)
{
    NativeObject* n = c.self.isObject() && c.self.rawCell() ? c.self.rawCell()->native : nullptr;
    auto* obj = dynamic_cast<T*>(n);
    if (!obj) throw ScriptError(std::string(c.name) + ": the object is not of the expected class");
    return *obj;
}

[[noreturn]] Variant noFiles(HostCall& c)
{
    throw ScriptError(std::string(c.name) + ": scripts have no file access");
}

void registerObject(Library& lib)
{
    auto& obj = lib.addClass("TObject", "");
    obj.addConstructor("constructor Create;", [](HostCall& c) { return c.script.adopt(std::make_unique<PlainObject>("TObject")); });
    obj.addMethod("procedure Free;", [](HostCall& c) {
        c.script.freeObject(c.self);
        return Variant();
    });
    obj.addMethod("function ClassName: string;", [](HostCall& c) { return Variant(c.self.rawCell()->className); });
    lib.addFunction("procedure FreeAndNil(var obj: TObject);", [](HostCall& c) {
        c.script.freeObject(c.args[0]);
        c.args[0] = Variant::nil();
        return Variant();
    });
    auto& ex = lib.addClass("Exception", "TObject");
    ex.addConstructor("constructor Create(const msg: string);", [](HostCall& c) {
        return c.script.adopt(std::make_unique<ExceptionObject>(c.args[0].toString()));
    });
    ex.addProperty("Message", "string", [](HostCall& c) { return Variant(self<ExceptionObject>(c).message); },
                   [](HostCall& c) {
                       self<ExceptionObject>(c).message = c.args[0].toString();
                       return Variant();
                   });
}

void registerStrings(Library& lib)
{
    using SL = StringListObject;
    auto& s = lib.addClass("TStrings", "TObject");
    s.addMethod("function Add(const s: string): Integer;", [](HostCall& c) {
        checkLength(c, c.args[0].stringView().size());
        if (self<SL>(c).items.size() >= maxArrayItems(c)) throw ScriptError("List too large");
        return Variant(self<SL>(c).add(c.args[0].toString(), Variant()));
    });
    s.addMethod("function AddObject(const s: string; obj: TObject): Integer;", [](HostCall& c) {
        return Variant(self<SL>(c).add(c.args[0].toString(), c.args[1]));
    });
    s.addMethod("procedure Delete(index: Integer);", [](HostCall& c) {
        auto& l = self<SL>(c);
        l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(l.checkIndex(c.args[0])));
        return Variant();
    });
    s.addMethod("procedure Insert(index: Integer; const s: string);", [](HostCall& c) {
        auto& l = self<SL>(c);
        std::int64_t i = c.args[0].toInt();
        if (i < 0 || static_cast<std::size_t>(i) > l.items.size()) throw ScriptError("List index out of bounds (" + std::to_string(i) + ")");
        l.items.insert(l.items.begin() + i, SL::Entry{c.args[1].toString(), Variant()});
        return Variant();
    });
    s.addMethod("function IndexOf(const s: string): Integer;", [](HostCall& c) { return Variant(self<SL>(c).indexOf(c.args[0].toString())); });
    s.addMethod("function IndexOfName(const name: string): Integer;", [](HostCall& c) {
        return Variant(self<SL>(c).indexOfName(c.args[0].toString()));
    });
    s.addMethod("function IndexOfObject(obj: TObject): Integer;", [](HostCall& c) {
        auto& l = self<SL>(c);
        for (std::size_t i = 0; i < l.items.size(); ++i)
            if (liveInstance(l.items[i].object) && liveInstance(l.items[i].object) == liveInstance(c.args[0])) return Variant(static_cast<std::int64_t>(i));
        return Variant(-1);
    });
    s.addMethod("procedure Clear;", [](HostCall& c) {
        self<SL>(c).items.clear();
        return Variant();
    });
    s.addMethod("procedure Exchange(index1, index2: Integer);", [](HostCall& c) {
        auto& l = self<SL>(c);
        std::swap(l.items[l.checkIndex(c.args[0])], l.items[l.checkIndex(c.args[1])]);
        return Variant();
    });
    s.addMethod("procedure LoadFromFile(const fileName: string);", noFiles);
    s.addMethod("procedure SaveToFile(const fileName: string);", noFiles);
    s.addProperty("Count", "Integer", [](HostCall& c) { return Variant(static_cast<std::int64_t>(self<SL>(c).items.size())); });
    s.addProperty("Text", "string", [](HostCall& c) { return Variant(self<SL>(c).text()); },
                  [](HostCall& c) {
                      self<SL>(c).setText(c.args[0].toString());
                      return Variant();
                  });
    s.addProperty("CommaText", "string", [](HostCall& c) { return Variant(self<SL>(c).delimited(',')); },
                  [](HostCall& c) {
                      self<SL>(c).setDelimited(c.args[0].toString(), ',');
                      return Variant();
                  });
    s.addProperty("Delimiter", "string", [](HostCall& c) { return Variant(self<SL>(c).delimiter); },
                  [](HostCall& c) {
                      std::string d = c.args[0].toString();
                      self<SL>(c).delimiter = d.empty() ? "," : d.substr(0, 1);
                      return Variant();
                  });
    s.addProperty("DelimitedText", "string", [](HostCall& c) { return Variant(self<SL>(c).delimited(self<SL>(c).delimiter[0])); },
                  [](HostCall& c) {
                      auto& l = self<SL>(c);
                      l.setDelimited(c.args[0].toString(), l.delimiter[0]);
                      return Variant();
                  });
    s.addDefaultProperty("Strings", "Integer", "string", [](HostCall& c) {
        auto& l = self<SL>(c);
        std::size_t i = l.checkIndex(c.args[0]);
        if (c.name.ends_with(".SET")) {
            l.items[i].text = c.args[1].toString();
            return Variant();
        }
        return Variant(l.items[i].text);
    });
    s.addIndexProperty("Objects", "Integer", "TObject", [](HostCall& c) {
        auto& l = self<SL>(c);
        std::size_t i = l.checkIndex(c.args[0]);
        if (c.name.ends_with(".SET")) {
            l.items[i].object = c.args[1];
            return Variant();
        }
        return l.items[i].object;
    });
    s.addIndexProperty("Names", "Integer", "string", [](HostCall& c) {
        auto& l = self<SL>(c);
        return Variant(SL::nameOf(l.items[l.checkIndex(c.args[0])].text));
    }, true);
    s.addIndexProperty("Values", "string", "string", [](HostCall& c) {
        auto& l = self<SL>(c);
        std::string name = c.args[0].toString();
        std::int64_t i = l.indexOfName(name);
        if (!c.name.ends_with(".SET")) {
            if (i < 0) return Variant(std::string());
            const std::string& line = l.items[static_cast<std::size_t>(i)].text;
            return Variant(line.substr(line.find('=') + 1));
        }
        std::string value = c.args[1].toString();
        if (value.empty()) {
            if (i >= 0) l.items.erase(l.items.begin() + i);
        } else if (i >= 0) {
            l.items[static_cast<std::size_t>(i)].text = name + "=" + value;
        } else {
            l.add(name + "=" + value, Variant());
        }
        return Variant();
    });

    auto& sl = lib.addClass("TStringList", "TStrings");
    sl.addConstructor("constructor Create;", [](HostCall& c) { return c.script.adopt(std::make_unique<SL>()); });
    sl.addMethod("procedure Sort;", [](HostCall& c) {
        self<SL>(c).sort();
        return Variant();
    });
    sl.addProperty("Sorted", "Boolean", [](HostCall& c) { return Variant(self<SL>(c).sorted); },
                   [](HostCall& c) {
                       auto& l = self<SL>(c);
                       l.sorted = c.args[0].toBool();
                       if (l.sorted) l.sort();
                       return Variant();
                   });
    sl.addProperty("CaseSensitive", "Boolean", [](HostCall& c) { return Variant(self<SL>(c).caseSensitive); },
                   [](HostCall& c) {
                       self<SL>(c).caseSensitive = c.args[0].toBool();
                       return Variant();
                   });
}

void registerList(Library& lib)
{
    auto& l = lib.addClass("TList", "TObject");
    l.addConstructor("constructor Create;", [](HostCall& c) { return c.script.adopt(std::make_unique<ListObject>()); });
    l.addMethod("function Add(item: Variant): Integer;", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        if (list.items.size() >= maxArrayItems(c)) throw ScriptError("List too large");
        list.items.push_back(c.args[0]);
        return Variant(static_cast<std::int64_t>(list.items.size()) - 1);
    });
    l.addMethod("procedure Insert(index: Integer; item: Variant);", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        std::int64_t i = c.args[0].toInt();
        if (i < 0 || static_cast<std::size_t>(i) > list.items.size()) throw ScriptError("List index out of bounds (" + std::to_string(i) + ")");
        list.items.insert(list.items.begin() + i, c.args[1]);
        return Variant();
    });
    l.addMethod("procedure Delete(index: Integer);", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(list.checkIndex(c.args[0])));
        return Variant();
    });
    l.addMethod("function IndexOf(item: Variant): Integer;", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            const Variant& v = list.items[i];
            bool same = v.isObject() || c.args[0].isObject() ? liveInstance(v) == liveInstance(c.args[0])
                                                             : v.type() == c.args[0].type() && v.toString() == c.args[0].toString();
            if (same) return Variant(static_cast<std::int64_t>(i));
        }
        return Variant(-1);
    });
    l.addMethod("procedure Clear;", [](HostCall& c) {
        self<ListObject>(c).items.clear();
        return Variant();
    });
    l.addMethod("procedure Exchange(index1, index2: Integer);", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        std::swap(list.items[list.checkIndex(c.args[0])], list.items[list.checkIndex(c.args[1])]);
        return Variant();
    });
    l.addProperty("Count", "Integer", [](HostCall& c) { return Variant(static_cast<std::int64_t>(self<ListObject>(c).items.size())); });
    l.addDefaultProperty("Items", "Integer", "Variant", [](HostCall& c) {
        auto& list = self<ListObject>(c);
        std::size_t i = list.checkIndex(c.args[0]);
        if (c.name.ends_with(".SET")) {
            list.items[i] = c.args[1];
            return Variant();
        }
        return list.items[i];
    });
}

}  // namespace

void registerClasses(Library& lib)
{
    registerObject(lib);
    registerStrings(lib);
    registerList(lib);
}

}  // namespace qv::engine
