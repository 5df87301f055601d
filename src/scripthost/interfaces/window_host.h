// The main window and its message queue as an interface sees them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QUrl;
class QWidget;

namespace qv {

class TCustomInterf;

enum class TMessageType : std::uint8_t {
    mtInformation = 0,
    mtQuestion = 1,
    mtError = 2
};

// A message box as the message queue takes it.
struct MessageBoxRequest {
    TCustomInterf* owner = nullptr;
    std::string text;
    std::vector<std::string> buttons;
    TMessageType type = TMessageType::mtInformation;
    std::string title;
    std::function<void(int button)> result;
    // The box waits for the user: a question whose automatic answer would
    // change nothing is not closed under a user who is still reading it.
    bool waitsForAnswer = false;
};

class IWindowHost {
public:
    virtual ~IWindowHost() = default;

    virtual void setEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled, bool enabled) = 0;
    // Queues a box; its identifier, 0 when it was dropped as a duplicate.
    virtual std::uint32_t queueMessage(MessageBoxRequest box) = 0;
    // Queues a box whose spoken form differs from the text it shows.
    virtual std::uint32_t queueSpokenMessage(MessageBoxRequest box, const std::string& spoken)
    {
        (void)spoken;
        return queueMessage(std::move(box));
    }
    // Shows a box at once when the message window is free, else queues it.
    virtual std::uint32_t showMessage(MessageBoxRequest box) { return queueMessage(std::move(box)); }
    // The message window shows a box now.
    virtual bool messageShowing() const = 0;
    virtual void dropMessagesOf(const TCustomInterf* owner) = 0;
    // Opens an http(s) link in the user's browser.
    virtual void openUrl(const QUrl& url) = 0;
    // The main window: owner of window-wide actions, and its menu bar (none
    // while it has none) on which the main interface's menu is built.
    virtual QWidget* mainWindow() = 0;
    virtual QWidget* mainMenuBar() = 0;
    // Whether mainMenuBar() would give one, without making it yet.
    virtual bool hasMainMenuBar() { return mainMenuBar() != nullptr; }
    virtual QAction* findMainWindowAction(std::string_view name) = 0;
};

} // namespace qv
