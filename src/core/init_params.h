// The host's own settings: section "init" of the application configuration "app".
// The built-in interface "init" registers further keys of the same section
// (username, userpw, remember_password, translit_cyrillic, spec_mode, ...).
#pragma once

#include "core/config_manager.h"
#include "core/glob.h"
#include "core/lang.h"

#include <functional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view InitSectionName = "init";
// "audiodevice_out_volume" before the user chose one.
inline constexpr double DefaultOutputVolume = 0.2;
// The setting that names the pass phrase of the remembered password; its default
// is the phrase existing installations used.
inline constexpr std::string_view PasswordPassPhraseKey = "userpw_phrase";

// The item lists of the three device settings, as the audio output lists them:
// "default" first, then the devices (or the record inputs). A list with a
// lister starts as given and is made by the lister when first needed: listing
// the devices starts the sound system, which a start that keeps the default
// devices and shows no settings does not need.
struct TInitDeviceLists {
    TStringArray OutputDevices{"default"};
    TStringArray InputDevices{"default"};
    TStringArray InputSources{"default"};
    std::function<TStringArray()> ListOutputDevices;
    std::function<TStringArray()> ListInputDevices;
    std::function<TStringArray()> ListInputSources;
};

// The main window's change handlers of the settings that have one.
struct TInitHandlers {
    TConfigParam::TConfigParamChangedEvent Language;
    TConfigParam::TConfigParamChangedEvent SpeechMode;
    TConfigParam::TConfigParamChangedEvent SpeechVolume;
    TConfigParam::TConfigParamChangedEvent SpeechRate;
    TConfigParam::TConfigParamChangedEvent AudioDeviceOut;
    TConfigParam::TConfigParamChangedEvent AudioVolumeOut;
    TConfigParam::TConfigParamChangedEvent AudioDeviceIn;
    TConfigParam::TConfigParamChangedEvent AudioChannelIn;
    TConfigParam::TConfigParamChangedEvent AudioVolumeIn;
    TConfigParam::TConfigParamChangedEvent CountUnreadNotifications;
};

// Sets "." as the C library's decimal separator, then registers every "init"
// parameter with its type, default, items and handler. systemLanguage decides the
// default of "language" (its entry in lang's list, else "en", else 0). Always true.
bool RegisterInitParams(TConfigManager& config, const TLang& lang, std::string_view systemLanguage,
                        const TInitDeviceLists& devices = {}, const TInitHandlers& handlers = {});

// The pass phrase of the remembered password from the "init" section (the default
// phrase before RegisterInitParams has run).
std::string PasswordPassPhrase(TConfigManager& config);

} // namespace qv
