// The interface as the host of its script's controls: the root panel, the
// window menu, the registry entries it frees, the root panel's events, and
// the look-ups across the interface list.
#include "core/glob.h"
#include "core/log.h"
#include "engine/script.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/api/script_events.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/script_menus.h"
#include "scripthost/controls/script_timer.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/interface_list.h"
#include "scripthost/interfaces/script_error.h"
#include "service/request/request_text.h"

#include <QMenuBar>

#include <algorithm>

namespace qv {

TSelf* TCustomInterf::rootPanel() const
{
    // A panel counts only while its object exists and is not disposed; every caller below that
    // goes through rootPanel() therefore skips its work once the panel is gone, instead of
    // touching a freed control.
    return m_self && !m_self->isDisposed() ? m_self.data() : nullptr;
}

ScriptObjectRegistry& TCustomInterf::registry()
{
    return factory().registry();
}

TickSource& TCustomInterf::ticks()
{
    return factory().ticks();
}

std::string TCustomInterf::lookupCaption(const std::string& key)
{
    // A caption the interface itself defines wins over the application's language table, which
    // answers only for keys the interface lacks.
    if (const std::string* own = InterfaceString(key))
        return *own;
    return speech().lang(key);
}

EventHandler TCustomInterf::findScriptEvent(std::string_view procedure)
{
    // A handler named as no procedure binds to an empty handler rather than failing; a real name
    // with no engine program behind it throws, and the caller must catch it.
    if (IsNoProcedure(procedure))
        return {};
    engine::TfsScript* script = m_script ? m_script->engineScript() : nullptr;
    if (!script)
        throw TScriptError("Method event not found: " + std::string(procedure));
    return BindScriptEvent(*script, procedure);
}

void TCustomInterf::sayText(std::string_view key)
{
    speech().speak(lookupCaption(std::string(key)));
}

void TCustomInterf::openUrl(const QUrl& url)
{
    windows().openUrl(url);
}

void TCustomInterf::reportError(std::string_view message)
{
    // Raised by the host side of an event: there is no script position.
    showReport({{}, {}, std::string(message), {}});
}

QAction* TCustomInterf::findMainWindowAction(std::string_view name)
{
    return windows().findMainWindowAction(name);
}

QWidget* TCustomInterf::actionOwner()
{
    return windows().mainWindow();
}

bool TCustomInterf::IsInterfaceLoading() const
{
    for (std::size_t i = 0; i < interfaceList().size(); ++i) {
        const TCustomInterf* other = interfaceList().at(i);
        // An interface that has not finished initializing and is not closing counts as still
        // loading; one that closes before it ever initialized does not hold the answer at true.
        if (!other->m_initialized && !other->m_closing)
            return true;
    }
    return false;
}

QWidget* TCustomInterf::menuBar() const
{
    return isMainInterface() ? windows().mainMenuBar() : nullptr;
}

void TCustomInterf::createRootPanel()
{
    // Without a parent panel there is nowhere to host the script's controls, so no root panel is
    // made and rootPanel() stays null.
    if (!m_parentPanel)
        return;
    auto panel = std::make_unique<TSelf>(m_parentPanel.data(), this);
    panel->FillParent();
    panel->Init();
    // m_self only observes the panel; the registry owns it under this interface's unique name, so
    // freeScriptObjects() frees it with the interface's other objects.
    m_self = panel.get();
    registry().add(UniqueName(), std::move(panel));
}

void TCustomInterf::adoptWindow(std::unique_ptr<QWidget> window)
{
    m_ownWindow = std::move(window);
    m_window = m_ownWindow.get();
}

std::unique_ptr<QWidget> TCustomInterf::releaseOwnWindow()
{
    // The observer is cleared before the window is handed away, so this interface no longer shows
    // or retitles a window it gave up.
    m_window = nullptr;
    return std::move(m_ownWindow);
}

void TCustomInterf::createMenu()
{
    Menu.reset();
    // The menu is rebuilt on each call, and only for the main interface when a main menu bar
    // exists; the bar is fetched through the callback each time rather than held.
    if (isMainInterface() && windows().hasMainMenuBar())
        Menu = std::make_unique<TMenu>([this] { return menuBar(); }, TMenu::Kind::MainMenu, this);
}

void TCustomInterf::bindSelf()
{
    engine::TfsScript* script = m_script ? m_script->engineScript() : nullptr;
    if (!script)
        return;
    // The old binding is removed first, so a second call replaces "self"; with no live root panel
    // the script sees nil.
    script->removeObject("self");
    TSelf* panel = rootPanel();
    script->addObject("self", panel ? panel->scriptValue() : engine::Variant::nil());
}

void TCustomInterf::freeScriptObjects()
{
    ScriptObjectRegistry& objects = registry();
    // Freeing a control frees its children too, so every entry is held weakly.
    std::vector<QPointer<TScriptObject>> own;
    for (TScriptObject* object : objects.objectsOf(UniqueName()))
        own.emplace_back(object);
    // Entries are disposed from the last to the first; one already freed as the child of an
    // earlier disposal reads null through its QPointer and is skipped.
    for (auto it = own.rbegin(); it != own.rend(); ++it) {
        if (!*it)
            continue;
        // A timer must not tick into a program that is going away.
        if (auto* timer = qobject_cast<TTimer*>(it->data()))
            timer->setEnabled(false);
        DisposeScriptObject(objects.take(it->data()));
    }
    m_self = nullptr;
}

void TCustomInterf::fireSelfEvent(int which)
{
    // The Close, Reply, Initialized and Failure events reach only a live root panel; after
    // freeScriptObjects() they do nothing.
    if (TSelf* panel = rootPanel())
        panel->fireEvent(static_cast<SelfEvent>(which));
}

void TCustomInterf::fireOnClose()
{
    fireSelfEvent(static_cast<int>(SelfEvent::Close));
}

void TCustomInterf::fireOnReply()
{
    fireSelfEvent(static_cast<int>(SelfEvent::Reply));
}

void TCustomInterf::fireOnInitialized()
{
    fireSelfEvent(static_cast<int>(SelfEvent::Initialized));
}

void TCustomInterf::fireOnFailure()
{
    fireSelfEvent(static_cast<int>(SelfEvent::Failure));
}

void TCustomInterf::doMainMenu()
{
    if (TSelf* panel = rootPanel(); panel && Menu)
        panel->DoMainMenu(*Menu);
}

void TCustomInterf::showWindow()
{
    if (TSelf* panel = rootPanel())
        panel->setVisible(true);
    // The main window is never shown from here, and a window already visible is left alone; the
    // next speech is delayed before the window appears.
    if (m_window && !m_window->isVisible() && m_window != windows().mainWindow()) {
        speech().delayNextSpeech();
        m_window->show();
    }
}

void TCustomInterf::SetTitle(const std::string& text)
{
    m_title = text;
    if (m_window && m_window != windows().mainWindow())
        m_window->setWindowTitle(QString::fromStdString(text));
}

TSelf* TCustomInterf::FindInterfaceSelf(std::string_view name) const
{
    const TCustomInterf* found = interfaceList().find(TTextManager::normalName(name));
    // A closing interface counts as not found, even when its panel is still alive.
    return found && !found->m_closing ? found->rootPanel() : nullptr;
}

QWidget* TCustomInterf::FindOpenWindow() const
{
    QWidget* window = nullptr;
    for (std::size_t i = 0; i < interfaceList().size(); ++i) {
        const TCustomInterf* other = interfaceList().at(i);
        // If several other open starts of the same interface have windows, the last one in the
        // list wins; this interface and closing ones are passed over.
        if (other != this && other->m_name == m_name && other->m_window && !other->m_closing)
            window = other->m_window.data();
    }
    return window;
}

TControl* TCustomInterf::FindScriptControl(const QWidget* control) const
{
    return control ? factory().registry().findScriptControl(control) : nullptr;
}

TControl* TCustomInterf::FindControlByName(std::string_view name) const
{
    for (TScriptObject* object : factory().registry().objectsOf(UniqueName())) {
        auto* control = qobject_cast<TControl*>(object);
        // The first live control with this name wins; disposed controls are skipped.
        if (control && !control->isDisposed() && control->GetName() == name)
            return control;
    }
    return nullptr;
}

void TCustomInterf::Logout()
{
    int games = 0;
    // Index 0 is skipped here as in LogoutConfirmed(). Only online interfaces that are not closing
    // and whose table game has the user playing in a started game count; with none, logout goes
    // ahead without asking, with two the question says 2.
    for (std::size_t i = 1; i < interfaceList().size(); ++i) {
        const TCustomInterf* other = interfaceList().at(i);
        const auto game = other->tableGameStatus();
        if (!other->m_closing && game && other->m_online && game->playingInStartedGame)
            ++games;
    }
    if (games == 0) {
        LogoutConfirmed(0);
        return;
    }
    windows().queueMessage({this,
                            speech().langNumber("_app_question_close_all_games", games),
                            {speech().lang("_app_yes"), speech().lang("_app_no")},
                            TMessageType::mtQuestion,
                            {},
                            [this](int button) { LogoutConfirmed(button); }});
}

void TCustomInterf::LogoutConfirmed(int button)
{
    // Button 0 is the first choice, "_app_yes", which is also what Logout() passes when it does
    // not ask; any other button cancels.
    if (button != 0)
        return;
    // Closing queues each interface for the pump; none is freed here.
    for (std::size_t i = 1; i < interfaceList().size(); ++i)
        interfaceList().at(i)->CloseInterface();
    session().disconnect();
}

void TCustomInterf::UpdateMyPresence()
{
    if (!requests() || AppClosing)
        return;
    TUserPresence presence = TUserPresence::psOnline;
    for (std::size_t i = 0; i < interfaceList().size(); ++i) {
        const auto game = interfaceList().at(i)->tableGameStatus();
        if (!game)
            continue;
        // Waiting as a manager (server mode 2) ends the scan at once. Playing (mode 4) overrides
        // an earlier away, and away is chosen only while still online; for example, one game with
        // settings confirmed in mode 3 gives away, and a later game in mode 4 as a player turns it
        // to play.
        if (game->serverMode == 2 && game->isManager) {
            presence = TUserPresence::psWait;
            break;
        }
        if (game->serverMode == 4 && game->isPlayer)
            presence = TUserPresence::psPlay;
        if (presence == TUserPresence::psOnline && game->settingsConfirmed && game->serverMode != 1
            && game->serverMode != 5)
            presence = TUserPresence::psAway;
    }
    // The session is told only of a change.
    if (presence != session().ownPresence())
        session().setOwnPresence(presence);
}

std::string TCustomInterf::Test() const
{
    // The standard library our programs build on has no compiled form of its
    // own, so the dump is this program's alone.
    return "\r" + (m_script ? m_script->compiledText() : std::string("No program"));
}

// The box shows the report; the voice says the message first, in a sentence.
void TCustomInterf::showReport(const ScriptErrorParts& error, TCustomInterf* keeper)
{
    const std::string report = error.report();
    writeLog(report);
    // The report always reaches the log, but nothing is shown while the interface is updating.
    if (m_updating)
        return;
    const std::string spoken = error.spoken(speech().lang("_app_error_script"));
    // A keeper holds the box with no callback, so closing it runs nothing on this interface;
    // otherwise closing the box calls ScriptErrorClosed(), which closes a non-main interface or
    // moves the main one on.
    if (keeper) {
        windows().queueSpokenMessage({keeper, report, {speech().lang("_app_close")}, TMessageType::mtError, {}, {}},
                                     spoken);
        return;
    }
    windows().queueSpokenMessage({this,
                                  report,
                                  {speech().lang("_app_close")},
                                  TMessageType::mtError,
                                  {},
                                  [this](int button) { ScriptErrorClosed(button); }},
                                 spoken);
}

} // namespace qv
