// The basic types by name, their zeros, and the conversion a store into a
// declared type makes: the integer widths wrap as they do in Pascal.

#include "engine/host/types.h"

#include "engine/host/declaration.h"
#include "engine/value/text.h"

namespace qv::engine {

namespace {

struct BasicName {
    std::string_view name;
    TypeKind kind;
};

// Matched exactly against an already lowercased name. Several spellings share one kind: uint64 and
// qword both map to Int64, and single, currency and the date types all map to Double.
constexpr BasicName kBasicTypes[] = {
    {"integer", TypeKind::Int}, {"longint", TypeKind::Int}, {"smallint", TypeKind::Int16}, {"shortint", TypeKind::Int8},
    {"byte", TypeKind::UInt8}, {"word", TypeKind::UInt16}, {"cardinal", TypeKind::UInt}, {"longword", TypeKind::UInt},
    {"dword", TypeKind::UInt}, {"int64", TypeKind::Int64}, {"uint64", TypeKind::Int64}, {"qword", TypeKind::Int64},
    {"boolean", TypeKind::Bool}, {"bool", TypeKind::Bool}, {"string", TypeKind::String},
    {"ansistring", TypeKind::String}, {"widestring", TypeKind::String}, {"unicodestring", TypeKind::String},
    {"char", TypeKind::Char}, {"widechar", TypeKind::Char}, {"ansichar", TypeKind::Char},
    {"double", TypeKind::Double}, {"extended", TypeKind::Double}, {"single", TypeKind::Double},
    {"real", TypeKind::Double}, {"currency", TypeKind::Double}, {"tdatetime", TypeKind::Double},
    {"tdate", TypeKind::Double}, {"ttime", TypeKind::Double}, {"variant", TypeKind::Variant},
    {"olevariant", TypeKind::Variant}, {"pointer", TypeKind::Variant},
};

// Makes the value a Char store keeps. Strings pass unchanged whatever their length, numbers and
// booleans become the character with that code, and anything else becomes its text.
Variant characterOf(const Variant& v)
{
    if (v.isString()) return v;
    if (!v.isNumber() && !v.isBool()) return Variant(v.toString());
    std::string s;
    // The code is cut to 16 bits before encoding, so 65 gives "A", and so does 65601 (65536 + 65).
    appendUtf8(s, static_cast<std::uint32_t>(static_cast<std::uint16_t>(v.toInt())));
    return Variant(std::move(s));
}

}  // namespace

// A linear search over the table. On a miss, out is left untouched and the function returns false.
bool basicTypeKind(std::string_view lowerName, TypeKind& out)
{
    for (const auto& b : kBasicTypes) {
        if (b.name == lowerName) {
            out = b.kind;
            return true;
        }
    }
    return false;
}

std::string_view kindName(TypeKind kind)
{
    switch (kind) {
    case TypeKind::Variant: return "Variant";
    case TypeKind::Int: return "Integer";
    case TypeKind::UInt: return "Cardinal";
    case TypeKind::Int64: return "Int64";
    case TypeKind::Double: return "Double";
    case TypeKind::String: return "string";
    case TypeKind::Bool: return "Boolean";
    case TypeKind::Class: return "object";
    case TypeKind::Array: return "array";
    case TypeKind::Int8: return "ShortInt";
    case TypeKind::Int16: return "SmallInt";
    case TypeKind::UInt8: return "Byte";
    case TypeKind::UInt16: return "Word";
    case TypeKind::Char: return "Char";
    }
    // The fallback for a value that no case matches.
    return "Variant";
}

TypeKind argumentKind(const ParamDecl& p)
{
    TypeKind k = TypeKind::Variant;
    // Only a plain type reference to a basic name converts. An array, a class or any other
    // declared type leaves the argument as a Variant.
    if (p.type && p.type->kind == NodeKind::TypeRef && basicTypeKind(toLower(p.type->text), k)) return k;
    return TypeKind::Variant;
}

Variant zeroOf(TypeKind kind)
{
    switch (kind) {
    case TypeKind::Int:
    case TypeKind::Int8:
    case TypeKind::Int16:
    case TypeKind::UInt8:
    // The narrow integer kinds all hold a plain Int32 zero. UInt and Int64 get their own Variant
    // types.
    case TypeKind::UInt16: return Variant(0);
    case TypeKind::UInt: return Variant(std::uint32_t{0});
    case TypeKind::Int64: return Variant::int64(0);
    case TypeKind::Double: return Variant(0.0);
    case TypeKind::String:
    case TypeKind::Char: return Variant(std::string());
    case TypeKind::Bool: return Variant(false);
    case TypeKind::Class: return Variant::nil();
    case TypeKind::Array:
    case TypeKind::Variant: break;
    }
    // Array and Variant kinds fall through to a default-constructed Variant.
    return Variant();
}

Variant coerceTo(TypeKind kind, const Variant& v)
{
    switch (kind) {
    case TypeKind::Int:
        // An Int32 comes back as it is. Anything else goes through toInt and is cut to 32 bits, so
        // 4294967297 stores as 1.
        if (v.type() == VType::Int32) return v;
        return Variant(static_cast<std::int32_t>(v.toInt()));
    case TypeKind::UInt:
        if (v.type() == VType::UInt32) return v;
        return Variant(static_cast<std::uint32_t>(v.toInt()));
    // The narrow kinds keep their width only through the cast and then travel as Int32: 300 into
    // Byte gives 44, and 200 into ShortInt gives -56.
    case TypeKind::Int8: return Variant(static_cast<std::int32_t>(static_cast<std::int8_t>(v.toInt())));
    case TypeKind::Int16: return Variant(static_cast<std::int32_t>(static_cast<std::int16_t>(v.toInt())));
    case TypeKind::UInt8: return Variant(static_cast<std::int32_t>(static_cast<std::uint8_t>(v.toInt())));
    case TypeKind::UInt16: return Variant(static_cast<std::int32_t>(static_cast<std::uint16_t>(v.toInt())));
    case TypeKind::Int64: return Variant::int64(v.toInt());
    case TypeKind::Double: return v.type() == VType::Double ? v : Variant(v.toDouble());
    case TypeKind::String: return v.isString() ? v : Variant(v.toString());
    case TypeKind::Char: return characterOf(v);
    case TypeKind::Bool: return v.isBool() ? v : Variant(v.toBool());
    case TypeKind::Class:
    case TypeKind::Array:
    case TypeKind::Variant: break;
    }
    // Class, Array and Variant stores keep the value unchanged.
    return v;
}

bool ordinalRange(TypeKind kind, std::int64_t& low, std::int64_t& high)
{
    switch (kind) {
    case TypeKind::Int: low = INT32_MIN; high = INT32_MAX; return true;
    case TypeKind::UInt: low = 0; high = UINT32_MAX; return true;
    case TypeKind::Int64: low = INT64_MIN; high = INT64_MAX; return true;
    case TypeKind::Int8: low = INT8_MIN; high = INT8_MAX; return true;
    case TypeKind::Int16: low = INT16_MIN; high = INT16_MAX; return true;
    case TypeKind::UInt8: low = 0; high = UINT8_MAX; return true;
    case TypeKind::UInt16:
    // Char shares Word's range, which matches the 16-bit cut characterOf makes.
    case TypeKind::Char: low = 0; high = UINT16_MAX; return true;
    case TypeKind::Bool: low = 0; high = 1; return true;
    default: return false;
    }
}

// A record becomes an array of its fields' zeros in declaration order, and nested records and
// static arrays are built the same way.
Variant zeroOfType(const TypeInfo& t)
{
    if (t.isRecord) {
        std::vector<Variant> fields;
        fields.reserve(t.fields.size());
        for (const auto& f : t.fields) fields.push_back(zeroOfType(*f.type));
        return Variant(std::move(fields));
    }
    // A dynamic array (staticCount -1), or any type that isn't an array, takes its kind's zero.
    if (t.kind != TypeKind::Array || t.staticCount < 0) return zeroOf(t.kind);
    Variant element = t.element ? zeroOfType(*t.element) : Variant();
    // A static array repeats its element's zero staticCount times, so array[1..3] of Integer gives
    // three Int32 zeros.
    return Variant(std::vector<Variant>(static_cast<std::size_t>(t.staticCount), element));
}

}  // namespace qv::engine
