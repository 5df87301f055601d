/*
 * Evaluates the script's operators on Variants. binaryOp dispatches by operator: set operations
 * when an array meets an array or a nil, then arithmetic (wrapping 64-bit integers when both sides
 * are integer-like, Doubles otherwise), integer and bit operators, comparisons and 'in'.
 * equalValues builds on compareValues, adding identity for objects and item-by-item equality for
 * arrays; the set helpers test membership with equalValues.
 */
#include "engine/exec/operators.h"

#include "engine/value/object.h"

#include <cmath>

namespace qv::engine {

namespace {

// Booleans and nil/Unassigned count as integers, so either one meeting an integer stays on the
// integer path.
bool intLike(const Variant& v)
{
    return v.isInt() || v.isBool() || v.isNullish();
}

[[noreturn]] void badOperands(const char* op, const Variant& a, const Variant& b)
{
    throw ScriptError(std::string("Invalid operands for ") + op + ": " + a.typeName() + " and " + b.typeName());
}

Variant arithmetic(Op op, const Variant& a, const Variant& b)
{
    if (a.isArray() || b.isArray() || a.isObject() || b.isObject())
        badOperands("arithmetic", a, b);
    // FDiv always leaves the integer path, so 7 / 2 gives the Double 3.5.
    if (intLike(a) && intLike(b) && op != Op::FDiv) {
        // Wrapping arithmetic in 64 bits: overflow is not undefined behaviour here.
        auto x = static_cast<std::uint64_t>(a.toInt());
        auto y = static_cast<std::uint64_t>(b.toInt());
        switch (op) {
        case Op::Add:
            return Variant(static_cast<std::int64_t>(x + y));
        case Op::Sub:
            return Variant(static_cast<std::int64_t>(x - y));
        case Op::Mul:
            return Variant(static_cast<std::int64_t>(x * y));
        default:
            break;
        }
    }
    double x = a.toDouble();
    double y = b.toDouble();
    switch (op) {
    case Op::Add:
        return Variant(x + y);
    case Op::Sub:
        return Variant(x - y);
    case Op::Mul:
        return Variant(x * y);
    case Op::FDiv:
        if (y == 0)
            throw ScriptError::of("EZeroDivide", "Division by zero");
        return Variant(x / y);
    default:
        break;
    }
    badOperands("arithmetic", a, b);
}

Variant integerOp(Op op, const Variant& a, const Variant& b)
{
    if (a.isBool() && b.isBool()) {
        bool x = a.toBool(), y = b.toBool();
        switch (op) {
        case Op::And:
            return Variant(x && y);
        case Op::Or:
            return Variant(x || y);
        case Op::Xor:
            return Variant(x != y);
        default:
            break;
        }
    }
    std::int64_t x = a.toInt();
    std::int64_t y = b.toInt();
    switch (op) {
    case Op::IDiv:
    case Op::Mod:
        if (y == 0)
            throw ScriptError::of("EDivByZero", "Division by zero");
        // Division by -1 is done as a wrapping negation, since INT64_MIN / -1 overflows in C++;
        // here it yields INT64_MIN, and any Mod by -1 gives 0.
        if (y == -1)
            return op == Op::IDiv ? Variant(static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(x))) : Variant(0);
        return Variant(op == Op::IDiv ? x / y : x % y);
    case Op::Shl:
        // The count is masked to 0..63: a shift by 64 shifts by 0, and a negative count uses its
        // low six bits.
        return Variant(static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << (y & 63)));
    case Op::Shr:
        // A 32-bit left operand shifts as an unsigned 32-bit value: Int32 -1 becomes 0xFFFFFFFF,
        // so shr 28 gives 15.
        if (a.type() == VType::Int32 || a.type() == VType::UInt32)
            return Variant(static_cast<std::int64_t>(static_cast<std::uint32_t>(x) >> (y & 31)));
        return Variant(static_cast<std::int64_t>(static_cast<std::uint64_t>(x) >> (y & 63)));
    case Op::And:
        return Variant(x & y);
    case Op::Or:
        return Variant(x | y);
    case Op::Xor:
        return Variant(x ^ y);
    default:
        break;
    }
    badOperands("integer operator", a, b);
}

