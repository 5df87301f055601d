#pragma once
// Static types as the resolver sees them. Values are always Variants; a type
// tells the resolver how to convert on assignment and how to bind members.

#include "engine/value/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::engine {

class TfsClassVariable;

enum class TypeKind : std::uint8_t {
    Variant,  // anything; members bind late
    Int,      // Integer, LongInt and enumerations: 32 bits, signed
    UInt,     // Cardinal, LongWord: 32 bits, unsigned
    Int64,
    Double,   // Single, Double, Extended, Currency, TDateTime
    String,
    Bool,
    Class,    // an object of a registered class (cls set)
    Array,    // dynamic or static array, a set (values travel as arrays)
    Int8,     // ShortInt
    Int16,    // SmallInt
    UInt8,    // Byte
    UInt16,   // Word
    Char,     // a one-character string; a number cast to it is a character code
};

// The integer kinds: a store into one wraps to its width.
inline bool isIntKind(TypeKind k)
{
    return k == TypeKind::Int || k == TypeKind::UInt || k == TypeKind::Int64 || (k >= TypeKind::Int8 && k <= TypeKind::UInt16);
}
inline bool isTextKind(TypeKind k) { return k == TypeKind::String || k == TypeKind::Char; }

struct TypeInfo {
    TypeKind kind = TypeKind::Variant;
    std::string name;
    const TfsClassVariable* cls = nullptr;
    std::shared_ptr<const TypeInfo> element;  // arrays
    bool isEnum = false;
    bool isSet = false;
    std::int64_t staticCount = -1;  // array[lo..hi]: hi - lo + 1 elements
    std::int64_t low = 0;           // static arrays: the first index
    bool charIndex = false;         // static arrays indexed by characters: array['a'..'z']
    std::int64_t enumCount = 0;     // enumerations: how many values
    // Records travel as arrays too: one item per field, in declaration order.
    struct Field {
        std::string name;  // as declared
        std::shared_ptr<const TypeInfo> type;
    };
    bool isRecord = false;
    std::vector<Field> fields;
    std::int64_t cells = 1;  // values in a zero of this type, counting nested static arrays and records
};

using TypePtr = std::shared_ptr<const TypeInfo>;

struct ParamDecl;

// The zero value of a declared type, and the conversion on assignment.
Variant zeroOf(TypeKind kind);
Variant zeroOfType(const TypeInfo& t);
Variant coerceTo(TypeKind kind, const Variant& v);
// The kind a host parameter of a basic type (Integer, string, ...) converts its argument to; Variant otherwise.
TypeKind argumentKind(const ParamDecl& p);
bool basicTypeKind(std::string_view lowerName, TypeKind& out);
// A basic type name of a kind ("Integer", "Byte"), for messages.
std::string_view kindName(TypeKind kind);
// Low and High of an ordinal kind (the integer widths, Char, Boolean); false for others.
bool ordinalRange(TypeKind kind, std::int64_t& low, std::int64_t& high);

}  // namespace qv::engine
