// The program's own interfaces (sign-in, settings, register, reminding,
// updater, activation): each builds against the whole host API, and the forms
// do what a user expects when driven through their widgets.
#include "core/init_params.h"
#include "core/packing.h"
#include "core/resources.h"
#include "fake_script_services.h"
#include "fakes/interface_world.h"
#include "scripthost/interfaces/main_interf.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv {
namespace {

using S = InterfaceState;

std::string builtInSource(const std::string& name)
{
    const char* root = std::getenv("QV_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/resources/scripts/" + name + ".pas");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BuiltInInterfaces, EachBuildsAgainstTheWholeHostApi)
{
    for (const char* name : {"init", "register", "reminding", "updater", "activate"}) {
        SCOPED_TRACE(name);
        const std::string source = builtInSource(name);
        ASSERT_FALSE(source.empty());
        EXPECT_FALSE(test::compiledBuiltIn(source).empty());
    }
}

// The forms driven as a user would, on the real script engine and objects.
struct BuiltInForms : test::PumpedWorld {
    test::FakeServices services;

    void SetUp() override
    {
        host.factory.realEngine = true;
        host.session.online = false;
        context.services = &services;
        context.session = &services;
        PumpedWorld::SetUp();
        RegisterInitParams(services.config, services.lang, "en");
        for (const char* name : {"init", "register", "reminding", "updater", "activate"})
            AddResource("QVS", name, test::compiledBuiltIn(builtInSource(name)));
    }

