/*
 * Binds the global functions every script can call, and TStrings.ValueFromIndex, into ApiBindings.
 * The lambdas in FunctionsApi::bind copy the FunctionPorts and call a port only when it is set,
 * giving a neutral result (0, an empty text, nil or the text unchanged) otherwise. Explode,
 * implode and Replace measure their results against the script's limits (array items, object
 * bytes, string length) before building them. They run under withinLimits, so an over-limit result
 * becomes a raise the script can catch, while a spent budget still ends the run. WorkMeter charges
 * their work to the script as they go.
 */
#include "scripthost/api/functions_api.h"

#include "core/funcs_system.h"
#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/log.h"
#include "engine/host/native_limits.h"
#include "engine/host/strings_access.h"
#include "engine/script.h"
#include "scripthost/api/script_object.h"
#include "scripthost/api/value_conversion.h"

#include <algorithm>

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

void bindValueHelpers(ApiBindings& b)
{
    // True only for an object with a cell; nil, numbers and strings give false.
    b.function("Assigned", [](HostCall& c) { return Variant(c.args[0].isObject() && c.args[0].rawCell()); });
    b.function("BoolToByte", [](HostCall& c) { return Variant(c.args[0].toBool() ? 1 : 0); });
    b.function("ByteToBool", [](HostCall& c) { return Variant(c.args[0].toInt() != 0); });
    // The low 8 bits, whatever they are: an ordinal past the last colour names
    // none, and a control refuses it as a colour.
    b.function("IntToClr", [](HostCall& c) { return Variant(c.args[0].toInt() & 0xFF); });
    b.function("ClrToInt", [](HostCall& c) { return Variant(static_cast<std::int32_t>(c.args[0].toInt())); });
    // Both arguments are converted within the object-byte limit; a second argument that is not an
    // array counts as an empty one, so nothing is found in it.
    b.function("arrayValueExists", [](HostCall& c) {
        const std::size_t most = c.script.limits().maxObjectBytes;
        const Value items = ToCoreValue(c.args[1], most);
        return Variant(arrayValueExists(ToCoreValue(c.args[0], most),
                                        items.is<ValueArray>() ? items.as<ValueArray>() : ValueArray{}));
    });
}

// A result past the program's limits fails the call itself (the script's
// try/except may catch it), so that the script never goes on with an empty
// result; a spent budget stops the run as it is.
template <class Build>
Variant withinLimits(Build&& build)
{
    try {
        return build();
    } catch (const engine::ScriptError& e) {
        if (e.budget)
            throw;
        TScriptRaise raised(e.what());
        // The raise keeps the engine's class name, so the script's except can tell the kinds of
        // failure apart.
        raised.className = e.className;
        throw raised;
    }
}

// Up to this many pieces the array is small beside the text it came from:
// within the limits it is built without counting first.
constexpr std::size_t PiecesBuiltUncounted = 65536;

Variant explode(HostCall& c)
{
    std::string heldSeparator, heldText;
    const std::string_view separator = c.args[0].textView(heldSeparator), text = c.args[1].textView(heldText);
    const int limit = static_cast<int>(c.args[2].toInt());
    std::size_t pieces = 0;
    const engine::Limits& limits = c.script.limits();
    // Each piece but the last is followed by a separator, which bounds the count: a 10-byte text
    // split on "," gives at most 10/1+1 = 11 pieces, and an empty separator gives one.
    const std::size_t most = separator.empty() ? 1 : text.size() / separator.size() + 1;
    // The bound on memory: the array of `most` items, an empty string per item, and the text's
    // bytes shared among the pieces.
    const std::size_t mostBytes =
        engine::ObjectMemory::arrayBytes(most) + most * engine::ObjectMemory::freshStringBytes(0) + text.size();
    const std::size_t used = c.script.objectMemory().used();
    // The counting pass runs only when the bound passes the uncounted cap or the item limit, or
    // when the memory already used plus the bound could pass the object-byte limit.
    if (most > std::min(PiecesBuiltUncounted, limits.maxArrayItems)
        || (limits.maxObjectBytes && (used > limits.maxObjectBytes || mostBytes > limits.maxObjectBytes - used))) {
        // Counted, without making a piece, and refused before any is made.
        std::size_t bytes = 0;
        engine::WorkMeter meter(c.script);
        ExplodeEach(separator, text, limit, [&](std::string_view piece) {
            ++pieces;
            bytes += engine::ObjectMemory::freshStringBytes(piece.size());
            meter.add(piece.size() + separator.size());
            // Counting stops as soon as a limit is passed, and checkStringArray then refuses the
            // call.
            return pieces <= limits.maxArrayItems && (!limits.maxObjectBytes || bytes <= limits.maxObjectBytes);
        });
        engine::checkStringArray(c, pieces, bytes);
    }
    std::vector<Variant> items;
    // The count is known only when the counting pass ran; otherwise pieces is 0 and the vector
    // grows as it fills.
    items.reserve(pieces);
    engine::WorkMeter meter(c.script);
    ExplodeEach(separator, text, limit, [&](std::string_view piece) {
        items.emplace_back(piece);
        meter.add(piece.size() + separator.size() + 32); // 32: making the string
        meter.made();
        return true;
    });
    return Variant(std::move(items));
}

