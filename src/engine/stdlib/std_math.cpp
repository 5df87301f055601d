// Arithmetic, Inc/Dec, random numbers and the variant helpers.

#include "engine/exec/operators.h"
#include "engine/script.h"
#include "engine/stdlib/standard_library.h"
#include "engine/value/text.h"
#include "engine/value/utf8.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace qv::engine {

namespace {

// Registers the numeric, set, random and variant routines with the Library, each as a lambda that
// reads its arguments from the HostCall. var parameters are written back by assigning to the
// call's argument slots. Floating results pass through checked, which turns NaN and infinities
// into EInvalidOp, and integer results wrap in 64 bits through the unsigned helpers. Conversions
// from double to Int64 go through the range test in toInt64. Random and Randomize share the engine
// returned by the script's randomEngine.
double real(HostCall& c, std::size_t i)
{
    return c.args[i].toDouble();
}

Variant checked(double v)
{
    // Sqrt(-1) gives NaN and Ln(0) gives minus infinity, and both raise instead of returning a
    // value.
    if (std::isnan(v) || std::isinf(v))
        throw ScriptError::of("EInvalidOp", "Invalid floating point operation");
    return Variant(v);
}

// Integers wrap in 64 bits, as the arithmetic operators do (Sqr(High(Int64)) = 1,
// Abs(Low(Int64)) = Low(Int64)).
std::int64_t wrappingMul(std::int64_t a, std::int64_t b)
{
    // Multiplying as unsigned keeps overflow defined, and the cast back gives the two's-complement
    // result.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

std::int64_t wrappingNeg(std::int64_t a)
{
    // Negating as unsigned keeps Low(Int64) defined, and it comes back as itself.
    return static_cast<std::int64_t>(std::uint64_t{0} - static_cast<std::uint64_t>(a));
}

// Inc and Dec: an integer wraps in 64 bits; a character (Char, s[i]) moves by
// code points, a 16-bit one wrapping as Delphi's Char does.
Variant stepped(const Variant& v, std::uint64_t by)
{
    // Only a string of exactly one code point is a character; any other value steps as an integer.
    if (v.isString() && utf8Count(v.stringView()) == 1) {
        const std::uint32_t cp = firstCodePoint(v.stringView());
        // by is unsigned, so Dec passes the two's complement of its amount and the sum wraps into
        // a subtraction: Dec('A') adds 2^64 - 1 and yields '@'.
        std::uint64_t moved = cp + by;
        // Code points up to U+FFFF wrap within 16 bits, so Inc of U+FFFF gives U+0000. Higher code
        // points must stay at or below U+10FFFF.
        if (cp <= 0xFFFF)
            moved &= 0xFFFF;
        else if (moved > 0x10FFFF)
            throw ScriptError::of("ERangeError", "Character code out of range");
        std::string out;
        appendUtf8(out, static_cast<std::uint32_t>(moved));
        return Variant(std::move(out));
    }
    // A non-character adds in 64-bit unsigned arithmetic, and an Int64 value keeps its Int64 type.
    const auto r = static_cast<std::int64_t>(static_cast<std::uint64_t>(v.toInt()) + by);
    return v.type() == VType::Int64 ? Variant::int64(r) : Variant(r);
}

std::int64_t toInt64(double v)
{
    // The bounds sit just inside the Int64 range so the cast stays defined. NaN fails both
    // comparisons and so raises too.
    if (!(v >= -9.2e18 && v <= 9.2e18))
        throw ScriptError("Invalid floating point operation");
    return static_cast<std::int64_t>(v);
}

} // namespace

void registerMathFunctions(Library& lib)
{
    // nearbyint uses the current rounding mode. In the default mode ties go to even, so Round(2.5)
    // is 2 and Round(3.5) is 4.
    lib.addFunction("function Round(x: Extended): Int64;",
                    [](HostCall& c) { return Variant(toInt64(std::nearbyint(real(c, 0)))); });
    lib.addFunction("function Trunc(x: Extended): Int64;",
                    [](HostCall& c) { return Variant(toInt64(std::trunc(real(c, 0)))); });
    lib.addFunction("function Int(x: Extended): Extended;",
                    [](HostCall& c) { return checked(std::trunc(real(c, 0))); });
    lib.addFunction("function Frac(x: Extended): Extended;", [](HostCall& c) {
        double x = real(c, 0);
        // Frac of an infinity is infinity minus infinity, a NaN, so checked raises.
        return checked(x - std::trunc(x));
    });
    lib.addFunction("function Sqrt(x: Extended): Extended;",
                    [](HostCall& c) { return checked(std::sqrt(real(c, 0))); });
    lib.addFunction("function Sqr(x: Variant): Variant;", [](HostCall& c) {
        // An integer is squared with wrapping and keeps its integer type; any other value goes
        // through double and checked.
        if (c.args[0].isInt())
            return Variant(wrappingMul(c.args[0].toInt(), c.args[0].toInt()));
        return checked(real(c, 0) * real(c, 0));
    });
    lib.addFunction("function Abs(x: Variant): Variant;", [](HostCall& c) {
        const Variant& v = c.args[0];
        if (v.isInt())
            return Variant(v.toInt() < 0 ? wrappingNeg(v.toInt()) : v.toInt());
        return Variant(std::fabs(v.toDouble()));
    });
    lib.addFunction("function Sin(x: Extended): Extended;", [](HostCall& c) { return checked(std::sin(real(c, 0))); });
    lib.addFunction("function Cos(x: Extended): Extended;", [](HostCall& c) { return checked(std::cos(real(c, 0))); });
    lib.addFunction("function Tan(x: Extended): Extended;", [](HostCall& c) { return checked(std::tan(real(c, 0))); });
    lib.addFunction("function ArcTan(x: Extended): Extended;",
                    [](HostCall& c) { return checked(std::atan(real(c, 0))); });
    lib.addFunction("function ArcTan2(y, x: Extended): Extended;",
                    [](HostCall& c) { return checked(std::atan2(real(c, 0), real(c, 1))); });
    lib.addFunction("function ArcSin(x: Extended): Extended;",
                    [](HostCall& c) { return checked(std::asin(real(c, 0))); });
    lib.addFunction("function ArcCos(x: Extended): Extended;",
                    [](HostCall& c) { return checked(std::acos(real(c, 0))); });
    lib.addFunction("function Exp(x: Extended): Extended;", [](HostCall& c) { return checked(std::exp(real(c, 0))); });
    lib.addFunction("function Ln(x: Extended): Extended;", [](HostCall& c) { return checked(std::log(real(c, 0))); });
    lib.addFunction("function Power(base, exponent: Extended): Extended;",
                    [](HostCall& c) { return checked(std::pow(real(c, 0), real(c, 1))); });
    lib.addFunction("function Pi: Extended;", [](HostCall&) { return Variant(3.14159265358979323846); });
    // The arguments are compared as doubles, but the argument itself is returned with its type. On
    // a tie the first wins, so Min(3, 3.0) returns the integer 3.
    lib.addFunction("function Min(a, b: Variant): Variant;",
                    [](HostCall& c) { return c.args[0].toDouble() <= c.args[1].toDouble() ? c.args[0] : c.args[1]; });
    lib.addFunction("function Max(a, b: Variant): Variant;",
                    [](HostCall& c) { return c.args[0].toDouble() >= c.args[1].toDouble() ? c.args[0] : c.args[1]; });
    lib.addFunction("function Random(range: Variant = nil): Variant;", [](HostCall& c) {
        auto& rng = c.script.randomEngine();
        // No argument (the nil default) or an object gives a real in [0, 1). Random(10) gives an
        // integer from 0 to 9, and a range of 0 or less gives 0.
        if (c.args[0].isObject() || c.args[0].isNullish())
            return Variant(std::uniform_real_distribution<double>(0.0, 1.0)(rng));
        std::int64_t n = c.args[0].toInt();
        if (n <= 0)
            return Variant(0);
        return Variant(std::uniform_int_distribution<std::int64_t>(0, n - 1)(rng));
    });
    lib.addFunction("procedure Randomize;", [](HostCall& c) {
        // Reseeds the script's engine from std::random_device.
        c.script.randomEngine().seed(std::random_device{}());
        return Variant();
    });
    lib.addFunction("procedure Inc(var x: Variant; n: Int64 = 1);", [](HostCall& c) {
        c.args[0] = stepped(c.args[0], static_cast<std::uint64_t>(c.args[1].toInt()));
        return Variant();
    });
    lib.addFunction("procedure Dec(var x: Variant; n: Int64 = 1);", [](HostCall& c) {
        // Passing the negated amount lets the addition in stepped subtract.
        c.args[0] = stepped(c.args[0], std::uint64_t{0} - static_cast<std::uint64_t>(c.args[1].toInt()));
        return Variant();
    });
    lib.addFunction("function Ceil(x: Extended): Int64;",
                    [](HostCall& c) { return Variant(toInt64(std::ceil(real(c, 0)))); });
    lib.addFunction("function Floor(x: Extended): Int64;",
                    [](HostCall& c) { return Variant(toInt64(std::floor(real(c, 0)))); });
    lib.addFunction("procedure Include(var s: Variant; element: Variant);", [](HostCall& c) {
        Variant& set = c.args[0];
        const Variant& e = c.args[1];
        if (set.isInt()) {
            // The element is OR-ed in as given, so it must already be the bit's value, such as 4
            // for bit 2, rather than its index.
            set = Variant(set.toInt() | e.toInt()); // a set kept as a bit mask
        } else if (set.isArray() || set.isNullish()) {
            if (!set.isArray())
                set = Variant(std::vector<Variant>{});
            auto& items = set.mutableItems();
            if (std::none_of(items.begin(), items.end(), [&](const Variant& x) { return equalValues(x, e); })) {
                if (items.size() >= maxArrayItems(c))
                    throw ScriptError("Array too large");
                items.push_back(e);
            }
        } else {
            throw ScriptError(std::string("Include needs a set, not ") + set.typeName());
        }
        return Variant();
    });
    lib.addFunction("procedure Exclude(var s: Variant; element: Variant);", [](HostCall& c) {
        Variant& set = c.args[0];
        const Variant& e = c.args[1];
        if (set.isInt()) {
            // Clears the element's bits from the mask.
            set = Variant(set.toInt() & ~e.toInt());
        } else if (set.isArray()) {
            auto& items = set.mutableItems();
            // Removes every equal item, and a nil set is left as it is.
            items.erase(std::remove_if(items.begin(), items.end(), [&](const Variant& x) { return equalValues(x, e); }),
                        items.end());
        } else if (!set.isNullish()) {
            throw ScriptError(std::string("Exclude needs a set, not ") + set.typeName());
        }
        return Variant();
    });
    // Tests the low bit, which also works for negatives in two's complement, so Odd(-3) is true.
    lib.addFunction("function Odd(x: Int64): Boolean;",
                    [](HostCall& c) { return Variant((c.args[0].toInt() & 1) != 0); });
}

void registerVariantFunctions(Library& lib)
{
    struct VarConst {
        const char* name;
        int value;
    };
    // Delphi's variant type codes, registered as Integer constants; VarType below returns the same
    // numbers.
    static constexpr VarConst kVarTypes[] = {
        {"varEmpty", 0},      {"varNull", 1},        {"varSmallint", 2},     {"varInteger", 3},    {"varSingle", 4},
        {"varDouble", 5},     {"varCurrency", 6},    {"varDate", 7},         {"varOleStr", 8},     {"varDispatch", 9},
        {"varError", 10},     {"varBoolean", 11},    {"varVariant", 12},     {"varUnknown", 13},   {"varShortInt", 16},
        {"varByte", 17},      {"varWord", 18},       {"varLongWord", 19},    {"varInt64", 20},     {"varUInt64", 21},
        {"varString", 0x100}, {"varUString", 0x102}, {"varTypeMask", 0xFFF}, {"varArray", 0x2000},
    };
    for (const auto& v : kVarTypes)
        lib.addConstant(v.name, "Integer", Variant(v.value));
    lib.addConstant("True", "Boolean", Variant(true));
    lib.addConstant("False", "Boolean", Variant(false));
    lib.addFunction("function VarType(const v: Variant): Integer;", [](HostCall& c) {
        // Maps each VType to its code, and an array reports varArray or-ed with varVariant, which
        // is 0x200C.
        switch (c.args[0].type()) {
        case VType::Empty:
            return Variant(0);
        case VType::Null:
            return Variant(1);
        case VType::Bool:
            return Variant(11);
        case VType::Int32:
            return Variant(3);
        case VType::UInt32:
            return Variant(19);
        case VType::Int64:
            return Variant(20);
        case VType::UInt64:
            return Variant(21);
        case VType::Double:
            return Variant(5);
        case VType::String:
            return Variant(0x102);
        case VType::Object:
            return Variant(9);
        case VType::Array:
            return Variant(0x2000 | 12);
        }
        // Reached only for a VType outside the listed cases.
        return Variant(0);
    });
    lib.addFunction(
        "function VarArrayCreate(const bounds: array of Integer; varType: Integer): Variant;", [](HostCall& c) {
            const auto& b = c.args[0].items();
            // The bounds must be exactly one [low, high] pair.
            if (b.size() != 2)
                throw ScriptError("VarArrayCreate needs the bounds [low, high]");
            const std::int64_t low = b[0].toInt();
            std::int64_t n = 0;
            // The count high - low + 1 is computed with overflow checks, low must fit in 32 bits,
            // and the count must be 0..maxArrayItems. [1, 5] gives 5 items with low 1, [0, -1]
            // gives an empty array, and [5, 1] raises.
            if (low < INT32_MIN || low > INT32_MAX || __builtin_sub_overflow(b[1].toInt(), low, &n)
                || __builtin_add_overflow(n, 1, &n) || n < 0 || static_cast<std::uint64_t>(n) > maxArrayItems(c))
                throw ScriptError("Array too large");
            // The items [low, high]: the array counts from low.
            Variant a(std::vector<Variant>(static_cast<std::size_t>(n)));
            a.rawArray()->low = static_cast<std::int32_t>(low);
            return a;
        });
    lib.addFunction("function VarArrayHighBound(const a: Variant; dim: Integer): Integer;", [](HostCall& c) {
        // The high bound is low + size - 1, so five items from 1 give 5 and an empty array from 0
        // gives -1.
        return Variant(c.args[0].arrayLow() + static_cast<std::int64_t>(c.args[0].arraySize()) - 1);
    });
    lib.addFunction("function VarArrayLowBound(const a: Variant; dim: Integer): Integer;",
                    [](HostCall& c) { return Variant(c.args[0].arrayLow()); });
    lib.addFunction("function VarIsArray(const v: Variant): Boolean;",
                    [](HostCall& c) { return Variant(c.args[0].isArray()); });
    lib.addFunction("function VarIsNull(const v: Variant): Boolean;",
                    [](HostCall& c) { return Variant(c.args[0].type() == VType::Null); });
    lib.addFunction("function VarIsEmpty(const v: Variant): Boolean;",
                    [](HostCall& c) { return Variant(c.args[0].isEmpty()); });
    lib.addFunction("function VarToStr(const v: Variant): string;",
                    [](HostCall& c) { return Variant(varText(c.args[0])); });
    lib.addFunction("function VarArrayOf(const values: array of const): Variant;", [](HostCall& c) {
        return c.args[0].isArray() ? c.args[0] : Variant(std::vector<Variant>{c.args[0]});
    });
    lib.addFunction("function Null: Variant;", [](HostCall&) { return Variant::null(); });
    lib.addFunction("function Unassigned: Variant;", [](HostCall&) { return Variant(); });
    // Strings count from 1, and arrays count from their own low bound.
    lib.addFunction("function Low(const v: Variant): Integer;",
                    [](HostCall& c) { return Variant(c.args[0].isString() ? 1 : c.args[0].arrayLow()); });
    lib.addFunction("function High(const v: Variant): Integer;", [](HostCall& c) {
        const Variant& v = c.args[0];
        // For a string, High is its length in bytes, so "héllo" gives 6.
        if (v.isString())
            return Variant(static_cast<std::int64_t>(v.stringView().size()));
        return Variant(v.arrayLow() + static_cast<std::int64_t>(v.arraySize()) - 1);
    });
    lib.addFunction("function Assigned(const obj: Variant): Boolean;", [](HostCall& c) {
        const Variant& v = c.args[0];
        // An object counts as assigned only if liveInstance finds it. A string must be non-empty
        // and not "0", and any other value must be neither nil nor integer zero.
        if (v.isObject())
            return Variant(liveInstance(v) != nullptr);
        if (v.isString())
            return Variant(!v.stringView().empty() && v.stringView() != "0");
        return Variant(!v.isNullish() && !(v.isInt() && v.rawInt() == 0));
    });
    // The lambda is declared to return Variant because it only throws.
    lib.addFunction("procedure RaiseException(const message: string);",
                    [](HostCall& c) -> Variant { throw ScriptError(c.args[0].toString()); });
    // The message comes from the script's currentException.
    lib.addFunction("function ExceptionMessage: string;",
                    [](HostCall& c) { return Variant(c.script.currentException()); });
}

} // namespace qv::engine
