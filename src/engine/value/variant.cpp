/*
 * Implements the script value: building and sharing counted string, array and object payloads,
 * conversions between kinds that throw EVariantTypeCastError on failure, and Pascal-style number
 * formatting and parsing. Copies share one representation and raise its count; edits go through
 * mutableString or mutableItems, which split off a private copy while others still hold a value.
 * Freed strings and arrays give back what they were counted for to the budget record they were
 * held against, which the record's own count keeps alive.
 */
#include "engine/value/variant.h"

#include "engine/value/object.h"
#include "engine/value/script_error.h"
#include "engine/value/utf8.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qv::engine {

namespace {

// A shared empty list, so items() can return a reference for values that are not arrays.
const std::vector<Variant> kNoItems;

[[noreturn]] void conversionError(const Variant& v, const char* to)
{
    // Strings are shown quoted and cut to their first 60 bytes; other kinds by their type name.
    std::string shown =
        v.isString() ? "'" + std::string(v.stringView().substr(0, 60)) + "'" : std::string(v.typeName());
    throw ScriptError::of("EVariantTypeCastError", "Could not convert " + shown + " to " + to);
}

} // namespace

Variant::Variant(std::string_view s)
    : m_type(VType::String)
{
    // A new string starts with one reference, no cached code-point count and no budget record.
    m_u.s = new StrRep{1, -1, std::string(s), nullptr, 0};
}

Variant::Variant(std::string&& s)
    : m_type(VType::String)
{
    m_u.s = new StrRep{1, -1, std::move(s), nullptr, 0};
}

Variant::Variant(std::vector<Variant> items)
    : m_type(VType::Array)
{
    // A new array is a value array (not byReference) counting from 0 and not yet held against any
    // budget.
    m_u.a = new ArrayRep{1, 0, false, 0, std::move(items), nullptr, 0};
}

Variant::Variant(ObjCell* cell) noexcept
    : m_type(VType::Object)
{
    m_u.o = cell;
    if (cell)
        ++cell->refs;
}

Variant& Variant::assignSlow(const Variant& o) noexcept
{
    // Retaining o before releasing this keeps the payload alive when both already share it;
    // self-assignment is skipped outright.
    if (this != &o) {
        o.retain();
        if (m_type >= VType::String)
            release();
        m_type = o.m_type;
        m_u = o.m_u;
    }
    return *this;
}

void Variant::retainCell() const noexcept
{
    if (m_u.o)
        ++m_u.o->refs;
}

void Variant::releaseObject() noexcept
{
    if (m_u.o)
        releaseCell(m_u.o);
}

void Variant::freeString(StrRep* s) noexcept
{
    forgetHeld(s->held, s->heldBytes);
    delete s;
}

void Variant::freeArray(ArrayRep* a) noexcept
{
    if (a->pins)
        return; // the last unpinArray frees it
    forgetHeld(a->held, a->heldBytes);
    delete a;
}

void forgetHeld(HeldMemory* held, std::size_t bytes) noexcept
{
    if (!held)
        return;
    // Clamped so a give-back larger than the recorded use stops at zero instead of wrapping the
    // unsigned total.
    held->used -= bytes < held->used ? bytes : held->used;
    // Each counted string or array holds a reference to the record, as does its ObjectMemory, so
    // the record outlives whichever of them goes last.
    if (--held->refs == 0)
        delete held;
}

void releaseCell(ObjCell* cell) noexcept
{
    if (--cell->refs == 0)
        delete cell;
}

bool Variant::toBoolSlow() const
{
    switch (m_type) {
    case VType::Empty:
    case VType::Null:
        return false;
    case VType::Bool:
    case VType::Int32:
    case VType::UInt32:
    case VType::Int64:
    case VType::UInt64:
        return m_u.i != 0;
    case VType::Double:
        return m_u.d != 0;
    case VType::String: {
        std::string_view s = m_u.s->text;
        // Case-blind match of "true" and "false" by setting the ASCII lowercase bit; any other
        // text must parse as a number, nonzero meaning True.
        if (s.size() == 4 && (s[0] | 0x20) == 't' && (s[1] | 0x20) == 'r' && (s[2] | 0x20) == 'u'
            && (s[3] | 0x20) == 'e')
            return true;
        if (s.size() == 5 && (s[0] | 0x20) == 'f' && (s[1] | 0x20) == 'a' && (s[2] | 0x20) == 'l'
            && (s[3] | 0x20) == 's' && (s[4] | 0x20) == 'e')
            return false;
        Variant n;
        if (parseNumber(s, n))
            return n.toDouble() != 0;
        conversionError(*this, "Boolean");
    }
    case VType::Object:
        // An object handle is True only while its instance is live; nil and freed handles are
        // False.
        return m_u.o && m_u.o->instance;
    case VType::Array:
        break;
    }
    conversionError(*this, "Boolean");
}