Variant replace(HostCall& c)
{
    std::string heldFrom, heldTo, heldText;
    const std::string_view from = c.args[0].textView(heldFrom), to = c.args[1].textView(heldTo),
                           text = c.args[2].textView(heldText);
    // Nothing to look for: the text stays as it is.
    if (from.empty())
        return c.args[2].isString() ? c.args[2] : Variant(text);
    engine::WorkMeter meter(c.script);
    std::size_t size = text.size();
    // Only a longer replacement can make the result outgrow the text. For example, "a" to "abc" in
    // "aaaa" gives 4 + 4 * 2 = 12 bytes.
    if (to.size() > from.size()) {
        // The result's length, counted before it is built; the count stops
        // once it passes the limit.
        const std::size_t most = engine::maxStringBytes(c);
        // The count stops once the size passes the limit, and checkLength then refuses the call.
        for (std::size_t pos = 0, found; size <= most && (found = FindFrom(text, from, pos)) != std::string_view::npos;
             pos = found + from.size()) {
            size += to.size() - from.size();
            meter.add(found - pos + from.size());
        }
        engine::checkLength(c, size);
    }
    std::string result;
    result.reserve(size);
    std::size_t pos = 0;
    // Matches do not overlap: after a hit the search goes on past it, so "aa" is found once in
    // "aaa".
    for (std::size_t found; (found = FindFrom(text, from, pos)) != std::string_view::npos; pos = found + from.size()) {
        result.append(text.substr(pos, found - pos));
        result.append(to);
        meter.add(found - pos + from.size() + to.size());
        meter.written();
    }
    if (pos == 0 && c.args[2].isString())
        return c.args[2]; // nothing found
    result.append(text.substr(pos));
    if (result.capacity() / 2 > result.size())
        result.shrink_to_fit(); // most of the text went: what is held stays its size
    return Variant(std::move(result));
}

Variant joined(HostCall& c)
{
    // A second argument that is not an array gives an empty text, without looking at the glue.
    if (!c.args[1].isArray())
        return Variant(std::string());
    std::string heldGlue;
    const std::string_view glue = c.args[0].textView(heldGlue);
    const std::vector<Variant>& items = c.args[1].items();
    // The pieces may all be one long text: the length is known before anything is copied.
    const std::size_t most = engine::maxStringBytes(c);
    std::size_t size = 0;
    engine::WorkMeter meter(c.script);
    std::string held;
    // The first pass adds the lengths with the glue between the items: ["a", "bc"] joined with ","
    // gives 1 + 1 + 2 = 4. It stops once the total passes the limit.
    for (std::size_t i = 0; i < items.size() && size <= most; ++i) {
        // held is reused as the storage for each item that is not a string, so a view into it
        // lasts only until the next item.
        size += (i ? glue.size() : 0) + items[i].textView(held).size();
        meter.add(1);
    }
    engine::checkLength(c, size);
    std::string result;
    result.reserve(size);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            result.append(glue);
        // The view is taken again here, because the one from the counting pass may point into
        // held, which has been overwritten since.
        const std::string_view piece = items[i].textView(held);
        result.append(piece);
        meter.add(piece.size() + glue.size());
        meter.written();
    }
    return Variant(std::move(result));
}

void bindTextHelpers(ApiBindings& b)
{
    b.function("Explode", [](HostCall& c) { return withinLimits([&c] { return explode(c); }); });
    b.function("implode", [](HostCall& c) { return withinLimits([&c] { return joined(c); }); });
    b.function("HTMLToTXT", [](HostCall& c) { return Variant(HTMLToTXT(c.args[0].toString())); });
    b.function("writeLog", [](HostCall& c) {
        writeLog(c.args[0].toString());
        return Variant();
    });
    b.function("Replace", [](HostCall& c) { return withinLimits([&c] { return replace(c); }); });
}

