/*
 * Registers the local parameters of a configuration's init section and reads one of them, the
 * password pass phrase, back. Each parameter gets a type, a default, a visibility flag and an
 * optional change handler from TInitHandlers. RegisterInitParams first fixes the C library's
 * numeric locale, then registers in a fixed order through three helpers: plain values, enums with
 * item lists, and device enums that also keep a lister. PasswordPassPhrase falls back to the
 * built-in phrase when the section or parameter is missing.
 */
#include "core/init_params.h"

#include "core/packing.h"

#include <clocale>

namespace qv {

namespace {

// Picks the system language's index among lang's codes, else English's, else 0, so the enum
// default is never negative.
int languageDefault(const TLang& lang, std::string_view systemLanguage)
{
    int index = lang.IndexOfCode(systemLanguage);
    if (index < 0)
        index = lang.IndexOfCode("en");
    return index < 0 ? 0 : index;
}

// Enums registered here are always visible. With no handler given, an empty one is stored.
void registerEnum(TConfigSection& section, std::string_view name, int defaultIndex, const TStringArray& items,
                  const TConfigParam::TConfigParamChangedEvent& handler = {})
{
    TConfigParam& param = section.RegisterLocalParam(name, cpEnum, defaultIndex, true);
    param.addEnums(items);
    param.OnChanged = handler;
}

// Device names keep their case: they go into the item list as the audio output gives them.
void registerDevices(TConfigSection& section, std::string_view name, const TStringArray& devices,
                     const std::function<TStringArray()>& lister, const TConfigParam::TConfigParamChangedEvent& handler)
{
    // Default index 0 is the first device in the given list. The lister is stored beside that list
    // on the parameter.
    TConfigParam& param = section.RegisterLocalParam(name, cpEnum, 0, true);
    param.EnumItems = devices;
    param.EnumSource = lister;
    param.OnChanged = handler;
}

void registerValue(TConfigSection& section, std::string_view name, TConfigParamType type, const TConfigValue& value,
                   bool visible, const TConfigParam::TConfigParamChangedEvent& handler = {})
{
    section.RegisterLocalParam(name, type, value, visible).OnChanged = handler;
}

} // namespace

bool RegisterInitParams(TConfigManager& config, const TLang& lang, std::string_view systemLanguage,
                        const TInitDeviceLists& devices, const TInitHandlers& handlers)
{
    // Our own number texts never depend on the locale; this keeps the C library's
    // (and so any library's) in step with them.
    std::setlocale(LC_NUMERIC, "C");

    TConfigSection& init = config.Sections(InitSectionName);
    registerValue(init, "init", cpInt, 0, false);
    registerEnum(init, "language", languageDefault(lang, systemLanguage), lang.LanguageNames(), handlers.Language);
    registerValue(init, "tgame_hidden", cpBool, false, true);
    // Default index 1 is "jawsnvda", the second item.
    registerEnum(init, "speech_mode", 1, {"disabled", "jawsnvda", "others", "sapi5", "auto"}, handlers.SpeechMode);
    registerValue(init, "specmode_vibrate", cpBool, true, true);
    registerValue(init, "specmode_help", cpBool, true, true);
    registerEnum(init, "specmode_speech", 1, {"default", "jawsnvda", "others", "sapi5", "auto"});
    registerEnum(init, "specmode_click", 0, {"specmode_click_one", "specmode_click_without"});
    registerValue(init, "speech_volume", cpFloat, 0.2, false, handlers.SpeechVolume);
    registerValue(init, "speech_rate", cpFloat, 1.0, false, handlers.SpeechRate);
    registerDevices(init, "audiodevice_out", devices.OutputDevices, devices.ListOutputDevices, handlers.AudioDeviceOut);
    registerValue(init, "audiodevice_out_volume", cpFloat, DefaultOutputVolume, false, handlers.AudioVolumeOut);
    registerDevices(init, "audiodevice_in", devices.InputDevices, devices.ListInputDevices, handlers.AudioDeviceIn);
    registerDevices(init, "audiochannel_in", devices.InputSources, devices.ListInputSources, handlers.AudioChannelIn);
    registerValue(init, "audiodevice_in_volume", cpFloat, 1.0, false, handlers.AudioVolumeIn);
    registerValue(init, "count_unread_notifications", cpUint, 0u, false, handlers.CountUnreadNotifications);
    registerValue(init, "invisible", cpBool, false, false);
    registerValue(init, "deletefile", cpStr, std::string(), false);
    registerValue(init, PasswordPassPhraseKey, cpStr, std::string(DefaultPasswordPassPhrase), false);
    // No step reports failure, so the result is always true.
    return true;
}

std::string PasswordPassPhrase(TConfigManager& config)
{
    const TConfigSection* init = config.FindSection(InitSectionName);
    const TConfigParam* phrase = init ? init->FindParam(PasswordPassPhraseKey) : nullptr;
    // Falls back to the built-in phrase when the section or the parameter is absent.
    return phrase ? phrase->AsString() : std::string(DefaultPasswordPassPhrase);
}

} // namespace qv