std::int64_t Variant::toIntSlow() const
{
    switch (m_type) {
    case VType::Empty:
    case VType::Null:
        return 0;
    case VType::Bool:
    case VType::Int32:
    case VType::UInt32:
    case VType::Int64:
        return m_u.i;
    case VType::UInt64:
        return static_cast<std::int64_t>(m_u.u);
    case VType::Double: {
        // Rounded in the current rounding mode, to nearest even by default (2.5 gives 2, 3.5 gives
        // 4); NaN fails the range check because its comparisons are false.
        double r = std::nearbyint(m_u.d);
        if (!(r >= -9.2e18 && r <= 9.2e18))
            conversionError(*this, "Integer");
        return static_cast<std::int64_t>(r);
    }
    case VType::String: {
        Variant n;
        if (parseNumber(m_u.s->text, n))
            return n.toInt();
        conversionError(*this, "Integer");
    }
    case VType::Object:
        // A live object's integer is its instance address; nil and freed handles give 0.
        return m_u.o && m_u.o->instance ? static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(m_u.o->instance))
                                        : 0;
    case VType::Array:
        break;
    }
    conversionError(*this, "Integer");
}

double Variant::toDouble() const
{
    switch (m_type) {
    case VType::Double:
        return m_u.d;
    case VType::UInt64:
        return static_cast<double>(m_u.u);
    case VType::String: {
        Variant n;
        if (parseNumber(m_u.s->text, n))
            return n.toDouble();
        conversionError(*this, "Double");
    }
    case VType::Array:
        conversionError(*this, "Double");
    default:
        // Every other kind goes through toInt, so Empty and Null give 0, Booleans 0 or 1, and
        // objects their address.
        return static_cast<double>(toInt());
    }
}

std::string Variant::toString() const
{
    switch (m_type) {
    case VType::Empty:
    case VType::Null:
        return {};
    case VType::Bool:
        return m_u.i ? "True" : "False";
    case VType::Int32:
    case VType::UInt32:
    case VType::Int64:
        return std::to_string(m_u.i);
    case VType::UInt64:
        return std::to_string(m_u.u);
    case VType::Double:
        return formatDouble(m_u.d);
    case VType::String:
        return m_u.s->text;
    case VType::Object:
        return std::to_string(toInt());
    case VType::Array:
        break;
    }
    conversionError(*this, "String");
}

std::string_view Variant::stringView() const noexcept
{
    return m_type == VType::String ? std::string_view(m_u.s->text) : std::string_view();
}

const std::vector<Variant>& Variant::items() const
{
    return m_type == VType::Array ? m_u.a->items : kNoItems;
}

std::vector<Variant>& Variant::mutableItems()
{
    // A value that is not an array is replaced by an empty array before its items are returned.
    if (m_type != VType::Array) {
        *this = Variant(std::vector<Variant>());
    } else if (m_u.a->refs > 1 && !m_u.a->byReference) {
        auto* copy = new ArrayRep{1, 0, false, m_u.a->low, m_u.a->items, nullptr, 0};
        // The old representation still has other holders, so only its count drops here.
        --m_u.a->refs;
        m_u.a = copy;
    }
    return m_u.a->items;
}

void Variant::setLength(std::size_t n, const Variant& fill)
{
    if (m_type == VType::String) {
        std::string& s = mutableString();
        // utf8Offset gives npos only when n is past the code-point count; blanks then make up the
        // difference, e.g. "ab" set to 4 becomes "ab  ".
        std::size_t cut = utf8Offset(s, n);
        if (cut != std::string::npos)
            s.resize(cut);
        else
            s.append(n - utf8Count(s), ' ');
        m_u.s->cpCount = -1;
        return;
    }
    // Not an array, or shared: a fresh one is built from at most the first n items, so the resize
    // below never touches another holder's items.
    if (m_type != VType::Array || m_u.a->refs > 1) {
        std::vector<Variant> items;
        if (m_type == VType::Array)
            items.assign(m_u.a->items.begin(),
                         m_u.a->items.begin() + static_cast<std::ptrdiff_t>(std::min(n, m_u.a->items.size())));
        *this = Variant(std::move(items));
    }
    // The result is always a dynamic array counting from 0, whatever it was before.
    m_u.a->byReference = true;
    m_u.a->low = 0;
    m_u.a->items.resize(n, fill);
}