int sign(double d)
{
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// Sets travel as arrays of their elements; nil and Unassigned are the empty set.
bool setLike(const Variant& v)
{
    return v.isArray() || v.isNullish();
}

// A linear search with equalValues, so the set operations take time quadratic in the sizes.
bool listHas(const std::vector<Variant>& list, const Variant& element)
{
    for (const auto& item : list)
        if (equalValues(item, element))
            return true;
    return false;
}

// Every element of part is in whole.
bool setWithin(const Variant& part, const Variant& whole)
{
    for (const auto& item : part.items())
        if (!listHas(whole.items(), item))
            return false;
    return true;
}

// + union, - difference, * intersection; the left operand's order first.
Variant setCombine(Op op, const Variant& a, const Variant& b)
{
    // Duplicates are dropped from the result. With a = [1,2,2] and b = [2,3]: Add gives [1,2,3],
    // the second 2 of a skipped as already in out; Sub gives [1]; Mul gives [2].
    std::vector<Variant> out;
    for (const auto& item : a.items()) {
        bool inB = listHas(b.items(), item);
        bool keep = op == Op::Add || (op == Op::Sub && !inB) || (op == Op::Mul && inB);
        if (keep && !listHas(out, item))
            out.push_back(item);
    }
    if (op == Op::Add) {
        for (const auto& item : b.items())
            if (!listHas(out, item))
                out.push_back(item);
    }
    return Variant(std::move(out));
}

Variant joinTexts(const Variant& a, const Variant& b)
{
    if (a.isArray() || b.isArray() || a.isObject() || b.isObject())
        badOperands("+", a, b);
    std::string s = a.toString();
    s += b.toString();
    return Variant(std::move(s));
}

Variant textAsNumber(const Variant& text)
{
    Variant n;
    // Text that does not parse raises EVariantError; parseNumber decides the type of the result.
    if (!parseNumber(text.stringView(), n))
        throw ScriptError::of("EVariantError", "Could not convert variant of type (String) into type (Double)");
    return n;
}

} // namespace

// Any text side joins, so "2" + 3 gives "23" here, where binaryOp adds it to 5.
Variant addJoining(const Variant& a, const Variant& b)
{
    if (a.isString() || b.isString())
        return joinTexts(a, b);
    return binaryOp(Op::Add, a, b);
}

