#include "scripthost/api/functions_api.h"

#include "core/funcs_system.h"
#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/log.h"
#include "engine/host/strings_access.h"
#include "engine/script.h"
#include "scripthost/api/value_conversion.h"

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

Variant textArray(const std::vector<std::string>& texts)
{
    std::vector<Variant> items;
    items.reserve(texts.size());
    for (const std::string& text : texts)
        items.emplace_back(text);
    return Variant(std::move(items));
}

void bindValueHelpers(ApiBindings& b)
{
    b.function("Assigned", [](HostCall& c) { return Variant(c.args[0].isObject() && c.args[0].rawCell()); });
    b.function("BoolToByte", [](HostCall& c) { return Variant(c.args[0].toBool() ? 1 : 0); });
    b.function("ByteToBool", [](HostCall& c) { return Variant(c.args[0].toInt() != 0); });
    // The low 8 bits, whatever they are: an ordinal past the last colour names
    // none, and a control refuses it as a colour.
    b.function("IntToClr", [](HostCall& c) { return Variant(c.args[0].toInt() & 0xFF); });
    b.function("ClrToInt", [](HostCall& c) { return Variant(static_cast<std::int32_t>(c.args[0].toInt())); });
    b.function("arrayValueExists", [](HostCall& c) {
        return Variant(arrayValueExists(ToCoreValue(c.args[0]), ToCoreValue(c.args[1]).is<ValueArray>()
                                                                    ? ToCoreValue(c.args[1]).as<ValueArray>()
                                                                    : ValueArray{}));
    });
}

void bindTextHelpers(ApiBindings& b)
{
    b.function("Explode", [](HostCall& c) {
        return textArray(Explode(c.args[0].toString(), c.args[1].toString(), static_cast<int>(c.args[2].toInt())));
    });
    b.function("implode", [](HostCall& c) { return Variant(implode(c.args[0].toString(), TextsOf(c.args[1]))); });
    b.function("HTMLToTXT", [](HostCall& c) { return Variant(HTMLToTXT(c.args[0].toString())); });
    b.function("writeLog", [](HostCall& c) {
        writeLog(c.args[0].toString());
        return Variant();
    });
    b.function("Replace", [](HostCall& c) {
        const std::string from = c.args[0].toString();
        // Nothing to look for: the text stays as it is.
        if (from.empty())
            return Variant(c.args[2].toString());
        return Variant(ReplaceAll(c.args[2].toString(), from, c.args[1].toString()));
    });
}

// The line of a TStrings that ValueFromIndex reads or writes.
std::pair<engine::TfsStrings*, std::size_t> stringsLine(HostCall& c)
{
    const engine::ObjCell* cell = c.self.isObject() ? c.self.rawCell() : nullptr;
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
            return Variant(eq == std::string::npos ? std::string() : line.substr(eq + 1));
        },
        [](HostCall& c) {
            const auto [strings, index] = stringsLine(c);
            const std::string line = strings->get(index);
            const auto eq = line.find('=');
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
