#pragma once
// The script value type: a one-byte tag and a payload, cheap to copy.
//
// Numbers and Booleans live in the payload; strings, arrays and object
// handles are reference-counted representations. The counts are not atomic:
// one program runs on one thread at a time, and the shared standard library
// holds no counted values (see Library).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::engine {

enum class VType : std::uint8_t {
    Empty,
    Null,
    Bool,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Double,
    String,
    Object,
    Array
};

class Variant;
struct ObjCell;

// Who frees an object: the host (scripts may not Free it) or the program.
enum class Ownership : std::uint8_t {
    Host,
    Script
};

// What the strings and arrays a program's variables hold take together.
// Each string or array it counted keeps a reference and gives its bytes
// back when freed, which may be after the program is gone.
struct HeldMemory {
    std::uint32_t refs = 1;
    std::size_t used = 0;
};
// Gives back what a freed string or array was counted for.
void forgetHeld(HeldMemory* held, std::size_t bytes) noexcept;

struct StrRep {
    std::uint32_t refs = 1;
    std::int32_t cpCount = -1; // cached count of code points, -1 = not counted yet
    std::string text;
    HeldMemory* held = nullptr; // the program budget this text counts against, if any
    std::size_t heldBytes = 0;
};

// An array is copied on write (a record, a static array, a variant array: a
// value) unless it is a dynamic array (byReference: every holder sees the
// writes, as Pascal's dynamic arrays behave).
struct ArrayRep {
    std::uint32_t refs = 1;
    std::uint32_t pins = 0; // var parameters naming one of its items: they keep it alive, holding no value
    bool byReference = false;
    // A variant array's first index (VarArrayCreate([2, 4], ...) counts from 2);
    // the index paths of values with no declared array type take it off.
    std::int32_t low = 0;
    std::vector<Variant> items;
    HeldMemory* held = nullptr; // as in StrRep (the items count on their own)
    std::size_t heldBytes = 0;
};

class Variant {
public:
    Variant() noexcept
        : m_type(VType::Empty)
    {
        m_u.i = 0;
    }
    Variant(bool b) noexcept
        : m_type(VType::Bool)
    {
        m_u.i = b ? 1 : 0;
    }
    Variant(int v) noexcept
        : m_type(VType::Int32)
    {
        m_u.i = v;
    }
    Variant(std::int64_t v) noexcept
        : m_type(v >= INT32_MIN && v <= INT32_MAX ? VType::Int32 : VType::Int64)
    {
        m_u.i = v;
    }
    Variant(std::uint32_t v) noexcept
        : m_type(VType::UInt32)
    {
        m_u.i = v;
    }
    Variant(std::uint64_t v) noexcept
        : m_type(VType::UInt64)
    {
        m_u.u = v;
    }
    Variant(double v) noexcept
        : m_type(VType::Double)
    {
        m_u.d = v;
    }
    Variant(std::string_view s);
    Variant(const std::string& s)
        : Variant(std::string_view(s))
    { }
    Variant(std::string&& s);
    Variant(const char* s)
        : Variant(std::string_view(s))
    { }
    Variant(std::vector<Variant> items);
    explicit Variant(ObjCell* cell) noexcept; // takes a new reference

    static Variant null() noexcept
    {
        Variant v;
        v.m_type = VType::Null;
        return v;
    }
    static Variant nil() noexcept { return Variant(static_cast<ObjCell*>(nullptr)); }
    // Keeps an array's items in memory while a var parameter names one of them.
    static void pinArray(ArrayRep* a) noexcept { ++a->pins; }
    static void unpinArray(ArrayRep* a) noexcept
    {
        if (--a->pins == 0 && a->refs == 0)
            freeArray(a);
    }
    static Variant int64(std::int64_t v) noexcept
    {
        Variant r;
        r.m_type = VType::Int64;
        r.m_u.i = v;
        return r;
    }

    Variant(const Variant& o) noexcept
        : m_type(o.m_type)
        , m_u(o.m_u)
    {
        if (m_type >= VType::String)
            retain();
    }
    Variant(Variant&& o) noexcept
        : m_type(o.m_type)
        , m_u(o.m_u)
    {
        o.m_type = VType::Empty;
    }
    Variant& operator=(const Variant& o) noexcept
    {
        if (m_type < VType::String && o.m_type < VType::String) { // numbers: no counts to touch
            m_type = o.m_type;
            m_u = o.m_u;
            return *this;
        }
        return assignSlow(o);
    }
    Variant& operator=(Variant&& o) noexcept
    {
        if (this != &o) {
            if (m_type >= VType::String)
                release();
            m_type = o.m_type;
            m_u = o.m_u;
            o.m_type = VType::Empty;
        }
        return *this;
    }
    ~Variant()
    {
        if (m_type >= VType::String)
            release();
    }
    // Becomes a 32-bit integer in place (the hot paths of calls and stores).
    void setInt32(std::int32_t v) noexcept
    {
        if (m_type >= VType::String)
            release();
        m_type = VType::Int32;
        m_u.i = v;
    }