    // Starts a built-in interface in the main interface and runs it until it is shown.
    void start(const std::string& name, std::vector<std::string> params = {})
    {
        main->Start(name, std::move(params));
        runUntilShown();
    }
    void runUntilShown()
    {
        for (int n = 0; n < 20 && !(main->state() == S::Running && main->initialized()); ++n)
            pumpUntil(*main, S::Running);
        request->ProcessQueues();
        ASSERT_TRUE(main->initialized()) << firstError();
        ASSERT_EQ(firstError(), "");
    }
    std::string firstError() const
    {
        for (const auto& m : host.windows.messages)
            if (m.type == TMessageType::mtError)
                return m.text;
        return {};
    }
    // The interface's widget of that component name, as the user meets it.
    template <typename W>
    W* widget(const char* name) const
    {
        for (W* w : panel.findChildren<W*>())
            if (w->objectName() == QString::fromUtf8(name))
                return w;
        return nullptr;
    }
    QLineEdit* edit(const char* name) const { return widget<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return widget<QPushButton>(name); }
    std::vector<std::string> items(const char* name) const
    {
        std::vector<std::string> texts;
        if (auto* combo = widget<QComboBox>(name))
            for (int i = 0; i < combo->count(); ++i)
                texts.push_back(combo->itemText(i).toStdString());
        return texts;
    }
    TConfigSection& init() { return services.config.Sections("init"); }
    void remember(const std::string& name, const std::string& password)
    {
        init().FindParam("init")->SetValue(TConfigValue(std::int32_t{2}));
        init().RegisterLocalParam("username", cpStr, TConfigValue(std::string()));
        init().RegisterLocalParam("userpw", cpStr, TConfigValue(std::string()));
        init().FindParam("username")->SetValue(TConfigValue(name));
        init().FindParam("userpw")->SetValue(
            TConfigValue(EncryptPassword(password, PasswordPassPhrase(services.config))));
    }
};

TEST_F(BuiltInForms, FirstStartShowsTheSettingsThenTheSignInFormWhichSignsInWithWhatWasTyped)
{
    start("init");
    // The settings form: languages, speech modes in words, the output devices.
    EXPECT_EQ(items("_combobox_languages").size(), 1u);
    // A language without texts for the modes shows their own names.
    EXPECT_EQ(items("_combobox_speech_modes"),
              (std::vector<std::string>{"disabled", "jawsnvda", "others", "sapi5", "auto"}));
    ASSERT_NE(button("_app_test1"), nullptr);
    EXPECT_EQ(button("_app_test1")->text().toStdString(), services.lang.get("_app_test"));
    // The volume slider is named by its label.
    auto* volume = widget<QSlider>("_seeckbar_audio_volume");
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(widget<QLabel>("_app_audiodevice_out_volume"), nullptr);
    const QString volumeName = QAccessible::queryAccessibleInterface(volume)->text(QAccessible::Name);
    EXPECT_FALSE(volumeName.isEmpty());
    EXPECT_EQ(volumeName, widget<QLabel>("_app_audiodevice_out_volume")->text());
    EXPECT_EQ(edit("username"), nullptr);

    // Continue without "don't show again": the sign-in form follows.
    button("_app_continue")->click();
    runUntilShown();
    ASSERT_NE(edit("username"), nullptr);
    ASSERT_NE(edit("password"), nullptr);
    EXPECT_EQ(edit("password")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit("password")->text(), "");
    // Confirmed for this start only: the settings form shows again next time.
    EXPECT_EQ(init().FindParam("init")->AsInt(), 0);

    edit("username")->setText("anna");
    edit("password")->setText("pw");
    button("_app_authorize")->click();
    EXPECT_EQ(services.logins, std::vector<std::string>{"anna:pw"});
    EXPECT_EQ(init().FindParam("username")->AsString(), "anna");
    EXPECT_EQ(DecryptPassword(init().FindParam("userpw")->AsString(), PasswordPassPhrase(services.config)), "pw");
}

TEST_F(BuiltInForms, ARememberedPasswordSignsInByItselfAndAFailureForgetsItAtOnce)
{
    remember("anna", "pw");
    start("init");
    EXPECT_EQ(services.logins, std::vector<std::string>{"anna:pw"});
    EXPECT_EQ(init().FindParam("init")->AsInt(), 2);

    main->GetRequestResult(TReqStatus::rsFail, "mwnd/qv/get", "");
    ASSERT_NE(edit("password"), nullptr);
    EXPECT_EQ(edit("password")->text(), "");
    services.config.Load();
    EXPECT_EQ(init().FindParam("userpw")->AsString(), "");
}

// After a sign-out the form holds the remembered password, hidden, and Enter
// signs in with it and keeps it remembered.
TEST_F(BuiltInForms, AStartAfterSignOutNeverSignsInByItselfAndEnterSignsInWithTheRememberedPassword)
{
    remember("anna", "pw");
    start("init", {"0"});
    EXPECT_TRUE(services.logins.empty());
    ASSERT_NE(edit("username"), nullptr);
    EXPECT_EQ(edit("username")->text(), "anna");
    ASSERT_NE(edit("password"), nullptr);
    EXPECT_EQ(edit("password")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit("password")->text(), "pw");
    ASSERT_NE(button("_app_authorize"), nullptr);
    EXPECT_TRUE(button("_app_authorize")->isDefault());

    button("_app_authorize")->click();
    EXPECT_EQ(services.logins, std::vector<std::string>{"anna:pw"});
    services.config.Load();
    EXPECT_EQ(DecryptPassword(init().FindParam("userpw")->AsString(), PasswordPassPhrase(services.config)), "pw");
}

TEST_F(BuiltInForms, RegisterAndRemindingOpenTheirPagesAndComeBackWithTheirButtonDisabled)
{
    init().FindParam("init")->SetValue(TConfigValue(std::int32_t{2}));
    struct Case {
        const char* name;
        const char* page;
        const char* disabled;
    };
    for (const Case& c : {Case{"register", "/register?resetauth", "_app_register"},
                          Case{"reminding", "/forgot-password?resetauth", "_app_reminding"}}) {
        SCOPED_TRACE(c.name);
        services.opened.clear();
        start(c.name);
        for (int n = 0; n < 40 && !button(c.disabled); ++n) {
            request->ProcessQueues();
            test::waitUntil([&] { return !main->IsCompiling(); });
        }
        ASSERT_EQ(services.opened.size(), 1u);
        EXPECT_NE(services.opened[0].find(c.page), std::string::npos) << services.opened[0];
        ASSERT_NE(button(c.disabled), nullptr);
        EXPECT_FALSE(button(c.disabled)->isEnabled());
        EXPECT_TRUE(services.logins.empty());
    }
}

// Every control of both forms of "init" lies inside the panels around it, on
// a wide and on a narrow interface panel, so none is cut off on screen.
TEST_F(BuiltInForms, BothFormsFitTheirPanel)
{
    const auto outside = [this] {
        std::vector<std::string> cut;
        for (QWidget* w : panel.findChildren<QWidget*>()) {
            if (w->isHidden() || w->objectName().isEmpty() || !w->isVisibleTo(&panel))
                continue;
            // Inside each panel it sits in, up to the interface's panel.
            QRect r = w->geometry();
            bool inside = true;
            for (QWidget* p = w->parentWidget(); p && inside; p = p->parentWidget()) {
                inside = p->rect().contains(r);
                if (p == &panel)
                    break;
                r.translate(p->pos());
            }
            // A label or button as wide as its text, also once its caption changed.
            const bool captioned = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w);
            if (captioned && w->width() < w->sizeHint().width())
                inside = false;
            if (!inside)
                cut.push_back(w->objectName().toStdString() + " at " + std::to_string(r.x()) + ","
                              + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
                              + std::to_string(r.height()));
        }
        return cut;
    };
    for (const QSize size : {QSize(900, 600), QSize(560, 420)}) {
        SCOPED_TRACE(size.width());
        panel.resize(size);
        panel.show();
        start("init");
        ASSERT_NE(button("_app_continue"), nullptr);
        EXPECT_EQ(outside(), std::vector<std::string>{});
        button("_app_continue")->click();
        runUntilShown();
        ASSERT_NE(edit("username"), nullptr);
        EXPECT_EQ(outside(), std::vector<std::string>{});
    }
}

