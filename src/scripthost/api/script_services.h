// The application-wide objects behind the host API's global objects, as the
// application hands them to every interface. Any of them may be missing (tests,
// early start-up): the script object is then nil and its calls do nothing.
#pragma once

#include <string>

namespace qv {

enum class TXMPPRosterChangeType;
class TRoster;

class AudioOutput;
class TAudioRecorder;
class TConfigManager;
class TLang;
class TNotifications;
class TPainter;
class TSpeech;
class InterfaceApi;
class TCustomInterf;
class TUserInfo;

class IScriptServices {
public:
    virtual ~IScriptServices() = default;

    virtual TNotifications* notifications() = 0;
    // The application's configuration "app".
    virtual TConfigManager* appConfig() = 0;
    virtual TSpeech* speech() = 0;
    virtual TLang* language() = 0;
    // The signed-in user's record.
    virtual TUserInfo* user() = 0;
    // Where every interface's audio manager plays.
    virtual AudioOutput* audioOutput() = 0;
    virtual TAudioRecorder* recorder() = 0;
    virtual TPainter* painter() = 0;
    // Applies the texts of the current language to every window.
    virtual void refreshTexts() = 0;
    // The system's default beep.
    virtual void beep() = 0;
    // The web host of the service, without scheme (the constant _host).
    virtual std::string webHost() const = 0;
    // Opens an address for a script: a page of the service signed in (with a
    // token the main interface fetches), any other http(s) page at once.
    virtual bool openUrl(TCustomInterf& caller, const std::string& url) = 0;
    // Binds the classes that live above the script host (the game board, the
    // cards) into an interface's API, before its drawing parts are registered.
    virtual void bindDrawing(TCustomInterf& interf, InterfaceApi& api, bool board, bool cards)
    {
        (void)interf, (void)api, (void)board, (void)cards;
    }
};

// The request channel's session as scripts reach it through "self".
class IScriptSession {
public:
    virtual ~IScriptSession() = default;
    // A sign-in asked for by the script: account name and password.
    virtual void login(const std::string& account, const std::string& password) = 0;
    // The first request of a sign-in (the main interface's package).
    virtual void authorize() = 0;
    // The roster holds the name with a subscription "to" or "both".
    virtual bool friendExists(const std::string& name) = 0;
    // The password the request channel holds.
    virtual std::string password() const = 0;
    // Marks the application as closing and asks the main window to close.
    virtual void restartApplication() = 0;
    // Downloads and starts the announced client installer.
    virtual bool updateClient() = 0;

    // The friends list. The roster item of a user name; with create, a missing
    // one is made (and shown). None while there is no connection.
    virtual TRoster* findFriend(const std::string& name, bool create) = 0;
    // The item of the entry selected in the main window's friends list, none
    // when nothing is selected.
    virtual TRoster* selectedFriend() = 0;
    // Asks for ("subscribe") or grants ("subscribed") a subscription over XMPP.
    virtual void sendSubscription(const std::string& name, const std::string& type) = 0;
    // The friends list shows the item again after a change, or drops its entry.
    virtual void friendChanged(TRoster& item, TXMPPRosterChangeType kind) = 0;
    virtual void friendDeleted(TRoster& item) = 0;
};

} // namespace qv
