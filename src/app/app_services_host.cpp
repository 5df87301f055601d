// What the main window and the interfaces ask of the application.
#include "app/app_services.h"
#include "games/table/tgam_interf.h"
#include "games/views/table_views.h"

#include "scripthost/api/engine_program.h"
#include "app/open_url.h"
#include "app/request_bridge.h"
#include "core/files.h"
#include "core/funcs_system.h"
#include "core/funcs_text.h"
#include "core/glob.h"
#include "core/init_params.h"
#include "core/log.h"
#include "core/packing.h"
#include "core/resources.h"
#include "core/userinfo.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/interfaces/dialog_interf.h"

#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QUrl>

#include <exception>

namespace qv {

namespace {

// An interface as the owner of message boxes: its window takes no input while
// one of its boxes shows.
class InterfOwner final : public MessageOwner {
public:
    explicit InterfOwner(const TCustomInterf& interf) : m_interf(interf) {}
    QWidget* messageBlockedWindow() override { return m_interf.window(); }

private:
    // Held by reference, so the owner must not outlive the interface; dropMessagesOf erases it.
    const TCustomInterf& m_interf;
};

} // namespace

bool AppServices::requestConnected()
{
    // False while no bridge exists.
    return m_bridge && m_bridge->IsConnected();
}

ReadyState AppServices::readyState()
{
    // Offline while no bridge exists, before "request" and after its end.
    return m_bridge ? m_bridge->GetReadyState() : ReadyState::Offline;
}

void AppServices::requestDisconnect()
{
    if (m_bridge)
        m_bridge->Disconnect();
}

void AppServices::ping()
{
    if (m_bridge)
        m_bridge->Ping();
}

void AppServices::refreshTexts(bool shown)
{
    if (m_interfaces)
        for (std::size_t i = 0; i < m_interfaces->size(); ++i)
            m_interfaces->at(i)->SetTextControls();
    if (shown && m_bridge)
        m_bridge->RefreshFriends();
}

void AppServices::closing()
{
    AppClosing = true;
}

TitleFacts AppServices::titleFacts()
{
    TitleFacts facts;
    facts.portable = PortableMode;
    // The channel counts as present only when both the bridge and the user exist. For whichever of
    // them is missing, its facts keep TitleFacts' defaults.
    facts.channelExists = m_bridge && m_user;
    if (m_bridge) {
        facts.state = m_bridge->GetReadyState();
        facts.presence = m_bridge->status().status();
    }
    if (m_user) {
        facts.signedIn = m_user->LoggedIn();
        facts.role = m_user->Role;
        facts.invisible = m_user->Invisible();
    }
    return facts;
}

StatusUser AppServices::statusUser()
{
    StatusUser user;
    // Without a user record, an empty StatusUser comes back.
    if (!m_user)
        return user;
    user.role = m_user->Role;
    user.runits = m_user->Runits();
    // Transliteration applies only when the setting is on and the language code is not "ru".
    const bool translit = initBool("translit_cyrillic") && m_langView.code() != "ru";
    user.displayName = ComposeUserName(m_user->NickName, m_user->FirstName, m_user->LastName, m_user->name, translit);
    return user;
}

// The built-in "init" ships with a later part of the program; without it the
// window still comes up, so the user is not left without a way to quit.
void AppServices::showLoginForm(bool withParameter)
{
    // With no main interface, there is nothing to start the form in.
    if (!m_main)
        return;
    if (!FindResource("QVS", "init")) {
        writeLog("The built-in interface \"init\" is missing: no sign-in form.");
        return;
    }
    try {
        // withParameter passes the single argument "0" to init; otherwise init starts with no
        // arguments.
        m_main->Start("init", withParameter ? std::vector<std::string>{"0"} : std::vector<std::string>{});
    } catch (const std::exception& e) {
        writeLog(std::string("The sign-in form could not start: ") + e.what());
    }
}

std::string AppServices::deleteFileSetting()
{
    return initText("deletefile");
}

void AppServices::clearDeleteFileSetting()
{
    // initParam is null both for a parameter that is not registered and for a missing
    // configuration, so m_config is non-null below.
    if (!initParam("deletefile"))
        return;
    m_config->Sections(InitSectionName).SetParam("deletefile", std::string());
    saveConfig();
}

std::string AppServices::tempFolder()
{
    return Dirs.Temp;
}

MessageOwner* AppServices::mainMessageOwner()
{
    // Null with no main interface; otherwise the owner ownerOf makes once and then reuses.
    return m_main ? ownerOf(m_main) : nullptr;
}

MessageOwner* AppServices::ownerOf(const TCustomInterf* interf)
{
    if (!interf)
        return nullptr;
    // operator[] inserts an empty slot on first use, so each interface gets one InterfOwner, made
    // the first time and the same pointer after.
    auto& owner = m_owners[interf];
    if (!owner)
        owner = std::make_unique<InterfOwner>(*interf);
    return owner.get();
}

std::string AppServices::webAddress() const
{
    return "https://" + m_settings.domain;
}

bool AppServices::OpenUrl(TCustomInterf& caller, const std::string& url)
{
    OpenUrlContext context;
    context.webAddress = webAddress();
    context.callerOnline = caller.isOnline();
    context.sessionOnline = m_bridge && m_bridge->GetReadyState() == ReadyState::Online;
    context.requestToken = [this](const std::string& query, TReqResultEvent result) {
        return m_main && m_main->SendRequest("getauthtoken", std::move(result), {query});
    };
    context.launch = m_launch;
    return qv::OpenUrl(url, context);
}

UpdateOffer AppServices::updateOffer()
{
    return {Updater.Exists, Updater.Silent, Updater.URL, Updater.Size};
}

DownloadPolicy AppServices::updatePolicy()
{
    DownloadPolicy policy;
    // Update downloads are limited to https and must match the expected size; the CA file comes
    // from the service settings.
    policy.httpsOnly = true;
    policy.requireExpectedSize = true;
    policy.caFile = m_settings.caFile;
    return policy;
}

InstallerStart AppServices::startInstaller(const std::string& path, bool silent)
{
    // The installation folder is the parent of the program's folder.
    return StartInstaller(path, silent, ExtractParentDir(Dirs.Root));
}

void AppServices::installerStarted(const std::string& path)
{
    // As in clearDeleteFileSetting, nothing is stored unless deletefile is registered; otherwise
    // the installer's path is stored and saved.
    if (!initParam("deletefile"))
        return;
    m_config->Sections(InitSectionName).SetParam("deletefile", path);
    saveConfig();
}

TRequest* AppServices::requestManager()
{
    // Null while no bridge exists.
    return m_bridge ? &m_bridge->request() : nullptr;
}

std::uint32_t AppServices::userId() const
{
    // 0 when there is no user record.
    return m_user ? m_user->ID : 0;
}

bool AppServices::userInvisible() const
{
    return m_user && m_user->Invisible();
}

std::string AppServices::accountName() const
{
    return m_user ? m_user->name : std::string();
}

bool AppServices::updaterExists() const
{
    return Updater.Exists;
}

void AppServices::setEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled, bool enabled)
{
    if (m_form)
        m_form->SetEnabledControls(quitEnabled, hideEnabled, cancelEnabled, enabled);
    // The main interface's panel hears EnableChanged even with no window.
    fireMainEvent(SelfEvent::EnableChanged, enabled);
}

