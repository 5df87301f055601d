// TStrings and TStringList. Every TStrings member works through TfsStrings,
// so host objects that act as TStrings (list controls' items) get them all.

#include "engine/host/strings_access.h"
#include "engine/script.h"
#include "engine/stdlib/standard_library.h"

#include <algorithm>

namespace qv::engine {

// Defined with the string functions, where it folds only ASCII a–z to upper case before comparing
// bytes; every case-insensitive compare, sort and search of a list goes through it.
int compareTextNoCase(std::string_view a, std::string_view b);

// A TStrings host that keeps no objects reports nil for each index, so Objects[] reads and
// IndexOfObject still work on it.
Variant TfsStrings::object(std::size_t) const
{
    return Variant::nil();
}

// Storing an object into such a host throws. Exchange and Move call putObject only when
// liveInstance finds an object, and add only for an object value with a cell, so plain lines can
// still be added and moved on these hosts.
void TfsStrings::putObject(std::size_t, Variant)
{
    throw ScriptError("This list keeps no objects");
}

namespace {

// The script-side TStringList: one native object that is also its own TfsStrings. Each line is an
// Entry holding its text and an attached object. Line bytes are charged to the script's memory
// budget as lines come and credited as they go, and the TStrings algorithms below read and change
// the list only through these overrides.
class StringListObject : public NativeObject, public TfsStrings {
public:
    StringListObject()
        : NativeObject("TStringList")
    {
        // Registering itself in its cell is what lets strings(c) find the list; without it every
        // TStrings method would throw on a TStringList.
        cell()->strings = this;
    }
    struct Entry {
        std::string text;
        Variant object;
    };
    std::vector<Entry> items;
    // Set only through the Sorted property, which sorts the lines first; while true, add places
    // each line by binary search, and Insert, Move, Strings[]:= and Values[]:= with a value are
    // refused.
    bool isSorted = false;
    bool isCaseSensitive = false;
    // Consulted by add only when the list is sorted and the line already occurs.
    Duplicates dupes = Duplicates::Ignore;

    // What one line costs the program's memory budget.
    static std::size_t bytesOf(const std::string& text) { return sizeof(Entry) + text.size(); }