// The activation dialogue against each reply of the service: the error the
// user reads, the code step after the phone number, signing in after the
// code, and signing out once too many replies failed.
TEST_F(BuiltInForms, ActivationAnswersEachReplyOfTheService)
{
    host.session.online = true;
    start("activate");
    ASSERT_NE(edit("phone"), nullptr);
    std::size_t shown = 0;
    // Types the text, presses Continue and answers the request with reply; the
    // text of the message box it brought, "" for none (which is then closed).
    const auto answer = [&](const std::string& typed, const std::string& reply) -> std::string {
        edit("phone")->setText(QString::fromStdString(typed));
        const std::size_t before = request->pendingRequests().size();
        button("_app_continue")->click();
        if (request->pendingRequests().size() == before + 1) {
            EXPECT_FALSE(button("_app_continue")->isEnabled());
            const TReqPacked& sent = *request->pendingRequests().back();
            EXPECT_NE(sent.Text.find("\rphone\r"), std::string::npos) << sent.Text;
            sent.OnResult(TReqStatus::rsReply, "", reply);
        }
        if (host.windows.messages.size() == shown)
            return {};
        MessageBoxRequest box = host.windows.messages[shown++];
        box.result(0);
        return box.text;
    };
    const auto lang = [&](const char* key) { return services.lang.get(key); };
    ASSERT_EQ(request->pendingRequests().size(), 0u);
    struct Case {
        const char* typed;
        const char* reply;
        std::string message;
    };
    for (const Case& c : {Case{"+1", "Phone number incorrect", lang("_app_error_incorrect_phone_number")},
                          Case{"+1", "Error message send", lang("_app_error_send_sms")},
                          Case{"+1", "Phone number already exists", lang("_app_error_phone_number_already_exists")},
                          Case{"+1", "Busy, try later", "Busy, try later"}, Case{" ", "", ""}}) {
        SCOPED_TRACE(c.reply);
        const std::string message = answer(c.typed, c.reply);
        if (c.message.empty()) // nothing typed: the field is asked for, nothing is sent
            EXPECT_FALSE(message.empty());
        else
            EXPECT_EQ(message, c.message);
        EXPECT_TRUE(button("_app_continue")->isEnabled()); // closing the message gives the form back
    }

    // The number is taken: the same field now asks for the code.
    EXPECT_EQ(answer("+4712345678", "success"), "");
    EXPECT_EQ(edit("phone")->text(), "");
    EXPECT_EQ(answer("1234", "Invalid code"), lang("_app_error_confirmation_code_incorrect"));
    EXPECT_TRUE(request->pendingRequests().back()->Text.ends_with("\rphone\r1234\r+4712345678"))
        << testing::PrintToString(request->pendingRequests().back()->Text);
    EXPECT_EQ(services.authorizations, 0);
    EXPECT_EQ(answer("4321", "success"), "");
    EXPECT_EQ(services.authorizations, 1);

    // Eleven failed replies in a row: closing the last error signs out.
    host.windows.messages.clear();
    shown = 0;
    start("activate");
    for (int n = 0; n < 11; ++n) {
        EXPECT_EQ(host.session.disconnects, 0);
        answer("+1", "Phone number incorrect");
    }
    EXPECT_EQ(host.session.disconnects, 1);
}

