// The main window and its message queue as the interfaces reach them: boxes
// queued for an interface go with it, and the main interface's root panel
// hears when the window's controls are enabled.
#pragma once

#include "app/message_types.h"
#include "scripthost/interfaces/window_host.h"

#include <map>
#include <memory>

namespace qv {

class AppServices;
enum class SelfEvent : std::uint8_t;

class AppWindows final : public IWindowHost {
public:
    explicit AppWindows(AppServices& app)
        : m_app(app)
    { }

    void setEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled, bool enabled) override;
    std::uint32_t queueMessage(MessageBoxRequest box) override;
    std::uint32_t queueSpokenMessage(MessageBoxRequest box, const std::string& spoken) override;
    std::uint32_t showMessage(MessageBoxRequest box) override;
    bool messageShowing() const override;
    void dropMessagesOf(const TCustomInterf* owner) override;
    void openUrl(const QUrl& url) override;
    QWidget* mainWindow() override;
    QWidget* mainMenuBar() override;
    bool hasMainMenuBar() override;
    QAction* findMainWindowAction(std::string_view name) override;

    // The message owner standing for an interface (made on first use); none
    // for none.
    MessageOwner* ownerOf(const TCustomInterf* interf);
    // The main interface's, owner of the window's own questions.
    MessageOwner* mainMessageOwner();
    // Fires an event of the main interface's root panel, when it has one.
    void fireMainEvent(SelfEvent which, bool flag = false);
    // The message queue goes: so do the owners standing for interfaces.
    void forgetOwners() { m_owners.clear(); }

private:
    AppServices& m_app;
    std::map<const TCustomInterf*, std::unique_ptr<MessageOwner>> m_owners;
};

} // namespace qv