void AppServices::fireMainEvent(SelfEvent event, bool flag)
{
    TSelf* panel = m_main ? m_main->rootPanel() : nullptr;
    if (!panel)
        return;
    // Only EnableChanged carries the flag, and every other event gets empty arguments. Nothing
    // fires without a main interface or its root panel.
    panel->fireEvent(event, event == SelfEvent::EnableChanged ? EventArgs{flag} : EventArgs{});
}

std::uint32_t AppServices::queueMessage(MessageBoxRequest box)
{
    // 0 is returned when no window can queue the box.
    if (!m_form)
        return 0;
    // A box whose owner is null is queued with a null owner, since ownerOf returns null for it.
    return m_form->messages().QueueMessage(ownerOf(box.owner), box.text, std::move(box.buttons),
                                           std::move(box.result), box.type, box.title);
}

bool AppServices::messageShowing() const
{
    return m_form && m_form->messages().windowBusy();
}

void AppServices::dropMessagesOf(const TCustomInterf* owner)
{
    // Only an interface that has owned a box has an entry. Its boxes are dropped from the window's
    // queue and its owner is freed, so that pointer must not be used afterwards.
    const auto it = m_owners.find(owner);
    if (it == m_owners.end())
        return;
    if (m_form)
        m_form->messages().DropOwner(it->second.get());
    m_owners.erase(it);
}