void Variant::shareArray()
{
    if (m_type != VType::Array || m_u.a->byReference)
        return;
    if (m_u.a->refs > 1) {
        // Other holders keep the value array unchanged; this holder gets its own copy, already
        // marked byReference.
        auto* copy = new ArrayRep{1, 0, true, 0, m_u.a->items, nullptr, 0};
        --m_u.a->refs;
        m_u.a = copy;
    }
    m_u.a->byReference = true;
    m_u.a->low = 0; // a dynamic array counts from 0, as Delphi's conversion of a variant array does
}

std::string& Variant::mutableString()
{
    if (m_type != VType::String) {
        *this = Variant(toString());
    } else if (m_u.s->refs > 1) {
        auto* copy = new StrRep{1, -1, m_u.s->text, nullptr, 0};
        --m_u.s->refs;
        m_u.s = copy;
    } else {
        // Edited in place by the caller, so the cached count can no longer be trusted.
        m_u.s->cpCount = -1;
    }
    return m_u.s->text;
}

void Variant::appendText(std::string_view add)
{
    // Only a string whose count is already known keeps one; -1 leaves it to be counted later.
    std::int64_t count = m_type == VType::String ? m_u.s->cpCount : -1;
    if (count >= 0)
        count += static_cast<std::int64_t>(utf8Count(add)); // before appending: add may be this text itself
    mutableString().append(add);
    // A total beyond the int32 range falls back to uncounted.
    m_u.s->cpCount = count >= 0 && count <= INT32_MAX ? static_cast<std::int32_t>(count) : -1;
}

const char* Variant::typeName() const noexcept
{
    switch (m_type) {
    case VType::Empty:
        return "Empty";
    case VType::Null:
        return "Null";
    case VType::Bool:
        return "Boolean";
    case VType::Int32:
        return "Integer";
    case VType::UInt32:
        return "Cardinal";
    case VType::Int64:
        return "Int64";
    case VType::UInt64:
        return "UInt64";
    case VType::Double:
        return "Double";
    case VType::String:
        return "String";
    case VType::Object:
        return "Object";
    case VType::Array:
        return "Array";
    }
    return "?";
}

namespace {

// The 15 significant digits of |v| (trailing zeros dropped) and the power of
// ten of the first: |v| = 0.d1d2... * 10^(exp + 1).
void significantDigits(double v, std::string& digits, int& exp)
{
    // Scientific form with 14 decimals gives 15 significant digits rounded by to_chars, e.g.
    // 123.456 as "1.23456000000000e+02".
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    std::size_t e = s.find('e');
    digits.assign(1, s[0]);
    digits.append(s.substr(2, e - 2));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // The exponent after 'e', skipping a '+' that from_chars would not accept for an integer; 2 in
    // the example above.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
}

} // namespace

// As Pascal's FloatToStr prints: 15 significant digits, plain unless the
// integer part has more than 15 digits or the value is below 0.00001.
std::string formatDouble(double v)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    // Whole values under 1e15 print as integers, which also prints -0.0 as "0".
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<std::int64_t>(v));
    std::string digits;
    int exp = 0;
    significantDigits(v, digits, exp);
    std::string out = v < 0 ? "-" : "";
    // e.g. 1e20 (whole, but too large for the branch above) prints as 1E20, and 0.000001 (exp -6)
    // as 1E-6.
    if (exp >= 15 || exp < -5) {
        out += digits[0];
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        return out + "E" + std::to_string(exp);
    }
    if (exp < 0)
        return out + "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    auto intDigits = static_cast<std::size_t>(exp + 1);
    // Reached when rounding to 15 digits leaves no fraction, e.g. 123456789012345.67 prints
    // 123456789012346.
    if (digits.size() <= intDigits)
        return out + digits + std::string(intDigits - digits.size(), '0');
    // e.g. 3.25: exp 0, so one integer digit, giving "3" + "." + "25".
    return out + digits.substr(0, intDigits) + "." + digits.substr(intDigits);
}