    // Takes a number's value into a place known to hold no string, array or
    // object (a frame slot above the stack's top): nothing to release or count.
    void initNumber(const Variant& number) noexcept
    {
        m_type = number.m_type;
        m_u = number.m_u;
    }
    // Takes o's value into a place known to hold nothing to release (empty,
    // or a number); o becomes empty.
    void initMove(Variant& o) noexcept
    {
        m_type = o.m_type;
        m_u = o.m_u;
        o.m_type = VType::Empty;
    }
    void initInt32(std::int32_t v) noexcept
    {
        m_type = VType::Int32;
        m_u.i = v;
    }

    VType type() const noexcept { return m_type; }
    bool isEmpty() const noexcept { return m_type == VType::Empty; }
    bool isNullish() const noexcept { return m_type <= VType::Null; }
    bool isBool() const noexcept { return m_type == VType::Bool; }
    bool isInt() const noexcept { return m_type >= VType::Int32 && m_type <= VType::UInt64; }
    bool isNumber() const noexcept { return m_type >= VType::Int32 && m_type <= VType::Double; }
    bool isString() const noexcept { return m_type == VType::String; }
    bool isObject() const noexcept { return m_type == VType::Object; }
    bool isArray() const noexcept { return m_type == VType::Array; }

    // Raw payloads: only valid for the matching tag.
    std::int64_t rawInt() const noexcept { return m_u.i; }
    double rawDouble() const noexcept { return m_u.d; }
    StrRep* rawStr() const noexcept { return m_u.s; }
    ArrayRep* rawArray() const noexcept { return m_u.a; }
    ObjCell* rawCell() const noexcept { return m_u.o; }

    // Conversions; a failed one throws ScriptError ("Could not convert ...").
    bool toBool() const { return m_type == VType::Bool ? m_u.i != 0 : toBoolSlow(); }
    std::int64_t toInt() const { return m_type == VType::Int32 ? m_u.i : toIntSlow(); }
    double toDouble() const;
    std::string toString() const;
    std::string_view stringView() const noexcept; // only for String (and Empty: "")
    // The text of any value without copying a string: where the string keeps it,
    // else converted into `held`, which must outlive the view.
    std::string_view textView(std::string& held) const
    {
        if (m_type == VType::String)
            return stringView();
        held = toString();
        return held;
    }

    // Arrays: copy-on-write, so a Variant array behaves as a value.
    std::size_t arraySize() const noexcept { return m_type == VType::Array ? m_u.a->items.size() : 0; }
    // The first index of an array (0 unless a variant array made with other bounds).
    std::int64_t arrayLow() const noexcept { return m_type == VType::Array ? m_u.a->low : 0; }
    const std::vector<Variant>& items() const; // empty list when not an array
    std::vector<Variant>& mutableItems();      // makes this an unshared array (unless a dynamic one)
    // SetLength: a string to n code points (blanks added), anything else to a
    // dynamic array of n items (fill added) that no other holder shares.
    void setLength(std::size_t n, const Variant& fill);
    // An array stored into a dynamic array variable: from now on every holder
    // shares it (a copy is made first when a value array is held elsewhere).
    void shareArray();
    // The string, unshared, for in-place edits.
    std::string& mutableString();
    // Appends to this string (made this holder's own), keeping its count of code points when it has one.
    void appendText(std::string_view add);

    const char* typeName() const noexcept;

private:
    Variant& assignSlow(const Variant& o) noexcept;
    bool toBoolSlow() const;
    std::int64_t toIntSlow() const;
    // Only for the counted kinds (String, Object, Array); inline for strings and arrays.
    void retain() const noexcept
    {
        if (m_type == VType::String)
            ++m_u.s->refs;
        else if (m_type == VType::Array)
            ++m_u.a->refs;
        else
            retainCell();
    }
    void release() noexcept
    {
        if (m_type == VType::String) {
            if (--m_u.s->refs == 0)
                freeString(m_u.s);
        } else if (m_type == VType::Array) {
            if (--m_u.a->refs == 0)
                freeArray(m_u.a);
        } else {
            releaseObject();
        }
        m_type = VType::Empty;
    }
    void retainCell() const noexcept;
    void releaseObject() noexcept;
    static void freeString(StrRep* s) noexcept;
    static void freeArray(ArrayRep* a) noexcept;

    VType m_type;
    union U {
        std::int64_t i;
        std::uint64_t u;
        double d;
        StrRep* s;
        ArrayRep* a;
        ObjCell* o;
    } m_u;
};

// Number <-> text with "." always; no locale involved.
std::string formatDouble(double v);
std::string formatFixed(double v, int decimals);
bool parseNumber(std::string_view text, Variant& out);

} // namespace qv::engine