void AppServices::blockedMessageResult(int button)
{
    // Button 0 also opens the service's contact page; with either button the bridge then signs
    // out.
    if (button == 0)
        m_launch(webAddress() + "/contact-us");
    if (m_bridge)
        m_bridge->SignOut();
}

DownloadResult AppServices::download(const std::string& url, const std::string& target, std::uint64_t expectedSize)
{
    // exec runs the download dialog modally and blocks until it closes; the expected size is cast
    // to a signed 64-bit value.
    TDownloaderForm downloader(m_form, m_langView, {url, static_cast<std::int64_t>(expectedSize)}, target, {});
    if (downloader.exec() == QDialog::Accepted)
        return DownloadResult::Ok;
    // A download that was not accepted counts as Cancelled only when it was stopped; any other
    // outcome is Failed.
    return downloader.downloadResult().outcome == HttpGetOutcome::Stopped ? DownloadResult::Cancelled
                                                                         : DownloadResult::Failed;
}

std::unique_ptr<IScriptProgram> AppServices::createProgram()
{
    return std::make_unique<EngineProgram>();
}

std::unique_ptr<TCustomInterf> AppServices::createInterface(std::string_view kind, std::string_view name,
                                                            TCustomInterf& starter)
{
    if (kind == "dlgs")
        return std::make_unique<TDlgsInterf>(m_context, std::string(name), starter);
    if (kind == "tgam")
        return std::make_unique<TTableGameInterf>(m_context, std::string(name), starter.startParams(),
                                                  MakeTableViewsFactory());
    writeLog("No interface of kind " + std::string(kind) + " can be opened yet: " + std::string(name));
    return nullptr;
}

std::string AppServices::langNumber(std::string_view key, std::int64_t number)
{
    return m_langView.getNumDecl(key, 0, number);
}

void AppServices::delayNextSpeech()
{
    if (m_reader)
        m_reader->setDelayNextSpeech();
}

void AppServices::openUrl(const QUrl& url)
{
    // The QUrl is handed to the launcher as its full text.
    m_launch(url.toString().toStdString());
}

QWidget* AppServices::mainWindow()
{
    return m_form;
}

QWidget* AppServices::mainMenuBar()
{
    return m_form ? m_form->menuBar() : nullptr;
}

QAction* AppServices::findMainWindowAction(std::string_view name)
{
    // The action is looked up by object name among all of the window's descendants; the result is
    // null with no window or no match.
    return m_form ? m_form->findChild<QAction*>(QString::fromUtf8(name.data(), qsizetype(name.size()))) : nullptr;
}

bool AppServices::connected() const
{
    return m_bridge && m_bridge->IsConnected();
}

TUserPresence AppServices::ownPresence() const
{
    return m_bridge ? m_bridge->ownPresence() : TUserPresence::psOffline;
}

void AppServices::setOwnPresence(TUserPresence presence)
{
    if (m_bridge)
        m_bridge->setOwnPresence(presence);
}

void AppServices::disconnect()
{
    // Goes through SignOut, while requestDisconnect above calls Disconnect.
    if (m_bridge)
        m_bridge->SignOut();
}

PackFn AppServices::packer()
{
    // The packer is a new lambda over PackText; the unpacker is coreUnpack itself.
    return [](std::string_view text) { return PackText(text); };
}

UnpackFn AppServices::unpacker()
{
    return coreUnpack;
}

} // namespace qv