// The line of a TStrings that ValueFromIndex reads or writes.
std::pair<engine::TfsStrings*, std::size_t> stringsLine(HostCall& c)
{
    const engine::ObjCell* cell = c.self.isObject() ? c.self.rawCell() : nullptr;
    // Anything but a live object carrying a TStrings is refused; the index must lie in 0..count-1.
    if (!cell || !cell->instance || !cell->strings)
        throw std::runtime_error("Object is nil");
    const std::int64_t index = c.args[0].toInt();
    if (index < 0 || static_cast<std::size_t>(index) >= cell->strings->count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return {cell->strings, static_cast<std::size_t>(index)};
}

// "name=value": the value part is what follows the first "=".
void bindValueFromIndex(ApiBindings& b)
{
    b.indexed(
        "TStrings", "ValueFromIndex",
        [](HostCall& c) {
            const auto [strings, index] = stringsLine(c);
            const std::string line = strings->get(index);
            const auto eq = line.find('=');
            // A line without "=" has an empty value, and "a=b=c" gives "b=c".
            return Variant(eq == std::string::npos ? std::string() : line.substr(eq + 1));
        },
        [](HostCall& c) {
            const auto [strings, index] = stringsLine(c);
            const std::string line = strings->get(index);
            const auto eq = line.find('=');
            // The name before the first "=" is kept and the value replaced; a line with no "="
            // keeps the whole line as its name, so "abc" set to "1" becomes "abc=1".
            strings->put(index, (eq == std::string::npos ? line : line.substr(0, eq)) + "=" + c.args[1].toString());
            return Variant();
        });
}

} // namespace

std::vector<std::string> TextsOf(const Variant& value)
{
    std::vector<std::string> texts;
    if (!value.isArray())
        return texts;
    // The array's size is checked before any text is copied.
    CheckCopySize(value);
    texts.reserve(value.arraySize());
    for (const Variant& item : value.items())
        texts.push_back(item.isNullish() ? std::string() : item.toString());
    return texts;
}

void FunctionsApi::bind(ApiBindings& b) const
{
    const FunctionPorts& p = m_ports;
    b.function("ShowMessage", [p](HostCall& c) {
        ScriptMessageBox box;
        box.text = c.args[0].toString();
        box.buttons = TextsOf(c.args[1]);
        // A result procedure given as anything but a string counts as none.
        box.resultProcedure = c.args[2].isString() ? c.args[2].toString() : std::string();
        box.type = static_cast<int>(c.args[3].toInt());
        box.title = c.args[4].toString();
        return Variant(p.showMessage ? p.showMessage(std::move(box)) : std::uint32_t{0});
    });
    b.function("GameServerModeToString", [p](HostCall& c) {
        return Variant(p.gameServerModeText ? p.gameServerModeText(c.args[0].toInt()) : std::string());
    });
    b.function("mwnd_qv", [p](HostCall&) { return p.mainPanel ? p.mainPanel() : Variant::nil(); });
    b.function("findInterface",
               [p](HostCall& c) { return p.findInterface ? p.findInterface(c.args[0].toString()) : Variant::nil(); });
    b.function("Test", [p](HostCall&) { return Variant(p.test ? p.test() : std::string()); });
    b.function("TranslitRus2Lat", [p](HostCall& c) {
        const std::string text = c.args[0].toString();
        return Variant(p.transliterate ? p.transliterate(text) : text);
    });
    b.function("beep", [p](HostCall&) {
        if (p.beep)
            p.beep();
        return Variant();
    });
    b.function("FreeAndNil", [p](HostCall& c) {
        const engine::ObjCell* cell = c.args[0].isObject() ? c.args[0].rawCell() : nullptr;
        // Objects the script owns are freed by the engine, and other objects go to the freeObject
        // port; whatever the argument held, it is set to nil.
        if (cell && cell->owner == engine::Ownership::Script)
            c.script.freeObject(c.args[0]);
        else if (cell && p.freeObject)
            p.freeObject(c.args[0]);
        c.args[0] = Variant::nil();
        return Variant();
    });
    bindValueHelpers(b);
    bindTextHelpers(b);
    bindValueFromIndex(b);
}

} // namespace qv