// Fixed-point text with the given decimals, a tie rounding away from zero
// (Format's %.2f, FormatFloat): 2.675 gives 2.68, 0.25 gives 0.3 at one decimal.
std::string formatFixed(double v, int decimals)
{
    // Non-finite values and those of size 1e18 or more take formatDouble's form instead.
    if (!std::isfinite(v) || std::fabs(v) >= 1e18)
        return formatDouble(v);
    std::string digits;
    int exp = 0;
    if (v != 0)
        significantDigits(v, digits, exp);
    else
        digits = "0";
    // Place the digits at their decimal positions: whole[k] is 10^(exp - k).
    int cut = exp + 1 + decimals; // digits kept
    std::string kept;
    if (cut > 0) {
        kept = digits.substr(0, std::min<std::size_t>(digits.size(), static_cast<std::size_t>(cut)));
        // Padded with zeros where the kept places run past the significant digits, e.g. 1.5 at 3
        // decimals keeps "1500".
        kept.append(static_cast<std::size_t>(cut) - kept.size(), '0');
    }
    // A negative cut means the value lies more than one place below the last kept one, so nothing
    // is kept and it rounds to zero, e.g. 0.0004 at 2 decimals.
    bool roundUp =
        cut >= 0 && static_cast<std::size_t>(cut) < digits.size() && digits[static_cast<std::size_t>(cut)] >= '5';
    int intDigits = exp + 1;
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i)
            kept[static_cast<std::size_t>(i)] = '0';
        if (i >= 0)
            ++kept[static_cast<std::size_t>(i)];
        else {
            // A carry out of every kept digit adds one: 9.96 at 1 decimal keeps "99", rounds to
            // "100", and intDigits grows to 2, giving 10.0.
            kept.insert(kept.begin(), '1');
            ++intDigits;
        }
    }
    // kept now holds the digits from 10^(intDigits - 1) down to 10^-decimals.
    std::string whole = intDigits > 0 ? kept.substr(0, static_cast<std::size_t>(intDigits)) : "0";
    std::string frac;
    if (intDigits >= 0)
        frac =
            kept.size() > static_cast<std::size_t>(intDigits) ? kept.substr(static_cast<std::size_t>(intDigits)) : "";
    else
        frac = std::string(static_cast<std::size_t>(-intDigits), '0') + kept;
    frac.resize(static_cast<std::size_t>(decimals), '0');
    // A value that rounds to all zeros prints without a minus sign, e.g. -0.001 at 2 decimals
    // gives 0.00.
    bool zero = whole.find_first_not_of('0') == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
    std::string out = v < 0 && !zero ? "-" : "";
    out += whole.empty() ? "0" : whole;
    if (decimals > 0)
        out += "." + frac;
    return out;
}

bool parseNumber(std::string_view text, Variant& out)
{
    // Only blanks and tabs are trimmed, from both ends.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return false;
    // One leading '+' is dropped, since from_chars accepts only '-'.
    if (text.front() == '+')
        text.remove_prefix(1);
    const char* b = text.data();
    const char* e = b + text.size();
    // Hexadecimal after '$' or 0x/0X is read as unsigned; values up to INT64_MAX become signed
    // integers, e.g. "$10" gives 16, and larger ones stay UInt64.
    if (text.front() == '$' || (text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x')) {
        b += text.front() == '$' ? 1 : 2;
        std::uint64_t u = 0;
        auto r = std::from_chars(b, e, u, 16);
        // The whole rest must be hex digits, so "$" alone or "$1g" fails.
        if (r.ec != std::errc() || r.ptr != e || b == e)
            return false;
        out = u <= 0x7fffffffffffffffULL ? Variant(static_cast<std::int64_t>(u)) : Variant(u);
        return true;
    }
    std::int64_t i = 0;
    auto r = std::from_chars(b, e, i);
    // Integers are tried before doubles so "12" stays an integer; text too large for int64 fails
    // here and is read as a Double below.
    if (r.ec == std::errc() && r.ptr == e) {
        out = Variant(i);
        return true;
    }
    double d = 0;
    // The general format accepts both fixed and exponent forms such as "1.5e3"; trailing text such
    // as "12abc" fails.
    auto rd = std::from_chars(b, e, d, std::chars_format::general);
    if (rd.ec == std::errc() && rd.ptr == e) {
        out = Variant(d);
        return true;
    }
    return false;
}

} // namespace qv::engine
