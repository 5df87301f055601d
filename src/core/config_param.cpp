/*
 * Holds one typed parameter: its value, default, previous value and change flags. SetValue
 * converts a new value, refuses read-only parameters and enum indices out of range, marks
 * parameter and section changed, then fires OnChanged or leaves it pending for the manager. Enum
 * and set values map item names to indices or bits through EnumItems, which EnumSource may replace
 * once. ReadIni and WriteIni exchange values with an IniDocument.
 */
#include "core/config_ini.h"
#include "core/config_manager.h"
#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/log.h"

#include <limits>

namespace qv {

namespace {

// Item names compare without regard to case (device names keep theirs).
int findItem(const std::vector<std::string>& items, std::string_view text)
{
    // The first matching item wins; -1 means no match, also for an empty list.
    const std::string wanted = NormalizeConfigName(text);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (NormalizeConfigName(items[i]) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

bool parseInt32(std::string_view text, bool acceptUnsigned, std::int32_t& value)
{
    std::int64_t wide = 0;
    if (!ParseInt64Text(text, wide) || wide < std::numeric_limits<std::int32_t>::min()
        || wide > (acceptUnsigned ? std::int64_t{std::numeric_limits<std::uint32_t>::max()}
                                  : std::int64_t{std::numeric_limits<std::int32_t>::max()}))
        return false;
    // Casting through uint32 keeps the bits: with acceptUnsigned, 4294967295 is stored as -1 and
    // becomes 4294967295 again when the caller casts to uint32.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
    return true;
}

} // namespace

TConfigParam::TConfigParam(TConfigSection& section, std::string name, TConfigParamType type,
                           const TConfigValue& defaultValue, bool local, bool visible)
    : Name(std::move(name))
    , Owner(section)
    , ParamType(type)
    , DefaultValue(CoerceConfigValue(type, defaultValue))
    , OldValue(DefaultValue)
    , IsLocal(local)
    , Visible(visible)
    , m_value(DefaultValue)
{ }

std::string TConfigParam::Path() const
{
    return Owner.Owner.Name + "." + Owner.Name + "." + Name;
}

bool TConfigParam::AsBool() const
{
    return std::get<bool>(CoerceConfigValue(cpBool, m_value));
}

std::int32_t TConfigParam::AsInt() const
{
    return std::get<std::int32_t>(CoerceConfigValue(cpInt, m_value));
}

std::uint32_t TConfigParam::AsUint() const
{
    return std::get<std::uint32_t>(CoerceConfigValue(cpUint, m_value));
}

double TConfigParam::AsFloat() const
{
    return std::get<double>(CoerceConfigValue(cpFloat, m_value));
}

std::string TConfigParam::AsString() const
{
    return ConfigValueText(m_value);
}

void TConfigParam::FillEnumItems() const
{
    if (!EnumSource)
        return;
    // The source is moved out and cleared before it runs, so it runs at most once and a call from
    // inside it finds none. The list it returns replaces the items given at registration.
    const auto source = std::move(EnumSource);
    EnumSource = nullptr;
    EnumItems = source();
}

bool TConfigParam::enumIndexInRange(std::int64_t index) const
{
    // The list is filled only for an index past the current items. Negative indices fail, and when
    // there are still no items after filling, any non-negative index passes.
    if (index >= static_cast<std::int64_t>(EnumItems.size()))
        FillEnumItems();
    return index >= 0 && (EnumItems.empty() || index < static_cast<std::int64_t>(EnumItems.size()));
}

void TConfigParam::SetValue(const TConfigValue& v)
{
    const TConfigValue value = CoerceConfigValue(ParamType, v);
    // An equal value returns here, before the read-only check, so setting a read-only parameter to
    // its current value does not raise.
    if (value == m_value)
        return;
    if (IsReadOnly || Owner.IsReadOnly)
        throw EConfigError("Can't change parameter, read-only: " + Path() + " (old value: " + ConfigValueText(m_value)
                           + ", new value: " + ConfigValueText(value) + ").");
    if (ParamType == cpEnum && !enumIndexInRange(std::get<std::int32_t>(value)))
        throw EConfigError("Enum index out of range: " + Path() + " (value: " + ConfigValueText(value) + ").");
    IsChanged = true;
    Owner.IsChanged = true;
    OldValue = m_value;
    m_value = value;
    deliverChange();
}

void TConfigParam::deliverChange()
{
    // Three cases hold the event back as EventPending for FireDeferredEvents: there is no handler;
    // a received text is being applied, except for m__ countplayers and stopped, which fire at
    // once; or it is m__ status while StatusChangedEventWhenSerialized is set.
    const TConfigManager& manager = Owner.Owner;
    const bool gameState = Owner.Name == "m__";
    if (!OnChanged) {
        EventPending = true;
    } else if (manager.Deserializing && !(gameState && (Name == "countplayers" || Name == "stopped"))) {
        EventPending = true;
    } else if (manager.StatusChangedEventWhenSerialized && gameState && Name == "status") {
        EventPending = true;
    } else {
        EventPending = false;
        const auto handler = OnChanged; // the handler may replace itself
        // OldValue is copied because the handler may change this parameter again.
        const TConfigValue old = OldValue;
        handler(*this, old);
    }
}

void TConfigParam::resetToDefault()
{
    // Unlike SetValue, no event is fired and the read-only flags are not checked.
    m_value = DefaultValue;
    OldValue = DefaultValue;
    IsChanged = false;
    EventPending = false;
}

void TConfigParam::addEnums(const std::vector<std::string>& enums)
{
    for (const std::string& item : enums)
        addEnum(item);
}

void TConfigParam::addEnum(std::string_view item)
{
    EnumItems.push_back(NormalizeConfigName(item));
}

int TConfigParam::EnumIndex(std::string_view text) const
{
    // Empty text, or a name still unknown after filling from EnumSource, gives the default value
    // as an index: with items {low,high} and default 0, "mid" gives 0.
    if (!text.empty()) {
        int index = findItem(EnumItems, text);
        if (index < 0 && EnumSource) {
            FillEnumItems();
            index = findItem(EnumItems, text);
        }
        if (index >= 0)
            return index;
    }
    return static_cast<int>(ConfigValueAsInteger(DefaultValue));
}

std::uint32_t TConfigParam::TextToBits(std::string_view text) const
{
    if (text.empty())
        return static_cast<std::uint32_t>(ConfigValueAsInteger(DefaultValue));
    // One pair of braces is stripped, and EnumSource is not called. Unknown names and items past
    // index 31 are dropped. With items {a,b,c}, "{a,c}" gives 1|4 = 5.
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, text.size() - 2);
    std::uint32_t bits = 0;
    for (const std::string& piece : Explode(",", text)) {
        const int index = findItem(EnumItems, Trim(piece));
        if (index >= 0 && index < 32)
            bits |= static_cast<std::uint32_t>(Pow2Int(index));
    }
    return bits;
}

std::string TConfigParam::BitsToText() const
{
    const auto bits = static_cast<std::uint32_t>(ConfigValueAsInteger(m_value));
    std::string names;
    // Bits past the items or past bit 31 are dropped; zero gives "{}".
    for (std::size_t i = 0; i < EnumItems.size() && i < 32; ++i) {
        if (bits & (1u << i))
            names += (names.empty() ? "" : ",") + EnumItems[i];
    }
    return "{" + names + "}";
}

void TConfigParam::ReadIni(const IniDocument& ini)
{
    const TConfigValue kept = m_value;
    // The parameter is marked loaded even when the key is missing, so LoadFromIni reads it only
    // once unless asked to reload.
    IsLoaded = true;
    const std::optional<std::string> stored = ini.Read(Owner.Name, Name);
    TConfigValue value = DefaultValue;
    if (stored) {
        std::int32_t number = 0;
        switch (ParamType) {
        case cpBool:
            if (!stored->empty())
                value = stored->front() == '1';
            break;
        case cpInt:
            if (parseInt32(*stored, false, number))
                value = number;
            break;
        case cpUint:
            if (parseInt32(*stored, true, number))
                value = static_cast<std::uint32_t>(number);
            break;
        case cpFloat:
            if (const auto real = TextToFloat(Trim(*stored)))
                value = *real;
            break;
        case cpStr:
            value = *stored;
            break;
        case cpEnum:
            value = static_cast<std::int32_t>(EnumIndex(Trim(*stored)));
            break;
        case cpSet:
            value = TextToBits(Trim(*stored));
            break;
        }
    }
    // The value is assigned directly: there is no read-only check and no deferral, and IsChanged,
    // OldValue and EventPending are untouched. The handler gets the value held before the read.
    m_value = value;
    if (m_value != kept && OnChanged) {
        const auto handler = OnChanged;
        handler(*this, kept);
    }
}

bool TConfigParam::WriteIni(IniDocument& ini) const
{
    // A value that was never read from the file and never changed says nothing
    // about the stored one: leave the stored line alone.
    if (!IsLoaded && !IsChanged)
        return false;
    // A default value is stored as no key at all, so the file holds only differences.
    if (m_value == DefaultValue) {
        ini.Delete(Owner.Name, Name);
        return true;
    }
    std::string text;
    switch (ParamType) {
    case cpBool:
        text = std::get<bool>(m_value) ? "1" : "0";
        break;
    case cpInt:
    case cpUint:
        // Both integer kinds are written signed: uint 4294967295 becomes "-1", which parseInt32
        // with acceptUnsigned reads back to the same bits.
        text = std::to_string(static_cast<std::int32_t>(ConfigValueAsInteger(m_value)));
        break;
    case cpFloat:
        text = FloatToIniText(std::get<double>(m_value));
        break;
    case cpStr:
        text = std::get<std::string>(m_value);
        break;
    case cpEnum: {
        const std::int32_t index = std::get<std::int32_t>(m_value);
        // The source is asked only when the index is past the known items.
        if (index >= 0 && static_cast<std::size_t>(index) >= EnumItems.size())
            FillEnumItems();
        if (index < 0 || static_cast<std::size_t>(index) >= EnumItems.size()) {
            // No item to name: the key goes, so the next start reads the default.
            writeLog("Configuration: " + Path() + " has no item " + std::to_string(index) + "; not stored");
            ini.Delete(Owner.Name, Name);
            return true;
        }
        text = EnumItems[static_cast<std::size_t>(index)];
        break;
    }
    case cpSet:
        text = BitsToText();
        break;
    }
    if (!ini.Write(Owner.Name, Name, text)) {
        writeLog("Configuration: " + Path() + " has a name that an INI file cannot hold; not stored");
        return false;
    }
    return true;
}

} // namespace qv
