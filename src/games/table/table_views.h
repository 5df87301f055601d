// What a table shows on the pages of its window besides the script's own
// controls: the player selection and the chat (the users at the table) and the
// manager's settings page. Whoever builds those panels implements these; a
// table without them (tests, a window still being built) simply has none.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace qv {

class TConfigSection;
class TTableGameForm;
class TTableGameInterf;
class TUserInfo;

// The users at the table as a panel lists them. Adding a user that is listed
// already, or removing one that is not, changes nothing.
class ITableUserPanel {
public:
    virtual ~ITableUserPanel() = default;
    virtual void addUser(TUserInfo& user) = 0;
    virtual void removeUser(const TUserInfo& user) = 0;
    virtual void userChanged(TUserInfo& user) = 0;
    virtual void setManager(std::uint32_t managerId) = 0;
    // Takes the keyboard focus; false when it cannot.
    virtual bool focus() = 0;
};

// The chat adds what only it does.
class ITableChat : public ITableUserPanel {
public:
    virtual void receiveTextMessage(const std::string& sender, const std::string& recipient,
                                    const std::string& text) = 0;
    virtual void receiveVoiceMessage(const std::string& sender, const std::string& recipient,
                                     const std::string& url) = 0;
    virtual void userInvisibleChanged(TUserInfo& user) = 0;
    // Recording stops and input is disabled while the table is offline.
    virtual void setOffline(bool offline) = 0;
    virtual void stopRecording() = 0;
    // The scripts' StartOrStopRecordVoiceMessage: as the Voice button.
    virtual void startOrStopRecording() {}
};

// The settings page the manager confirms: the settings controls of a section,
// a "hide the table" check box, OK and Cancel.
struct TableSettingsPage {
    TConfigSection* settings = nullptr;
    bool hideTicked = false;
    std::function<void(bool hideTicked)> onOk;
    std::function<void()> onCancel;
};

class ITableViews {
public:
    virtual ~ITableViews() = default;
    // Builds the settings page on the window's config panel.
    virtual void buildSettingsPage(TableSettingsPage page) = 0;
    virtual void hideSettingsPage() = 0;
    // The panels; none until they exist.
    virtual ITableUserPanel* playerSelection() = 0;
    virtual ITableChat* chat() = 0;
};

// Makes the panels of a table on its window.
using TableViewsFactory = std::function<std::unique_ptr<ITableViews>(TTableGameInterf& table, TTableGameForm& form)>;

} // namespace qv
