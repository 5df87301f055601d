// The remote text form of a configuration manager and the change events held back
// while a received text is applied.
#include "core/config_text.h"

#include "core/config_manager.h"
#include "core/funcs_text.h"
#include "core/funcs_values.h"

#include <exception>

namespace qv {

namespace {

std::string unwrap(std::string_view text, char open, char close)
{
    // Strips one enclosing pair, and exactly the pair gives empty text. Anything else, a lone
    // quote included, comes back unchanged.
    if (text.size() > 2 && text.front() == open && text.back() == close)
        return std::string(text.substr(1, text.size() - 2));
    if (text.size() == 2 && text.front() == open && text.back() == close)
        return {};
    return std::string(text);
}

std::string_view trimView(std::string_view text)
{
    // Every byte up to 32, which covers space and control characters, counts as blank.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

// NextBracedItem on views into the caller's text: a long list is consumed in time
// proportional to its length, where copying the rest for every item would let a
// received text of many items stall the main thread.
std::string_view takeBracedItem(std::string_view& list)
{
    list = trimView(list);
    // Four characters or fewer, or no leading brace, give an empty item; the list is left trimmed.
    if (list.size() <= 4 || list.front() != '{')
        return {};
    int depth = 1;
    bool inQuotes = false;
    std::size_t close = std::string_view::npos;
    for (std::size_t i = 1; i < list.size(); ++i) {
        const char c = list[i];
        // Braces inside quotes are not counted; a doubled quote toggles twice and leaves the state
        // as it was.
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && c == '{') {
            ++depth;
        } else if (!inQuotes && c == '}' && --depth == 0) {
            close = i;
            break;
        }
    }
    // Unbalanced braces or an item shorter than five characters also give an empty item, and
    // callers then stop and report success for what came before. Example: "{a,1},{b,2}" yields
    // "{a,1}" and leaves "{b,2}".
    if (close == std::string_view::npos || close + 1 < 5)
        return {};
    const std::string_view item = list.substr(0, close + 1);
    std::string_view rest = list.substr(close + 1);
    // A comma after the item is consumed; without one, a tail shorter than six characters is
    // dropped.
    if (rest.starts_with(','))
        rest.remove_prefix(1);
    else if (rest.size() < 6)
        rest = {};
    list = rest;
    return item;
}

bool isGameStatus(const TConfigSection& section, const TConfigParam& param)
{
    return section.Name == "m__" && param.Name == "status";
}

} // namespace

std::string UnquoteValue(std::string_view text)
{
    return unwrap(text, '"', '"');
}

std::string UnbracketList(std::string_view text)
{
    return unwrap(text, '[', ']');
}

std::string QuoteConfigString(std::string_view value)
{
    // Each quote is doubled: a"b becomes "a""b".
    std::string out = "\"";
    for (char c : value) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

std::string UnquoteConfigString(std::string_view text)
{
    // Doubled quotes are collapsed only when the text is quoted at both ends; unquoted text comes
    // back as is.
    const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
    const std::string inner = UnquoteValue(text);
    if (!quoted)
        return inner;
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"')
            ++i;
    }
    return out;
}

bool SplitBraced(std::string_view text, std::string& name, std::string& rest)
{
    name.clear();
    const std::string trimmed = Trim(text);
    // The text must be at least "{x,}". The name is what precedes the first comma, so it cannot
    // hold a comma, and rest loses one pair of brackets. "{s,[{a,1}]}" gives s and "{a,1}"; on
    // failure, rest is left as it was.
    if (trimmed.size() < 4 || trimmed.front() != '{' || trimmed.back() != '}')
        return false;
    const std::string_view inner = std::string_view(trimmed).substr(1, trimmed.size() - 2);
    const std::size_t comma = inner.find(',');
    if (comma == std::string_view::npos || comma < 1)
        return false;
    name = Trim(inner.substr(0, comma));
    rest = UnbracketList(Trim(inner.substr(comma + 1)));
    return true;
}

void NextBracedItem(std::string& item, std::string& list)
{
    std::string_view rest = list;
    item = takeBracedItem(rest);
    list = std::string(rest);
}

std::string TConfigParam::TextForm(bool onlyChanged) const
{
    // Local parameters never go out. Strings are quoted so that commas, braces and quotes inside
    // stay one value: cpStr x holding a,b gives {x,"a,b"}.
    if (IsLocal || (onlyChanged && !IsChanged))
        return {};
    const std::string value =
        ParamType == cpStr ? QuoteConfigString(std::get<std::string>(m_value)) : ConfigValueText(m_value);
    return "{" + Name + "," + value + "}";
}

std::string TConfigParam::Serialize(bool onlyChanged)
{
    std::string text = TextForm(onlyChanged);
    // Only a parameter that produced text is marked sent, so a local one keeps IsChanged.
    if (!text.empty())
        IsChanged = false;
    return text;
}

std::optional<TConfigValue> TConfigParam::valueFromText(std::string_view text) const
{
    switch (ParamType) {
    case cpBool:
        // Only the exact text "true" is true; "1" or "True" read as false.
        return TConfigValue(text == "true");
    case cpInt:
    case cpUint:
    case cpSet:
        return CoerceConfigValue(ParamType, std::string(text)); // a bad number raises
    case cpEnum: {
        std::int64_t index = 0;
        if (!ParseInt64Text(text, index))
            throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
        // This check may fill EnumItems from EnumSource.
        if (!enumIndexInRange(index))
            return std::nullopt; // an item the list does not have: refused, not stored
        return TConfigValue(static_cast<std::int32_t>(index));
    }
    case cpFloat:
        return CoerceConfigValue(cpFloat, std::string(text));
    case cpStr:
        return TConfigValue(UnquoteConfigString(text));
    }
    return std::nullopt;
}

bool TConfigParam::SetFromString(std::string_view text)
{
    const std::optional<TConfigValue> value = valueFromText(text);
    if (!value)
        return false;
    // SetValue may still raise for a read-only parameter. The flag below is cleared even when the
    // value was equal, so a matching local change is not sent.
    SetValue(*value);
    IsChanged = false; // an applied value is not sent back
    return true;
}

std::string TConfigSection::TextForm(bool onlyChanged) const
{
    std::string params;
    for (const auto& param : m_params) {
        const std::string text = param->TextForm(onlyChanged);
        if (!text.empty())
            params += (params.empty() ? "" : ",") + text;
    }
    // Example: "{sec,[{a,1},{b,2}]}"; a section with nothing to send gives empty text.
    return params.empty() ? std::string() : "{" + Name + ",[" + params + "]}";
}

std::string TConfigSection::Serialize(bool onlyChanged)
{
    std::string text = TextForm(onlyChanged);
    for (const auto& param : m_params) {
        if (!param->TextForm(onlyChanged).empty())
            param->IsChanged = false;
    }
    return text;
}

bool TConfigSection::Deserialize(std::string_view text)
{
    const bool skips = Owner.SkipsUnknownItems;
    std::string_view list = text;
    for (std::string_view item; !(item = takeBracedItem(list)).empty();) {
        std::string name;
        std::string valueText;
        // A malformed item fails in both modes. In strict mode an unknown parameter or a refused
        // value fails too, after earlier items were already applied.
        if (!SplitBraced(item, name, valueText) || name.empty())
            return false;
        TConfigParam* param = FindParam(name);
        if (!skips) {
            if (!param || !param->SetFromString(valueText))
                return false;
            continue;
        }
        std::optional<TConfigValue> value;
        // Only valueFromText is guarded; a read-only error from SetValue still propagates out of
        // Deserialize.
        try {
            if (param)
                value = param->valueFromText(valueText);
        } catch (const ConversionError&) {
            // Only the reading of the value is guarded: a number another client wrote wrong.
        } catch (const EConfigError&) {
            // A number out of range.
        }
        if (!value) {
            Owner.noteSkipped(Name + "." + name);
            continue;
        }
        param->SetValue(*value);
        param->IsChanged = false;
    }
    return true;
}

std::string TConfigManager::Serialize(bool onlyChanged)
{
    std::string publicText;
    std::string privateText;
    for (const auto& section : m_sections) {
        // Sections whose names start with v__ never go out. Those starting with r__ fill
        // PrivateSerializedParams, which each call overwrites, and the rest fill the result. Both
        // are framed as "{manager,[...]}." and are empty when no section contributes.
        if (section->Name.starts_with("v__"))
            continue;
        std::string& target = section->Name.starts_with("r__") ? privateText : publicText;
        const std::string text = section->Serialize(onlyChanged);
        if (!text.empty())
            target += (target.empty() ? "" : ",") + text;
    }
    const auto frame = [this](const std::string& sections) {
        return sections.empty() ? std::string() : "{" + Name + ",[" + sections + "]}.";
    };
    PrivateSerializedParams = frame(privateText);
    return frame(publicText);
}

bool TConfigManager::applySections(std::string_view list)
{
    for (std::string_view item; !(item = takeBracedItem(list)).empty();) {
        std::string name;
        std::string body;
        if (!SplitBraced(item, name, body) || name.empty())
            return false;
        TConfigSection* section = FindSection(name);
        if (!section && SkipsUnknownItems) {
            noteSkipped(name);
            continue;
        }
        if (!section)
            return false;
        // PrivateOnly stays true only while each applied section is named exactly r__; skipped
        // sections do not count.
        PrivateOnly = PrivateOnly && name == "r__";
        if (!section->Deserialize(body))
            return false;
    }
    return true;
}

void TConfigManager::noteSkipped(std::string item)
{
    // A few names tell what was passed over; a text of thousands of them is counted, not kept.
    constexpr std::size_t NamesKept = 8;
    constexpr std::size_t NameLength = 64;
    // The count grows for every item, but only the first eight names are kept, each cut to 64
    // characters with "..." added.
    if (++SkippedCount > NamesKept)
        return;
    if (item.size() > NameLength)
        item = item.substr(0, NameLength) + "...";
    SkippedItems.push_back(std::move(item));
}

bool TConfigManager::Deserialize(std::string_view text)
{
    SkippedCount = 0;
    SkippedItems.clear();
    // PrivateOnly starts true and applySections clears it at the first other section;
    // Deserializing holds events back until FireDeferredEvents.
    PrivateOnly = true;
    Deserializing = true;
    bool applied = false;
    try {
        std::string trimmed = Trim(text);
        // The text must end in '.' and be framed with this manager's name; otherwise nothing is
        // applied and the result is false.
        if (trimmed.size() > 1 && trimmed.back() == '.') {
            trimmed.pop_back();
            std::string name;
            std::string sections;
            applied = SplitBraced(trimmed, name, sections) && name == Name && applySections(sections);
        }
    } catch (...) {
        // A value that raised must not leave the events of earlier values held back.
        FireDeferredEvents();
        // Should a handler raise inside that call, its exception leaves instead of this one.
        throw;
    }
    // Events are fired even when applying failed midway, for the values set before the failure.
    FireDeferredEvents();
    return applied;
}

void TConfigManager::FireDeferredEvents()
{
    // Deserializing is cleared first, so values that handlers set fire their own events at once.
    Deserializing = false;
    std::exception_ptr firstError;
    const auto deliver = [&](TConfigSection& section) {
        for (int i = 0; i < section.Count(); ++i) {
            TConfigParam& param = section.Param(i);
            if (!param.EventPending || !param.OnChanged)
                continue;
            // m__ status stays pending while PrivateOnly and StatusChangedEventWhenSerialized are
            // both set; StatusChangedEventSerialized then reports false.
            if (StatusChangedEventWhenSerialized && PrivateOnly && isGameStatus(section, param))
                continue;
            param.EventPending = false;
            const auto handler = param.OnChanged;
            const TConfigValue old = param.OldValue;
            try {
                handler(param, old);
            } catch (...) {
                // Every held-back event is delivered; the first failure is reported after.
                if (!firstError)
                    firstError = std::current_exception();
            }
        }
    };
    // Section c__ is delivered first, then the others in list order, each walked by index.
    TConfigSection* clientSection = FindSection("c__");
    if (clientSection)
        deliver(*clientSection);
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].get() != clientSection)
            deliver(*m_sections[i]);
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

bool TConfigManager::StatusChangedEventSerialized() const
{
    const TConfigSection* section = FindSection("m__");
    const TConfigParam* status = section ? section->FindParam("status") : nullptr;
    // Returns false only when m__ status exists, its event is pending and the flag is set; it
    // returns true when the section or parameter is missing.
    return !(status && status->EventPending && StatusChangedEventWhenSerialized);
}

} // namespace qv