// Showing the main interface puts the invisibility cap on for staff who chose
// to stay invisible, through the user record's setter; it never takes it off.
TEST_F(BuiltInForms, ShowingTheMainInterfacePutsTheStoredCapOnForStaff)
{
    QMenu friendsMenu;
    list.clear();
    auto& shown = static_cast<TMainInterf&>(
        list.add("mwnd_qv", std::make_unique<TMainInterf>(context, &window, &panel, &friendsMenu)));
    struct Case {
        std::uint8_t role;
        bool setting, wearing, allow, expected;
    };
    for (const Case& c :
         {Case{2, true, false, true, true}, Case{3, true, false, true, true}, Case{1, true, false, true, false},
          Case{2, false, false, true, false}, Case{2, false, true, true, true}, Case{2, true, false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.role) + " " + std::to_string(c.setting) + std::to_string(c.wearing));
        TUserInfo& user = services.world().user;
        user.Role = c.role;
        user.SetInvisibleSilent(c.wearing);
        user.OnInvisibleChanging = [&c](TUserInfo&, bool& allow) { allow = c.allow; };
        init().FindParam("invisible")->SetValue(TConfigValue(c.setting));
        shown.ShowInterface();
        EXPECT_EQ(user.Invisible(), c.expected);
    }
}

// A sighted helper tells the fields apart: each edit has a visible label above
// it, with the text a screen reader already names it by.
TEST_F(BuiltInForms, TheSignInFormsEditsHaveVisibleLabelsThatNameThem)
{
    panel.resize(QSize(700, 500));
    panel.show();
    init().FindParam("init")->SetValue(TConfigValue(std::int32_t{2}));
    start("init");
    for (const auto& [labelName, editName] : {std::pair{"_app_username", "username"}, {"_app_password", "password"}}) {
        SCOPED_TRACE(editName);
        auto* label = widget<QLabel>(labelName);
        QLineEdit* field = edit(editName);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(label->isVisibleTo(&panel));
        EXPECT_FALSE(label->text().isEmpty());
        EXPECT_EQ(label->buddy(), field);
        EXPECT_LE(label->mapTo(&panel, QPoint(0, label->height())).y(), field->mapTo(&panel, QPoint(0, 0)).y());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), label->text());
    }
}

// "updater": asked first, or at once when the user said not to ask again; an
// update that starts hands the sign-in to the next start; none announced
// rebuilds the form and waits for the user.
TEST_F(BuiltInForms, TheUpdaterAsksOrUpdatesAtOnceAndHandsTheSignInToTheNextStart)
{
    init().RegisterLocalParam("updater_dont_show_checked", cpBool, TConfigValue(false));
    init().RegisterLocalParam("after_restart", cpBool, TConfigValue(false));
    init().RegisterLocalParam("userpw", cpStr, TConfigValue(std::string()));
    const std::string phrase = PasswordPassPhrase(services.config);
    struct Case {
        const char* name;
        bool dontShow, announced;
        int updatesAtStart; // before any button
        bool afterRestart;
    };
    for (const Case& c : {Case{"asks first", false, true, 0, true}, Case{"updates at once", true, true, 1, true},
                          Case{"nothing announced", true, false, 1, false}}) {
        SCOPED_TRACE(c.name);
        services.updates = 0;
        services.updateAnnounced = c.announced;
        init().FindParam("updater_dont_show_checked")->SetValue(TConfigValue(c.dontShow));
        init().FindParam("after_restart")->SetValue(TConfigValue(false));
        init().FindParam("userpw")->SetValue(TConfigValue(std::string()));
        const std::size_t spoken = services.spoken().size();
        start("updater");
        EXPECT_EQ(services.updates, c.updatesAtStart);
        const std::vector<std::string> all = services.spoken();
        const std::vector<std::string> said(all.begin() + static_cast<std::ptrdiff_t>(spoken), all.end());
        auto* info = widget<QLabel>("_app_update_exists");
        ASSERT_NE(info, nullptr);
        const bool toldTheText = std::ranges::find(said, info->text().toStdString()) != said.end();
        EXPECT_EQ(toldTheText, !c.dontShow);
        auto* box = widget<QCheckBox>("_app_dont_show");
        ASSERT_NE(box, nullptr);
        if (!c.dontShow) {
            box->setChecked(true);
            button("_app_update")->click();
            EXPECT_EQ(services.updates, 1);
            EXPECT_TRUE(init().FindParam("updater_dont_show_checked")->AsBool());
            EXPECT_FALSE(box->isEnabled());
        }
        EXPECT_EQ(init().FindParam("after_restart")->AsBool(), c.afterRestart);
        EXPECT_EQ(DecryptPassword(init().FindParam("userpw")->AsString(), phrase), c.afterRestart ? "secret" : "");
        if (!c.announced) { // rebuilt to wait for the user, not trying again
            EXPECT_NE(button("_app_update"), nullptr);
        }
    }
}

