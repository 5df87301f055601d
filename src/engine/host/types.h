#pragma once
// Static types as the resolver sees them. Values are always Variants; a type
// tells the resolver how to convert on assignment and how to bind members.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::engine {

class TfsClassVariable;

enum class TypeKind : std::uint8_t {
    Variant,  // anything; members bind late
    Int,      // signed integers of any width, enumerations
    UInt,     // Cardinal, Word, Byte, LongWord
    Int64,
    Double,   // Single, Double, Extended, Currency, TDateTime
    String,   // string and Char
    Bool,
    Class,    // an object of a registered class (cls set)
    Array,    // dynamic or static array, a set (values travel as arrays)
};

struct TypeInfo {
    TypeKind kind = TypeKind::Variant;
    std::string name;
    const TfsClassVariable* cls = nullptr;
    std::shared_ptr<const TypeInfo> element;  // arrays
    bool isEnum = false;
    bool isSet = false;
    std::int64_t staticCount = -1;  // array[lo..hi]: hi + 1 elements, so indexes need no shifting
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

}  // namespace qv::engine
