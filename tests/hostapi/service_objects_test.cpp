// The service objects through the script API, checked by what a user gets:
// settings stored and their change events, texts spoken, sounds played.
#include "api_world.h"
#include "core/files.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv::test {
namespace {

// SetUp calls ApiWorld's registerAll before every test, and the scripts below rely on it for the
// global objects they use.
struct ServiceObjects : ::testing::Test, ApiWorld {
    void SetUp() override { registerAll(); }
};

// Traces one parameter. It is registered with default 3, and setting it to 5 calls onChanged with
// the old value 3. An unknown key reads as varNull, and writing it does not create it. After
// SetReadonly the write of 9 is refused, so the value stays 5 and one report starting
// "TConfigManager.VALUE: " is filed. The section name "my__game" comes back as "my_game".
TEST_F(ServiceObjects, SettingsAreRegisteredReadWrittenAndSaved)
{
    ASSERT_EQ(run(R"(
var s: TConfigSection; p: TConfigParam;
procedure Changed(Sender: TObject; OldValue: Variant);
begin
  Print('changed ' + TConfigParam(Sender).Name + ' from ' + VarToStr(OldValue));
end;
begin
  s := Config['my__game'];
  Print(s.Name);
  p := s.RegisterLocalParam('speed', cpInt, 3);
  p.onChanged := @Changed;
  s['speed'] := 5;
  Print(IntToStr(s['speed']));
  if VarType(s['nothing']) = varNull then Print('null');
  s['nothing'] := 1;
  if s.paramExists('speed') and not s.paramExists('nothing') then Print('exists');
  p.SetReadonly;
  p.Value := 9;
  Print(IntToStr(p.Value));
  Config.Save;
end.)"),
              "");
    EXPECT_EQ(printed, (std::vector<std::string>{"my_game", "changed speed from 3", "5", "null", "exists", "5"}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].substr(0, 22), "TConfigManager.VALUE: ");
    // A second manager reads the saved folder. Because the param is first registered with default
    // 3, a value of 5 can only come from the file that Config.Save wrote.
    TConfigManager reread("app");
    reread.SetConfigFolder(config.ConfigFolder());
    reread.Sections("my_game").RegisterLocalParam("speed", cpInt, 3);
    reread.Load();
    EXPECT_EQ(reread.Sections("my_game").FindParam("speed")->AsInt(), 5);
}

// A settings file of junk is read as the defaults and told once per run, not
// at every load; saving keeps its bytes and stores the settings after them.
TEST_F(ServiceObjects, AnUnreadableSettingsFileIsToldOnce)
{
    std::vector<std::string> told;
    // Only the key of each notice is kept; the argument is ignored here.
    configApi->setFileFailureNotice([&told](std::string_view key, const std::string&) { told.emplace_back(key); });
    // The explicit length 16 keeps the embedded zero bytes, which the plain char pointer
    // constructor would stop at.
    const std::string junk("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    std::filesystem::create_directories(config.ConfigFolder());
    test::writeFile(config.IniFilePath(), junk);
    const char* source = R"(
begin
  Config['init'].RegisterLocalParam('speed', cpInt, 3);
  Config.Load;
  Print(IntToStr(Config['init']['speed']));
  Config.Load;
end.)";
    // Two runs of two loads each make four loads in all, yet only one notice is given. The param
    // still reads its default 3, and no error report is filed.
    ASSERT_EQ(run(source), "");
    ASSERT_EQ(run(source), "");
    EXPECT_EQ(printed, (std::vector<std::string>{"3", "3"}));
    EXPECT_EQ(told, std::vector<std::string>{"_app_error_settings_not_read"});
    EXPECT_TRUE(reports.empty());
    // Saving over the unreadable file adds no notice, and the file still begins with its original
    // bytes.
    ASSERT_EQ(run("begin Config['init']['speed'] := 5; Config.Save; end."), "");
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(test::readFile(config.IniFilePath()).starts_with("\x89PNG\r\n"));
}

// What the start found wrong with the data folder is told with the first
// load of the settings, once.
TEST_F(ServiceObjects, TheDataFolderNoticeGoesWithTheFirstLoadOnly)
{
    std::vector<std::string> told;
    configApi->setFileFailureNotice([&told](std::string_view key, const std::string& argument) {
        told.push_back(std::string(key) + " " + argument);
    });
    // The notice is set as the start would leave it. Only the first of the three loads below,
    // spread over two runs, passes it on, and Key is empty afterwards.
    DataFolderNotice = {"_app_error_data_folder_open", "/home/anna/.local/share/Nuvik.Vuvav"};
    ASSERT_EQ(run("begin Config.Load; Config.Load; end."), "");
    ASSERT_EQ(run("begin Config.Load; end."), "");
    EXPECT_EQ(told, std::vector<std::string>{"_app_error_data_folder_open /home/anna/.local/share/Nuvik.Vuvav"});
    EXPECT_TRUE(DataFolderNotice.Key.empty());
}

// The handler fires once during the run. After script.clear() the change to 2 must not reach it,
// and after configApi.reset() neither must the change to 3, so printed keeps its single entry.
TEST_F(ServiceObjects, AChangeHandlerOfAClearedProgramIsNeverCalled)
{
    ASSERT_EQ(run(R"(
procedure Changed(Sender: TObject; OldValue: Variant); begin Print('changed'); end;
begin
  Config['s'].RegisterLocalParam('v', cpInt, 0).onChanged := @Changed;
  Config['s']['v'] := 1;
end.)"),
              "");
    EXPECT_EQ(printed, std::vector<std::string>{"changed"});
    script.clear();
    config.Sections("s").SetParam("v", 2);
    configApi.reset();
    config.Sections("s").SetParam("v", 3);
    EXPECT_EQ(printed, std::vector<std::string>{"changed"});
}

TEST_F(ServiceObjects, SpeechAndLanguage)
{
    ASSERT_EQ(run(R"(
begin
  Speech.Text(Lang.get('_app_hi'));
  Speech.INum(42);
  Speech.FNum(1.5, 1);
  Print(Lang.get('_app_n', g_male, 0));
  Print(Lang.ID);
end.)"),
              "");
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Hello", "42", "1.5"}));
    EXPECT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1], "en");
}