// After a client update the sign-in runs once by itself, even with the
// password not remembered, and the stored one goes right afterwards.
TEST_F(BuiltInForms, AfterAClientUpdateTheSignInRunsOnceAndTheStoredPasswordGoes)
{
    remember("anna", "pw");
    init().RegisterLocalParam("remember_password", cpBool, TConfigValue(true));
    init().FindParam("remember_password")->SetValue(TConfigValue(false));
    init().RegisterLocalParam("after_restart", cpBool, TConfigValue(false));
    init().FindParam("after_restart")->SetValue(TConfigValue(true));
    start("init");
    EXPECT_EQ(services.logins, std::vector<std::string>{"anna:pw"});
    EXPECT_FALSE(init().FindParam("after_restart")->AsBool());
    EXPECT_EQ(init().FindParam("userpw")->AsString(), "");
    services.config.Load();
    EXPECT_FALSE(init().FindParam("after_restart")->AsBool());
    EXPECT_EQ(init().FindParam("userpw")->AsString(), "");

    // The next start (the user signed out) asks for the password.
    services.logins.clear();
    start("init", {"0"});
    EXPECT_TRUE(services.logins.empty());
}

// "activate" sends what was typed, trimmed, and the accepted number (none yet):
// "+" alone goes out; blanks alone send nothing and ask for the field.
TEST_F(BuiltInForms, ActivationSendsTheTrimmedNumberAndAsksForAnEmptyField)
{
    host.session.online = true;
    start("activate");
    ASSERT_NE(edit("phone"), nullptr);
    struct Case {
        const char* typed;
        const char* sentEnd; // the request's text ends so; "" for nothing sent
    };
    for (const Case& c :
         {Case{"  +  ", "\rphone\r+\r"}, Case{"+4712345678", "\rphone\r+4712345678\r"}, Case{"   ", ""}}) {
        SCOPED_TRACE(c.typed);
        host.windows.messages.clear();
        const std::size_t before = request->pendingRequests().size();
        edit("phone")->setText(QString::fromUtf8(c.typed));
        button("_app_continue")->click();
        if (*c.sentEnd) {
            ASSERT_EQ(request->pendingRequests().size(), before + 1);
            const std::string text = request->pendingRequests().back()->Text;
            EXPECT_TRUE(text.ends_with(c.sentEnd)) << testing::PrintToString(text);
            request->pendingRequests().back()->OnResult(TReqStatus::rsReply, "", "Phone number incorrect");
        } else {
            EXPECT_EQ(request->pendingRequests().size(), before);
            ASSERT_EQ(host.windows.messages.size(), 1u);
            EXPECT_EQ(host.windows.messages[0].type, TMessageType::mtError);
        }
        for (auto& box : host.windows.messages)
            box.result(0);
    }
}

// The interface's own sounds play at the volume chosen for qv's sounds, and a
// built-in interface other than "activate" plays none of the package's sounds
// that its interface's content folder holds.
TEST_F(BuiltInForms, SoundsStartAtTheChosenVolumeAndBuiltInsUseNoPackageFolder)
{
    const std::filesystem::path sounds = std::filesystem::path(main->ContentFolder()) / "snd";
    std::filesystem::create_directories(sounds);
    init().FindParam("audiodevice_out_volume")->SetValue(TConfigValue(0.35));
    struct Case {
        const char* name;
        bool packageSounds;
    };
    for (const Case& c : {Case{"init", false}, Case{"activate", true}, Case{"register", false}}) {
        SCOPED_TRACE(c.name);
        host.session.online = std::string(c.name) == "activate";
        start(c.name);
        ASSERT_NE(main->audioManager(), nullptr);
        EXPECT_FLOAT_EQ(main->audioManager()->Volume(), 0.35f);
        EXPECT_EQ(main->audioManager()->Folder(), c.packageSounds ? sounds.string() : std::string());
    }
}

} // namespace
} // namespace qv