    std::size_t count() const override { return items.size(); }
    std::string get(std::size_t i) const override { return items[i].text; }
    // The text is kept in the list itself, so the view is always given and lineAt never copies a
    // line of a TStringList.
    bool view(std::size_t i, std::string_view& line) const override
    {
        line = items[i].text;
        return true;
    }
    // Replacing a 10-byte line with a 30-byte one charges sizeof(Entry)+30 and credits
    // sizeof(Entry)+10; the new bytes are charged first, while the old line still counts.
    void put(std::size_t i, std::string text) override
    {
        charge(bytesOf(text));
        credit(bytesOf(items[i].text));
        items[i].text = std::move(text);
    }
    // i may equal the count, which appends; the new line's object slot starts empty.
    void insert(std::size_t i, std::string text) override
    {
        charge(bytesOf(text));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(i), Entry{std::move(text), Variant()});
    }
    // Credited before the erase, while the text it measures is still there.
    void remove(std::size_t i) override
    {
        credit(bytesOf(items[i].text));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Each line is credited on its own, then the vector is emptied.
    void clear() override
    {
        for (const Entry& e : items)
            credit(bytesOf(e.text));
        items.clear();
    }
    Variant object(std::size_t i) const override { return items[i].object; }
    // Objects live in the Entry, so sort and erase move or drop them together with their lines.
    void putObject(std::size_t i, Variant object) override { items[i].object = std::move(object); }
    bool sorted() const override { return isSorted; }
    bool caseSensitive() const override { return isCaseSensitive; }
    Duplicates duplicates() const override { return dupes; }

    // Long near-equal lines make a sort slow: the meter stops it at the run's
    // deadline. The order is sorted apart from the lines, so that a stop
    // midway leaves the lines as they were.
    void sort(WorkMeter& meter)
    {
        // order starts as 0..n-1; only these indices are permuted, and stable_sort keeps equal
        // lines in their first order.
        std::vector<std::size_t> order(items.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            const std::string& a = items[x].text;
            const std::string& b = items[y].text;
            // Each comparison costs its shorter length plus one: "apple" against "apricot" adds 6.
            meter.add(std::min(a.size(), b.size()) + 1);
            return isCaseSensitive ? a < b : compareTextNoCase(a, b) < 0;
        });
        // Entries are moved, not copied, so the texts charged to the budget stay the same and
        // nothing is charged or credited.
        std::vector<Entry> sorted;
        sorted.reserve(items.size());
        for (std::size_t i : order)
            sorted.push_back(std::move(items[i]));
        items = std::move(sorted);
    }
};

// --- The TStrings algorithms, over any TfsStrings ---------------------------

int compare(const TfsStrings& l, std::string_view a, std::string_view b)
{
    // Negative, zero or positive: by bytes when case sensitive, else with ASCII letters folded.
    return l.caseSensitive() ? a.compare(b) : compareTextNoCase(a, b);
}

// With count 3, indices 0 to 2 pass; 3 passes only with end set, an insert after the last line; -1
// and 4 throw EStringListError naming the index.
std::size_t checkIndex(const TfsStrings& l, const Variant& v, bool end = false)
{
    std::int64_t i = v.toInt();
    std::size_t n = l.count();
    if (i < 0 || static_cast<std::size_t>(i) > n || (!end && static_cast<std::size_t>(i) == n))
        throw ScriptError::of("EStringListError", "List index out of bounds (" + std::to_string(i) + ")");
    return static_cast<std::size_t>(i);
}

// A sorted list keeps its order: a line goes in by Add, never at a place.
void checkUnsorted(const TfsStrings& l)
{
    if (l.sorted())
        throw ScriptError::of("EStringListError", "Operation not allowed on sorted list");
}

std::string nameOf(const TfsStrings& l, const std::string& line)
{
    // Only the first separator counts: with "=" the line "a=b=c" has name "a"; a line without a
    // separator has an empty name.
    std::size_t eq = line.find(l.nameValueSeparator);
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

// A line of the list, read in place where the list keeps it.
std::string_view lineAt(const TfsStrings& l, std::size_t i, std::string& held)
{
    // When the list cannot lend its own text, the line is copied into held and the view points
    // there; held must outlive the view, and the next call with the same held replaces the
    // previous line.
    std::string_view line;
    if (!l.view(i, line)) {
        held = l.get(i);
        line = held;
    }
    return line;
}

// Linear, the first match wins, and -1 when none; it ignores the sorted order even when the list
// is sorted.
std::int64_t indexOf(const TfsStrings& l, std::string_view s)
{
    std::string held;
    for (std::size_t i = 0, n = l.count(); i < n; ++i)
        if (compare(l, lineAt(l, i, held), s) == 0)
            return static_cast<std::int64_t>(i);
    return -1;
}

std::int64_t indexOfName(const TfsStrings& l, std::string_view name)
{
    const std::string& sep = l.nameValueSeparator;
    std::string held;
    for (std::size_t i = 0, n = l.count(); i < n; ++i) {
        std::string_view line = lineAt(l, i, held);
        // Names compare equal only at the same length (case folds ASCII letters
        // alone): a line without the separator right after that length is passed over.
        if (line.size() < name.size() + sep.size() || line.substr(name.size(), sep.size()) != sep)
            continue;
        // The first separator bounds the name: with separator "=", name "ab" and line "ab=1", eq
        // is 2 and "ab" is compared with "ab".
        std::size_t eq = line.find(sep);
        if (eq != std::string::npos && compare(l, line.substr(0, eq), name) == 0)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

// Find: in a sorted list the first line not less than s (binary search), else
// a plain search; true when that line equals s.
bool find(const TfsStrings& l, std::string_view s, std::size_t& at)
{
    // Unsorted: at becomes the found index, or the count when absent.
    if (!l.sorted()) {
        std::int64_t i = indexOf(l, s);
        at = i < 0 ? l.count() : static_cast<std::size_t>(i);
        return i >= 0;
    }
    // Lower-bound search: for ["a","c","e"] and "d", mid 1 gives "c" < "d" so lo becomes 2, mid 2
    // gives "e" so hi becomes 2; at is 2 and the result false, since "e" is not "d".
    std::size_t lo = 0, hi = l.count();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (compare(l, l.get(mid), s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    at = lo;
    return lo < l.count() && compare(l, l.get(lo), s) == 0;
}

std::int64_t add(TfsStrings& l, std::string s, const Variant& obj = Variant())
{
    // An unsorted list appends at the count; for a sorted one find sets at to the line's place.
    std::size_t at = l.count();
    if (l.sorted()) {
        if (find(l, s, at)) {
            // Ignore returns the existing line's index, adding nothing and dropping obj.
            if (l.duplicates() == TfsStrings::Duplicates::Ignore)
                return static_cast<std::int64_t>(at);
            if (l.duplicates() == TfsStrings::Duplicates::Error)
                throw ScriptError::of("EStringListError", "String list does not allow duplicates");
            // Accept: find gave the first equal line, and stepping past all of them puts the new
            // one last among its equals.
            while (at < l.count() && compare(l, s, l.get(at)) == 0)
                ++at; // after the equal lines
        }
    }
    l.insert(at, std::move(s));
    // Only a real object is stored, so adding a plain line never calls putObject and works on
    // hosts that keep no objects.
    if (obj.isObject() && obj.rawCell())
        l.putObject(at, obj);
    return static_cast<std::int64_t>(at);
}

// The texts of a list are refused past the string limit before they grow past it.
void checkJoined(std::size_t bytes, std::size_t maxBytes)
{
    // Callers pass the size the output would reach, so the check runs before anything is appended.
    if (bytes > maxBytes)
        throw ScriptError("String too long");
}

// Each line, the last too, ends with CRLF: ["ab","c"] gives "ab\r\nc\r\n", seven bytes; an empty
// list gives an empty string.
std::string text(const TfsStrings& l, std::size_t maxBytes)
{
    std::string out;
    std::string held;
    for (std::size_t i = 0, n = l.count(); i < n; ++i) {
        const std::string_view line = lineAt(l, i, held);
        checkJoined(out.size() + line.size() + 2, maxBytes);
        out += line;
        out += "\r\n";
    }
    return out;
}

void checkCount(const TfsStrings& l, std::size_t maxItems)
{
    // Called before each add, so a list already holding maxItems lines refuses the next one.
    if (l.count() >= maxItems)
        throw ScriptError("List too large");
}

// A line added by a bulk change (Text, CommaText, AddStrings): in a sorted
// list each goes in at its place and moves the lines after it, which the
// meter counts too.
void addCounted(TfsStrings& l, std::string s, WorkMeter& meter, const Variant& obj = Variant())
{
    // The cost is the line's length plus one, plus the current count when sorted: adding "abc" to
    // a sorted list of 100 lines adds 104.
    meter.add(s.size() + 1 + (l.sorted() ? l.count() : 0));
    add(l, std::move(s), obj);
}

void setText(TfsStrings& l, std::string_view t, std::size_t maxItems, WorkMeter& meter)
{
    // The list is emptied first; a limit hit midway leaves the lines read so far.
    l.clear();
    std::size_t at = 0;
    while (at < t.size()) {
        // A CR, an LF or a CRLF pair ends a line: "a\n\nb" gives "a", "" and "b", while a final
        // break adds no empty line, so "a\r\n" gives just "a".
        std::size_t e = t.find_first_of("\r\n", at);
        if (e == std::string_view::npos)
            e = t.size();
        checkCount(l, maxItems);
        addCounted(l, std::string(t.substr(at, e - at)), meter);
        if (e < t.size() && t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n')
            ++e;
        at = e + 1;
    }
}

std::string delimited(const TfsStrings& l, char delim, std::size_t maxBytes)
{
    if (l.count() == 1 && l.get(0).empty())
        return "\"\""; // one empty line, told apart from none
    std::string out;
    std::string held;
    for (std::size_t i = 0, n = l.count(); i < n; ++i) {
        const std::string_view s = lineAt(l, i, held);
        // The bound covers the worst case: a delimiter, two quotes, and every byte a quote that
        // gets doubled.
        checkJoined(out.size() + 2 * s.size() + 3, maxBytes); // quoted, every quote doubled
        if (i)
            out += delim;
        // Only a space, a double quote or the delimiter makes a line quoted; an empty line stays
        // bare, so ["a","","b"] gives a,,b.
        bool quote = s.empty() ? false : s.find_first_of(std::string(" \"") + delim) != std::string_view::npos;
        if (!quote) {
            out += s;
            continue;
        }
        // Inner quotes are doubled: the line say "hi" comes out as "say ""hi""".
        out += '"';
        for (char c : s) {
            out += c;
            if (c == '"')
                out += '"';
        }
        out += '"';
    }
    return out;
}

// Unquoted blanks separate items too, as in the usual comma text.
void setDelimited(TfsStrings& l, std::string_view t, char delim, std::size_t maxItems, WorkMeter& meter)
{
    l.clear();
    std::size_t i = 0;
    // Every byte up to a space, control characters included, counts as a blank.
    auto skipBlanks = [&] {
        while (i < t.size() && static_cast<unsigned char>(t[i]) <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < t.size()) {
        std::string item;
        // A quoted item runs to its closing quote, a doubled quote being read as one; with no
        // closing quote it takes the rest of the text.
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
            // An unquoted item stops at the delimiter or at a blank, so a b gives two items, and
            // a,,b gives a, an empty item and b, since the second comma is met at once.
            while (i < t.size() && t[i] != delim && static_cast<unsigned char>(t[i]) > ' ')
                item += t[i++];
        }
        checkCount(l, maxItems);
        addCounted(l, std::move(item), meter);
        skipBlanks();
        // A delimiter at the very end stands for one more, empty item: the text a, "b c", gives a,
        // b c and an empty line.
        if (i < t.size() && t[i] == delim) {
            ++i;
            skipBlanks();
            if (i >= t.size()) {
                checkCount(l, maxItems);
                addCounted(l, std::string(), meter);
            }
        }
    }
}

// --- Registration -------------------------------------------------------------

TfsStrings& strings(HostCall& c)
{
    // Any object whose cell carries a TfsStrings passes, a TStringList or a host list alike.
    TfsStrings* l = c.self.isObject() && c.self.rawCell() ? c.self.rawCell()->strings : nullptr;
    if (!l)
        throw ScriptError(std::string(c.name) + ": the object does not act as TStrings");
    return *l;
}

StringListObject& stringList(HostCall& c)
{
    // Needs the StringListObject itself, so the TStringList-only members refuse host lists.
    NativeObject* n = c.self.isObject() && c.self.rawCell() ? c.self.rawCell()->native : nullptr;
    auto* l = dynamic_cast<StringListObject*>(n);
    if (!l)
        throw ScriptError(std::string(c.name) + ": the object is not of the expected class");
    return *l;
}

void checkRoom(HostCall& c, TfsStrings& l, std::size_t bytes)
{
    // Both the line's length and the item count are checked before anything is added.
    checkLength(c, bytes);
    if (l.count() >= maxArrayItems(c))
        throw ScriptError("List too large");
}

[[noreturn]] Variant noFiles(HostCall& c)
{
    // LoadFromFile and SaveToFile exist for scripts that name them, but each call throws.
    throw ScriptError(std::string(c.name) + ": scripts have no file access");
}

// Text, CommaText, DelimitedText: a getter and a setter around one conversion.
void addTextProperty(TfsClassVariable& s, std::string_view name,
                     std::string (*get)(const TfsStrings&, std::size_t maxBytes),
                     void (*set)(TfsStrings&, std::string_view, std::size_t maxItems, WorkMeter&))
{
    s.addProperty(
        name, "string", [get](HostCall& c) { return Variant(get(strings(c), maxStringBytes(c))); },
        [set](HostCall& c) {
            // The new text is refused past the string limit before the setter clears the list, so
            // a too-long text leaves the list as it was.
            std::string t = c.args[0].toString();
            if (t.size() > maxStringBytes(c))
                throw ScriptError("String too long");
            // One meter covers the whole conversion of this call.
            WorkMeter meter(c.script);
            set(strings(c), t, maxArrayItems(c), meter);
            return Variant();
        });
}

// The lines (and objects) of another TStrings, added one by one.
void appendLines(HostCall& c, TfsStrings& l, const Variant& source)
{
    // The source must carry a TfsStrings, as the target does.
    TfsStrings* from = source.isObject() && source.rawCell() ? source.rawCell()->strings : nullptr;
    if (!from)
        throw ScriptError(std::string(c.name) + ": the argument does not act as TStrings");
    WorkMeter meter(c.script);
    // Another list: each line is checked and added as it is read, together with its object.
    if (from != &l) {
        for (std::size_t i = 0, n = from->count(); i < n; ++i) {
            std::string text = from->get(i);
            checkRoom(c, l, text.size());
            addCounted(l, std::move(text), meter, from->object(i));
        }
        return;
    }
    // A list added to itself: its lines are copied first, which the budget
    // must hold before the copy is made.
    std::size_t bytes = 0;
    std::string held;
    for (std::size_t i = 0, n = l.count(); i < n; ++i)
        bytes += lineAt(l, i, held).size();
    c.script.objectMemory().check(bytes, "objects");
    // Copying first means the loop below never reads lines it has just added, so the list grows
    // once, to twice its size.
    std::vector<std::pair<std::string, Variant>> lines;
    for (std::size_t i = 0, n = l.count(); i < n; ++i)
        lines.emplace_back(l.get(i), l.object(i));
    for (auto& [text, object] : lines) {
        checkRoom(c, l, text.size());
        addCounted(l, std::move(text), meter, object);
    }
}

void registerStringsMethods(TfsClassVariable& s)
{
    // The result is the line's index, which for Ignore in a sorted list is that of the line
    // already there.
    s.addMethod("function Add(const s: string): Integer;", [](HostCall& c) {
        auto& l = strings(c);
        checkRoom(c, l, c.args[0].stringView().size());
        return Variant(add(l, c.args[0].toString()));
    });
    // obj is stored only if it is an object value with a cell.
    s.addMethod("function AddObject(const s: string; obj: TObject): Integer;", [](HostCall& c) {
        auto& l = strings(c);
        checkRoom(c, l, c.args[0].stringView().size());
        return Variant(add(l, c.args[0].toString(), c.args[1]));
    });
    // A sorted list may delete, since removing a line keeps the order.
    s.addMethod("procedure Delete(index: Integer);", [](HostCall& c) {
        auto& l = strings(c);
        l.remove(checkIndex(l, c.args[0]));
        return Variant();
    });
    // Sorted is checked first; the index may equal the count, which appends.
    s.addMethod("procedure Insert(index: Integer; const s: string);", [](HostCall& c) {
        auto& l = strings(c);
        checkUnsorted(l);
        checkRoom(c, l, c.args[1].stringView().size());
        l.insert(checkIndex(l, c.args[0], true), c.args[1].toString());
        return Variant();
    });
    s.addMethod("function IndexOf(const s: string): Integer;",
                [](HostCall& c) { return Variant(indexOf(strings(c), c.args[0].toString())); });
    s.addMethod("function IndexOfName(const name: string): Integer;",
                [](HostCall& c) { return Variant(indexOfName(strings(c), c.args[0].toString())); });
    // When liveInstance gives null for the argument the loop never runs and -1 comes back;
    // otherwise lines match on liveInstance of their objects.
    s.addMethod("function IndexOfObject(obj: TObject): Integer;", [](HostCall& c) {
        auto& l = strings(c);
        void* want = liveInstance(c.args[0]);
        for (std::size_t i = 0, n = l.count(); want && i < n; ++i)
            if (liveInstance(l.object(i)) == want)
                return Variant(static_cast<std::int64_t>(i));
        return Variant(-1);
    });
    s.addMethod("procedure Clear;", [](HostCall& c) {
        strings(c).clear();
        return Variant();
    });
    s.addMethod("procedure Exchange(index1, index2: Integer);", [](HostCall& c) {
        auto& l = strings(c);
        std::size_t a = checkIndex(l, c.args[0]), b = checkIndex(l, c.args[1]);
        // Texts are swapped through put, so each new text is charged and the old one credited;
        // objects move only if one of them is live.
        std::string ta = l.get(a);
        l.put(a, l.get(b));
        l.put(b, std::move(ta));
        Variant oa = l.object(a), ob = l.object(b);
        if (liveInstance(oa) || liveInstance(ob)) {
            l.putObject(a, ob);
            l.putObject(b, oa);
        }
        return Variant();
    });
    s.addMethod("procedure Move(curIndex, newIndex: Integer);", [](HostCall& c) {
        auto& l = strings(c);
        // Both indices are checked against the count before the removal, so to stays valid after
        // it: for ["a","b","c"], Move(0, 2) removes "a" and inserts it at 2, giving ["b","c","a"];
        // moving a line onto itself returns before Sorted is checked.
        std::size_t from = checkIndex(l, c.args[0]), to = checkIndex(l, c.args[1]);
        if (from == to)
            return Variant();
        checkUnsorted(l);
        std::string line = l.get(from);
        Variant object = l.object(from);
        l.remove(from);
        l.insert(to, std::move(line));
        if (liveInstance(object))
            l.putObject(to, object);
        return Variant();
    });
    s.addMethod("procedure AddStrings(strings: TStrings);", [](HostCall& c) {
        appendLines(c, strings(c), c.args[0]);
        return Variant();
    });
    s.addMethod("procedure Assign(source: TObject);", [](HostCall& c) {
        auto& l = strings(c);
        TfsStrings* from = c.args[0].isObject() && c.args[0].rawCell() ? c.args[0].rawCell()->strings : nullptr;
        if (!from)
            throw ScriptError::of("EConvertError", "Cannot assign this object to a string list");
        // Assigning a list to itself returns before clear, which would otherwise empty the very
        // source it then copies.
        if (from == &l)
            return Variant();
        l.clear();
        appendLines(c, l, c.args[0]);
        return Variant();
    });
    // The var argument is always written: the found index, or where s would go in a sorted list,
    // or the count in an unsorted one.
    s.addMethod("function Find(const s: string; var index: Integer): Boolean;", [](HostCall& c) {
        std::size_t at = 0;
        bool found = find(strings(c), c.args[0].toString(), at);
        c.args[1] = Variant(static_cast<std::int64_t>(at));
        return Variant(found);
    });
    s.addMethod("procedure LoadFromFile(const fileName: string);", noFiles);
    s.addMethod("procedure SaveToFile(const fileName: string);", noFiles);
}

void registerStringsProperties(TfsClassVariable& s)
{
    s.addProperty("Count", "Integer",
                  [](HostCall& c) { return Variant(static_cast<std::int64_t>(strings(c).count())); });
    // Text, CommaText and DelimitedText share addTextProperty; the last two differ only in their
    // delimiter.
    addTextProperty(s, "Text", text, setText);
    addTextProperty(
        s, "CommaText", [](const TfsStrings& l, std::size_t max) { return delimited(l, ',', max); },
        [](TfsStrings& l, std::string_view t, std::size_t max, WorkMeter& meter) {
            setDelimited(l, t, ',', max, meter);
        });
    addTextProperty(
        s, "DelimitedText", [](const TfsStrings& l, std::size_t max) { return delimited(l, l.delimiter[0], max); },
        [](TfsStrings& l, std::string_view t, std::size_t max, WorkMeter& meter) {
            // The Delimiter setter keeps one character, or "," for an empty text.
            setDelimited(l, t, l.delimiter[0], max, meter);
        });
    s.addProperty(
        "NameValueSeparator", "string", [](HostCall& c) { return Variant(strings(c).nameValueSeparator); },
        [](HostCall& c) {
            // Only the first character is kept; an empty text restores "=".
            std::string d = c.args[0].toString();
            strings(c).nameValueSeparator = d.empty() ? "=" : d.substr(0, 1);
            return Variant();
        });
    s.addProperty(
        "Delimiter", "string", [](HostCall& c) { return Variant(strings(c).delimiter); },
        [](HostCall& c) {
            std::string d = c.args[0].toString();
            strings(c).delimiter = d.empty() ? "," : d.substr(0, 1);
            return Variant();
        });
    // One handler serves reading and writing; a call name ending in ".SET" marks the write.
    s.addDefaultProperty("Strings", "Integer", "string", [](HostCall& c) {
        auto& l = strings(c);
        const bool set = c.name.ends_with(".SET");
        if (set)
            checkUnsorted(l); // a line put in place would break the order
        std::size_t i = checkIndex(l, c.args[0]);
        if (set) {
            // The new line is held to the string limit.
            checkLength(c, c.args[1].stringView().size());
            l.put(i, c.args[1].toString());
            return Variant();
        }
        return Variant(l.get(i));
    });
    // Allowed on a sorted list; on a host that keeps no objects, a write throws.
    s.addIndexProperty("Objects", "Integer", "TObject", [](HostCall& c) {
        auto& l = strings(c);
        std::size_t i = checkIndex(l, c.args[0]);
        if (c.name.ends_with(".SET")) {
            l.putObject(i, c.args[1]);
            return Variant();
        }
        return l.object(i);
    });
    s.addIndexProperty(
        "Names", "Integer", "string",
        [](HostCall& c) {
            auto& l = strings(c);
            // The name is the text before the first separator, empty when a line has none.
            return Variant(nameOf(l, l.get(checkIndex(l, c.args[0]))));
        },
        true);
    s.addIndexProperty("Values", "string", "string", [](HostCall& c) {
        auto& l = strings(c);
        std::string name = c.args[0].toString();
        std::int64_t i = indexOfName(l, name);
        if (!c.name.ends_with(".SET")) {
            // A missing name reads as an empty value.
            if (i < 0)
                return Variant(std::string());
            std::string held;
            std::string_view line = lineAt(l, static_cast<std::size_t>(i), held);
            // The value is what follows the first separator of the first line with that name.
            return Variant(line.substr(line.find(l.nameValueSeparator) + l.nameValueSeparator.size()));
        }
        std::string value = c.args[1].toString();
        // An empty value removes the line, which a sorted list allows; with no such line it does
        // nothing.
        if (value.empty()) {
            if (i >= 0)
                l.remove(static_cast<std::size_t>(i));
            return Variant();
        }
        // A value is put in its line's place, which a sorted list refuses (a new
        // name as well: it would take a line's place too), before anything changes.
        checkUnsorted(l);
        if (i >= 0) {
            l.put(static_cast<std::size_t>(i), name + l.nameValueSeparator + value);
        } else {
            checkRoom(c, l, name.size() + value.size());
            // A new pair goes at the end: Values['port'] := '80' on ["host=x"] gives
            // ["host=x","port=80"].
            add(l, name + l.nameValueSeparator + value);
        }
        return Variant();
    });
}

} // namespace

void registerStrings(Library& lib)
{
    // TStrings carries every shared member; TStringList adds those that need the StringListObject
    // itself.
    auto& s = lib.addClass("TStrings", "TObject");
    registerStringsMethods(s);
    registerStringsProperties(s);

    auto& sl = lib.addClass("TStringList", "TStrings");
    // The script takes the new list over.
    sl.addConstructor("constructor Create;",
                      [](HostCall& c) { return c.script.adopt(std::make_unique<StringListObject>()); });
    sl.addMethod("procedure Sort;", [](HostCall& c) {
        // Sorts whether or not Sorted is set.
        WorkMeter meter(c.script);
        stringList(c).sort(meter);
        return Variant();
    });
    sl.addProperty(
        "Sorted", "Boolean", [](HostCall& c) { return Variant(stringList(c).isSorted); },
        [](HostCall& c) {
            auto& l = stringList(c);
            if (c.args[0].toBool()) {
                // Sorting comes before the flag is set, so a sort the meter stops leaves Sorted as
                // it was; clearing the flag keeps the current order.
                WorkMeter meter(c.script);
                l.sort(meter);
            }
            l.isSorted = c.args[0].toBool();
            return Variant();
        });
    // The Duplicates setter casts 0, 1 and 2 straight to TfsStrings::Duplicates, so these names
    // must stay in its order.
    lib.addEnum("TDuplicates", "dupIgnore, dupAccept, dupError");
    sl.addProperty(
        "Duplicates", "TDuplicates", [](HostCall& c) { return Variant(static_cast<int>(stringList(c).dupes)); },
        [](HostCall& c) {
            std::int64_t d = c.args[0].toInt();
            // Anything outside 0..2 throws ERangeError.
            if (d < 0 || d > 2)
                throw ScriptError::of("ERangeError", "Duplicates is out of range");
            stringList(c).dupes = static_cast<TfsStrings::Duplicates>(d);
            return Variant();
        });
    sl.addProperty(
        "CaseSensitive", "Boolean", [](HostCall& c) { return Variant(stringList(c).isCaseSensitive); },
        [](HostCall& c) {
            stringList(c).isCaseSensitive = c.args[0].toBool();
            return Variant();
        });
}

} // namespace qv::engine