// Init with language 99 fails with one report under "TLang.INIT:", yet textRefreshes still counts
// one refresh.
TEST_F(ServiceObjects, ALanguageThatFailsToLoadStillRefreshesTheTexts)
{
    ASSERT_EQ(run("begin Lang.Init(99); end."), "");
    EXPECT_EQ(textRefreshes, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].substr(0, 11), "TLang.INIT:");
}

// Audio[SND_CLICK] and Audio.Sounds['click.ogg'] both act on the sound that GetSound("click.ogg")
// returns: it plays at volume 0.5, with no report.
TEST_F(ServiceObjects, SoundsPlayFromTheInterfacesManager)
{
    ASSERT_EQ(run(R"(
var s: TSound;
begin
  s := Audio[SND_CLICK];
  s.Play;
  Audio.Sounds['click.ogg'].Volume := 0.5;
end.)"),
              "");
    const auto click = sounds->GetSound("click.ogg");
    EXPECT_TRUE(click->IsPlaying());
    EXPECT_FLOAT_EQ(click->Volume(), 0.5f);
    EXPECT_TRUE(reports.empty());
    // Cleared: the script's handle reads as freed.
    sounds->Clear();
    // After the clear, a script touching the manager's sounds must still end with an empty result.
    ASSERT_EQ(run("begin Audio['other.ogg'].Stop; end."), "");
}

// The nickname set on the C++ side is read by the script. The gender, role and chat flag the
// script writes show on the user record, and none of them files a report.
TEST_F(ServiceObjects, TheUserRecord)
{
    user.NickName = "anna";
    ASSERT_EQ(run(R"(
begin
  Print(Me.NickName);
  Me.Gender := g_female;
  Me.Role := 3;
  Me.ChatEnabled := True;
end.)"),
              "");
    EXPECT_EQ(printed, std::vector<std::string>{"anna"});
    EXPECT_EQ(user.Gender, g_female);
    EXPECT_TRUE(user.ChatEnabled());
    EXPECT_EQ(user.Role, 3);
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace qv::test
