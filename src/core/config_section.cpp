/*
 * Keeps a section's parameters in registration order and finds them by normalized name. Each
 * parameter is owned through unique_ptr, so a reference returned by registration stays valid as
 * more are added. GetParam, SetParam and GetEnums raise EConfigError for an unregistered name.
 * LoadFromIni and SaveToIni pass only local parameters, or all of them in section "i__", to the
 * INI document.
 */
#include "core/config_ini.h"
#include "core/config_manager.h"
#include "core/log.h"

namespace qv {

TConfigSection::TConfigSection(TConfigManager& owner, std::string name)
    : Name(std::move(name))
    , Owner(owner)
{ }

TConfigSection::~TConfigSection() = default;

TConfigParam& TConfigSection::registerParam(std::string_view aName, TConfigParamType aType, const TConfigValue& aDefVal,
                                            bool aSettings, bool local)
{
    const std::string name = NormalizeConfigName(aName);
    // Registering a name again returns the existing parameter with its type, default and flags
    // unchanged. A remote one is reset to its default without an event; a local one keeps its
    // loaded value.
    if (TConfigParam* existing = FindParam(name)) {
        if (!local)
            existing->resetToDefault();
        existing->EnumItems.clear(); // the caller adds the items again
        existing->EnumSource = nullptr;
        return *existing;
    }
    m_params.push_back(std::make_unique<TConfigParam>(*this, name, aType, aDefVal, local, aSettings));
    return *m_params.back();
}

TConfigParam& TConfigSection::RegisterLocalParam(std::string_view aName, TConfigParamType aType,
                                                 const TConfigValue& aDefVal, bool aSettings)
{
    return registerParam(aName, aType, aDefVal, aSettings, true);
}

TConfigParam& TConfigSection::RegisterRemoteParam(std::string_view aName, TConfigParamType aType,
                                                  const TConfigValue& aDefVal, bool aSettings)
{
    return registerParam(aName, aType, aDefVal, aSettings, false);
}

TConfigParam* TConfigSection::FindParam(std::string_view name) const
{
    const std::string wanted = NormalizeConfigName(name);
    for (const auto& param : m_params) {
        if (param->Name == wanted)
            return param.get();
    }
    return nullptr;
}

bool TConfigSection::paramExists(std::string_view aName) const
{
    return FindParam(aName) != nullptr;
}

std::string TConfigSection::unregisteredMessage(std::string_view name, Access access) const
{
    // Built with TextForm: an error text must not mark changed parameters as sent.
    // The two texts differ: only the one for a read quotes the section text.
    const std::string head = NormalizeConfigName(name) + ": parameter don't registered! ";
    if (access == Access::Read)
        return head + "Data=\"" + TextForm(false) + "\"";
    return head + "data=" + TextForm(false);
}

const TConfigValue& TConfigSection::GetParam(std::string_view name) const
{
    if (const TConfigParam* param = FindParam(name))
        return param->Value();
    const std::string message = unregisteredMessage(name, Access::Read);
    // Only a failed read is logged; SetParam and GetEnums raise without logging.
    writeLog(message);
    throw EConfigError(message);
}

void TConfigSection::SetParam(std::string_view name, const TConfigValue& value)
{
    TConfigParam* param = FindParam(name);
    if (!param)
        throw EConfigError(unregisteredMessage(name, Access::Write));
    param->SetValue(value);
}

std::vector<std::string>& TConfigSection::GetEnums(std::string_view name)
{
    TConfigParam* param = FindParam(name);
    if (!param)
        throw EConfigError(NormalizeConfigName(name) + ": parameter don't registered!");
    // The list is filled from EnumSource first, so the caller gets the full list and may edit it.
    param->FillEnumItems();
    return param->EnumItems;
}

void TConfigSection::ResetToDefaults()
{
    // The value is set directly: no event is fired, read-only is ignored, and IsChanged and
    // OldValue are kept.
    for (const auto& param : m_params)
        param->m_value = param->DefaultValue;
}

void TConfigSection::ClearOnChanged()
{
    // Pending events stay pending; FireDeferredEvents passes over parameters without a handler.
    for (const auto& param : m_params)
        param->OnChanged = nullptr;
}

void TConfigSection::LoadFromIni(const IniDocument& ini, bool reloadChangedParameters)
{
    // By index: a change handler may register further parameters.
    for (std::size_t i = 0; i < m_params.size(); ++i) {
        TConfigParam& param = *m_params[i];
        if (!param.IsLocal && Name != "i__")
            continue;
        // After the first load, a parameter is read again only when reloadChangedParameters is set
        // and it is marked changed, so the stored value replaces the changed one.
        if (!param.IsLoaded || (reloadChangedParameters && param.IsChanged))
            param.ReadIni(ini);
    }
}

void TConfigSection::SaveToIni(IniDocument& ini) const
{
    for (const auto& param : m_params) {
        // WriteIni's result is not used, whether it wrote, deleted or left the key alone.
        if (param->IsLocal || Name == "i__")
            param->WriteIni(ini);
    }
}

} // namespace qv
