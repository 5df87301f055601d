/*
 * Checks that TMainForm::BringToFront shows a hidden form and restores a minimised one, using a
 * host whose every call does nothing or returns an empty value.
 */
#include "app/lmain.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// The window alone, on a host that provides nothing.
class NullLang : public LangSource {
public:
    // Each lookup returns its key, so the form gets a text for any key.
    std::string get(std::string_view key) const override { return std::string(key); }
    std::string getNumDecl(std::string_view key, int, std::int64_t) const override { return std::string(key); }
    std::string code() const override { return "en"; }
};

// SoundPlayer and SpeechOutput are private bases. sounds() and speech() hand out the host itself,
// so every sound and speech call is dropped.
class NullHost : public MainFormHost, SoundPlayer, SpeechOutput {
public:
    void create(std::string_view) override {}
    void destroy(std::string_view) override {}
    const LangSource& lang() override { return m_lang; }
    SoundPlayer& sounds() override { return *this; }
    SpeechOutput& speech() override { return *this; }
    bool requestConnected() override { return false; }
    ReadyState readyState() override { return ReadyState::Offline; }
    void requestDisconnect() override {}
    TitleFacts titleFacts() override { return {}; }
    StatusUser statusUser() override { return {}; }
    void showLoginForm(bool) override {}
    std::string deleteFileSetting() override { return {}; }
    void clearDeleteFileSetting() override {}
    std::string tempFolder() override { return {}; }
    InstallerStart startInstaller(const std::string&, bool) override { return {}; }
    void installerStarted(const std::string&) override {}
    void play(std::string_view) override {}
    void speak(std::string_view, bool) override {}

private:
    NullLang m_lang;
};

} // namespace

TEST(MainForm, BringToFrontShowsAHiddenWindow)
{
    NullHost host;
    // The host is declared first, so it is destroyed after the form.
    TMainForm form(host);
    ASSERT_FALSE(form.isVisible());
    form.BringToFront();
    EXPECT_TRUE(form.isVisible());
}

TEST(MainForm, BringToFrontRestoresAMinimisedWindow)
{
    NullHost host;
    TMainForm form(host);
    form.show();
    // The form is shown first, so minimising acts on a visible window. The ASSERT below stops the
    // test if the state did not take.
    form.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(form.isMinimized());
    form.BringToFront();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
}
