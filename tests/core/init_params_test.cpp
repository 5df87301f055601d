/*
 * Checks how the start-up settings are registered into a config manager's "init" section: each
 * parameter's name, type, default, visibility and enum items. It also checks how the language
 * default follows the system language, when the sound-device list is fetched, and how stored
 * values and change handlers behave on load. Further tests cover number text under a comma locale,
 * the password pass phrase setting, transliteration of Cyrillic names, and the texts for presence,
 * role and subscription codes. The fixture prepares two language files and a config folder in
 * scratch directories for each test.
 */
#include "core/config_ini.h"
#include "core/funcs_lang.h"
#include "core/init_params.h"
#include "core/packing.h"

#include "comma_locale.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace qv {
namespace {

using test::TempDir;

class InitParamsTest : public ::testing::Test {
protected:
    // The two files give the language scan German and Russian entries next to the built-in
    // English.
    InitParamsTest()
    {
        LangUnitInit();
        test::writeFile(m_langs / "de.lng", "[Deutsch]\r\n");
        test::writeFile(m_langs / "ru.lng", "[Русский]\r\n");
        m_config.SetConfigFolder(m_data / "config");
    }
    TConfigSection& init() { return m_config.Sections("init"); }

    TempDir m_langs;
    TempDir m_data;
    TConfigManager m_config{"app"};
};

TEST_F(InitParamsTest, EveryParameterWithTypeDefaultAndItems)
{
    const TLang lang("en", m_langs.path());
    TInitDeviceLists devices;
    devices.OutputDevices = {"default", "nosound", "USB Headset"};
    // Only output devices are given; the input list ends up as the single "default" item checked
    // below.
    EXPECT_TRUE(RegisterInitParams(m_config, lang, "en", devices));
    const struct {
        const char* name;
        TConfigParamType type;
        TConfigValue value;
        bool visible;
    } expected[] = {
        {"init", cpInt, std::int32_t{0}, false},
        {"language", cpEnum, std::int32_t{0}, true},
        {"tgame_hidden", cpBool, false, true},
        {"speech_mode", cpEnum, std::int32_t{1}, true},
        {"specmode_vibrate", cpBool, true, true},
        {"specmode_help", cpBool, true, true},
        {"specmode_speech", cpEnum, std::int32_t{1}, true},
        {"specmode_click", cpEnum, std::int32_t{0}, true},
        {"speech_volume", cpFloat, 0.2, false},
        {"speech_rate", cpFloat, 1.0, false},
        {"audiodevice_out", cpEnum, std::int32_t{0}, true},
        {"audiodevice_out_volume", cpFloat, 0.2, false},
        {"audiodevice_in", cpEnum, std::int32_t{0}, true},
        {"audiochannel_in", cpEnum, std::int32_t{0}, true},
        {"audiodevice_in_volume", cpFloat, 1.0, false},
        {"count_unread_notifications", cpUint, std::uint32_t{0}, false},
        {"invisible", cpBool, false, false},
        {"deletefile", cpStr, std::string(), false},
        {"userpw_phrase", cpStr, std::string(DefaultPasswordPassPhrase), false},
    };
    // Parameters are compared by position, so the registration order is part of what is tested;
    // every parameter must also be local.
    ASSERT_EQ(init().Count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < init().Count(); ++i) {
        const TConfigParam& param = init().Param(i);
        EXPECT_EQ(param.Name, expected[i].name);
        EXPECT_EQ(param.ParamType, expected[i].type) << param.Name;
        EXPECT_EQ(param.DefaultValue, expected[i].value) << param.Name;
        EXPECT_EQ(param.Visible, expected[i].visible) << param.Name;
        EXPECT_TRUE(param.IsLocal) << param.Name;
    }
    EXPECT_EQ(init().GetEnums("language"), (TStringArray{"english", "deutsch", "Русский"})); // ASCII letters only
    EXPECT_EQ(init().GetEnums("speech_mode"), (TStringArray{"disabled", "jawsnvda", "others", "sapi5", "auto"}));
    EXPECT_EQ(init().GetEnums("specmode_click"), (TStringArray{"specmode_click_one", "specmode_click_without"}));
    EXPECT_EQ(init().GetEnums("audiodevice_out"), devices.OutputDevices); // device names keep their case
    EXPECT_EQ(init().GetEnums("audiodevice_in"), TStringArray{"default"});
}

TEST_F(InitParamsTest, LanguageDefaultFollowsTheSystemLanguage)
{
    // Whatever the system language, TLang puts its entry first, so the default index is 0. For
    // "fr", which has no file, the index is also 0.
    const std::pair<std::string, int> cases[] = {{"de", 0}, {"ru", 0}, {"fr", 0}, {"en", 0}};
    for (const auto& [system, index] : cases) {
        TConfigManager config("app");
        const TLang lang(system, m_langs.path()); // the system language's entry moves to the front
        RegisterInitParams(config, lang, system);
        EXPECT_EQ(config.Sections("init").FindParam("language")->DefaultValue, TConfigValue(std::int32_t{index}))
            << system;
    }
    // With English first, the order is en, de, ru, so a Russian system gives 2. Registering again
    // into the same config after the list shrinks to German alone leaves that default at 2. A
    // fresh config gives 0 when neither the system language nor English is listed.
    TLang english("en", m_langs.path());
    TConfigManager config("app");
    RegisterInitParams(config, english, "ru");
    EXPECT_EQ(config.Sections("init").FindParam("language")->DefaultValue, TConfigValue(std::int32_t{2}));
    english.Languages = {{"de", "Deutsch"}}; // neither the system language nor "en"
    RegisterInitParams(config, english, "fr");
    EXPECT_EQ(config.Sections("init").FindParam("language")->DefaultValue, TConfigValue(std::int32_t{2}));
    TConfigManager fresh("app");
    RegisterInitParams(fresh, english, "fr");
    EXPECT_EQ(fresh.Sections("init").FindParam("language")->DefaultValue, TConfigValue(std::int32_t{0}));
}

TEST_F(InitParamsTest, HandlersAndStoredDeviceThatIsGone)
{
    std::filesystem::create_directories(m_data / "config");
    // The stored file names a device the items lack, together with a volume; the device falls back
    // to index 0 while the volume loads as 0.5.
    test::writeFile(m_data / "config/app.ini", "[init]\r\naudiodevice_out=Old Card\r\nspeech_volume=0.5\r\n");
    const TLang lang("en", m_langs.path());
    std::vector<std::string> fired;
    TInitHandlers handlers;
    handlers.SpeechVolume = [&](TConfigParam& p, const TConfigValue&) { fired.push_back(p.Name); };
    handlers.AudioDeviceOut = [&](TConfigParam& p, const TConfigValue&) { fired.push_back(p.Name); };
    RegisterInitParams(m_config, lang, "en", {}, handlers);
    m_config.Load();
    EXPECT_EQ(init().GetParam("audiodevice_out"), TConfigValue(std::int32_t{0}));
    EXPECT_EQ(init().GetParam("speech_volume"), TConfigValue(0.5));
    // Only the volume handler fires on load; the device's fallback to 0 does not call its handler.
    EXPECT_EQ(fired, TStringArray{"speech_volume"});
}

// Listing the sound devices starts the sound system: the list is made only
// when the items given do not name the stored device, or someone shows it.
TEST_F(InitParamsTest, DeviceListIsMadeOnlyWhenNeeded)
{
    const struct {
        const char* stored;
        bool listed;
        std::int32_t value;
    } cases[] = {
        {"", false, 0},
        {"audiodevice_out=default\r\n", false, 0},
        {"audiodevice_out=USB Headset\r\n", true, 2},
        {"audiodevice_out=Old Card\r\n", true, 0},
    };
    const TLang lang("en", m_langs.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::filesystem::create_directories(m_data / "config");
        test::writeFile(m_data / "config/app.ini", std::string("[init]\r\n") + c.stored);
        TConfigManager config("app");
        config.SetConfigFolder(m_data / "config");
        int listed = 0;
        TInitDeviceLists devices;
        devices.ListOutputDevices = [&] {
            ++listed;
            return TStringArray{"default", "nosound", "USB Headset"};
        };
        RegisterInitParams(config, lang, "en", devices);
        config.Load();
        EXPECT_EQ(listed, c.listed ? 1 : 0);
        EXPECT_EQ(config.Sections("init").GetParam("audiodevice_out"), TConfigValue(c.value));
        // The settings show the whole list, made once.
        EXPECT_EQ(config.Sections("init").GetEnums("audiodevice_out").size(), 3u);
        config.Sections("init").SetParam("audiodevice_out", std::int32_t{1});
        // Asking for the enums makes the list in the first two cases. Neither that nor a later
        // SetParam lists again, so the count is 1 in every case.
        EXPECT_EQ(listed, 1);
    }
}

TEST_F(InitParamsTest, NumbersUseAFullStopUnderACommaLocale)
{
    test::CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no German locale available";
    const TLang lang("en", m_langs.path());
    RegisterInitParams(m_config, lang, "en");
    char text[16];
    // snprintf is expected to keep a full stop while the comma locale is active.
    std::snprintf(text, sizeof text, "%.1f", 0.2);
    EXPECT_STREQ(text, "0.2");
    init().SetParam("speech_volume", 0.25);
    m_config.Save();
    // The saved file holds only the changed setting, with its number written using a full stop.
    EXPECT_EQ(test::readFile(m_data / "config/app.ini"), "[init]\r\nspeech_volume=0.25\r\n");
    EXPECT_EQ(ConfigValueText(0.2), "0.2");
}

TEST_F(InitParamsTest, PassPhraseIsASettingWithTheOldDefault)
{
    // The default pass phrase is returned even before the settings are registered.
    EXPECT_EQ(PasswordPassPhrase(m_config), DefaultPasswordPassPhrase);
    const TLang lang("en", m_langs.path());
    RegisterInitParams(m_config, lang, "en");
    const std::string stored = EncryptPassword("secret", PasswordPassPhrase(m_config));
    // The encrypted form under the default phrase is pinned to an exact packed text.
    EXPECT_EQ(stored, PackText("eXzWfy3m"));
    init().SetParam(PasswordPassPhraseKey, std::string("site phrase"));
    // After the setting changes, encryption uses the new phrase, and decrypting with that phrase
    // gives the password back.
    EXPECT_EQ(DecryptPassword(EncryptPassword("secret", PasswordPassPhrase(m_config)), "site phrase"), "secret");
}

TEST_F(InitParamsTest, TransliterationFollowsSettingAndLanguageCode)
{
    TLang lang("en", m_langs.path());
    // TranslitRus2Lat reads the translit_cyrillic setting, so it throws until that setting is
    // registered.
    EXPECT_THROW(TranslitRus2Lat("Пётр", m_config, lang), EConfigError); // not registered yet
    init().RegisterLocalParam("translit_cyrillic", cpBool, true);
    EXPECT_EQ(TranslitRus2Lat("Пётр", m_config, lang), "Pyotr");
    // With only the second text given, the result is its transliteration; with none given, it is
    // the fourth argument.
    EXPECT_EQ(ComposeUserName("", "Пётр", "", "nobody", m_config, lang), "Pyotr");
    EXPECT_EQ(ComposeUserName("", "", "", "nobody", m_config, lang), "nobody");
    // Russian is recognised by its code wherever it stands in the list.
    lang.Init(lang.IndexOfCode("ru"));
    // With Russian active, no transliteration is done even though the setting is on.
    EXPECT_EQ(TranslitRus2Lat("Пётр", m_config, lang), "Пётр");
    lang.Init(lang.IndexOfCode("de"));
    init().SetParam("translit_cyrillic", false);
    // With German active and the setting off, names also stay in Cyrillic.
    EXPECT_EQ(TranslitRus2Lat("Пётр", m_config, lang), "Пётр");
}

TEST_F(InitParamsTest, CodeTexts)
{
    TLang lang("en", m_langs.path());
    lang.Init(0);
    const std::pair<int, std::string> presence[] = {{1, "Away"},    {2, "Online"},         {3, "Waiting for a game"},
                                                    {4, "Playing"}, {5, "On the website"}, {0, "Offline"},
                                                    {9, "Offline"}};
    // Presence codes 1 to 5 have their own texts; 0 and unknown codes read as Offline, just as
    // role 0 reads as User below.
    for (const auto& [code, text] : presence)
        EXPECT_EQ(PresenceToText(code, lang), text) << code;
    const std::pair<int, std::string> roles[] = {
        {1, "User"}, {2, "Moderator"}, {3, "Administrator"}, {4, "Manager"}, {0, "User"}};
    for (const auto& [role, text] : roles)
        EXPECT_EQ(RoleToText(role, lang), text) << role;
    EXPECT_EQ(SubscriptionToText(1, lang), lang.get("_app_subscribe_to"));
    EXPECT_EQ(SubscriptionToText(2, lang), lang.get("_app_subscribe_from"));
    EXPECT_EQ(SubscriptionToText(4, lang), lang.get("_app_subscribe_remove"));
    EXPECT_EQ(SubscriptionToText(3, lang), lang.get("_app_subscribe_noauthd"));
    // The text for code 3 must differ from the mixed-case spelling of its key.
    EXPECT_NE(SubscriptionToText(3, lang), "_app_subscribe_noAuthd");
}

} // namespace
} // namespace qv