int compareValues(const Variant& a, const Variant& b)
{
    // Two texts compare byte by byte, folded to -1, 0 or 1.
    if (a.isString() && b.isString()) {
        int c = a.stringView().compare(b.stringView());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.isArray() || b.isArray() || a.isObject() || b.isObject())
        badOperands("comparison", a, b);
    // A text against a nil compares as texts. A text that parses as a number compares numerically,
    // so "10" > 9 holds, while "abc" against 9 compares "abc" with the text of 9.
    if (a.isString() || b.isString()) {
        const Variant& s = a.isString() ? a : b;
        Variant num;
        if (b.isNullish() || a.isNullish()) {
            int c = a.toString().compare(b.toString());
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        if (parseNumber(s.stringView(), num)) {
            return a.isString() ? compareValues(num, b) : compareValues(a, num);
        }
        int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Integer-like pairs compare exactly as 64-bit integers; a pair with a Double compares by the
    // sign of the difference.
    if (intLike(a) && intLike(b)) {
        std::int64_t x = a.toInt(), y = b.toInt();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return sign(a.toDouble() - b.toDouble());
}

bool equalValues(const Variant& a, const Variant& b)
{
    // Objects compare by identity. Nil, Unassigned and the integer 0 map to null, so they equal an
    // object only when liveInstance gives null for it.
    if (a.isObject() || b.isObject()) {
        auto ptr = [](const Variant& v) -> const void* {
            if (v.isObject())
                return liveInstance(v);
            if (v.isNullish() || (v.isInt() && v.rawInt() == 0))
                return nullptr;
            return &v; // never equal to an object
        };
        return ptr(a) == ptr(b);
    }
    if (a.isArray() || b.isArray()) {
        // An array against a non-array is equal only when one side is nullish and both arraySize
        // values are 0.
        if (!a.isArray() || !b.isArray())
            return a.isNullish() || b.isNullish() ? a.arraySize() + b.arraySize() == 0 : false;
        const auto& x = a.items();
        const auto& y = b.items();
        // Two arrays are equal when they have the same length and equal items in the same order,
        // compared recursively.
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!equalValues(x[i], y[i]))
                return false;
        return true;
    }
    // A ScriptError from compareValues means unequal, so = and <> do not raise here.
    try {
        return compareValues(a, b) == 0;
    } catch (const ScriptError&) {
        return false;
    }
}

bool inSet(const Variant& v, const Variant& set)
{
    if (set.isArray()) {
        for (const auto& item : set.items())
            if (equalValues(v, item))
                return true;
        return false;
    }
    // An integer set is tested with a bitwise and of the two values: set 6 with v 2 gives 2, so
    // true.
    if (set.isInt())
        return (set.toInt() & v.toInt()) != 0; // a set kept as a bit mask
    if (set.isNullish())
        return false;
    throw ScriptError(std::string("'in' needs a set or an array, not ") + set.typeName());
}

Variant binaryOp(Op op, const Variant& a, const Variant& b)
{
    // Set operators apply when one side is an array and the other an array or a nil: [1,2] <=
    // [2,1,3] is true.
    if ((a.isArray() || b.isArray()) && setLike(a) && setLike(b)) {
        switch (op) {
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
            return setCombine(op, a, b);
        case Op::Le:
            return Variant(setWithin(a, b));
        case Op::Ge:
            return Variant(setWithin(b, a));
        case Op::SetEq:
            return Variant(setWithin(a, b) && setWithin(b, a));
        case Op::SetNe:
            return Variant(!(setWithin(a, b) && setWithin(b, a)));
        // Other operators on arrays, Eq among them, fall to the general switch, where arrays
        // compare item by item in order.
        default:
            break;
        }
    }
    switch (op) {
    case Op::SetEq:
        return Variant(equalValues(a, b));
    case Op::SetNe:
        return Variant(!equalValues(a, b));
    // A text with a number adds, the text converted, so "2" + 3 is 5; two texts, or a text with
    // any other value, join.
    case Op::Add:
        if (a.isString() && b.isNumber())
            return arithmetic(op, textAsNumber(a), b);
        if (b.isString() && a.isNumber())
            return arithmetic(op, a, textAsNumber(b));
        if (a.isString() || b.isString())
            return joinTexts(a, b);
        return arithmetic(op, a, b);
    case Op::Sub:
    case Op::Mul:
    case Op::FDiv:
        return arithmetic(op, a, b);
    case Op::IDiv:
    case Op::Mod:
    case Op::Shl:
    case Op::Shr:
    case Op::And:
    case Op::Or:
    case Op::Xor:
        return integerOp(op, a, b);
    case Op::Eq:
        return Variant(equalValues(a, b));
    case Op::Ne:
        return Variant(!equalValues(a, b));
    case Op::Lt:
        return Variant(compareValues(a, b) < 0);
    case Op::Gt:
        return Variant(compareValues(a, b) > 0);
    case Op::Le:
        return Variant(compareValues(a, b) <= 0);
    case Op::Ge:
        return Variant(compareValues(a, b) >= 0);
    case Op::In:
        return Variant(inSet(a, b));
    default:
        break;
    }
    throw ScriptError("Unknown operator");
}

Variant unaryOp(Op op, const Variant& a)
{
    // Not negates a Boolean and takes the bitwise complement of the integer value of anything
    // else.
    if (op == Op::Not) {
        if (a.isBool())
            return Variant(!a.toBool());
        return Variant(~a.toInt());
    }
    // Every op other than Not negates: a Double directly, a text once parsed as a number, an
    // integer by wrapping negation, so INT64_MIN stays INT64_MIN.
    if (a.type() == VType::Double)
        return Variant(-a.rawDouble());
    if (a.isString()) {
        Variant n;
        if (!parseNumber(a.stringView(), n))
            throw ScriptError::of("EConvertError", "Could not convert '" + a.toString() + "' to a number");
        return unaryOp(op, n);
    }
    return Variant(static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a.toInt())));
}

} // namespace qv::engine
