/*
 * Gives the interfaces the main window and its message queue through the application services.
 * Each call returns 0, null or false while no main form exists. Message boxes are queued under one
 * MessageOwner per interface pointer, made on first use and kept in a map, so dropMessagesOf can
 * remove all of one interface's boxes together and then its owner.
 */
#include "app/app_windows.h"

#include "app/app_services.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/interfaces/custom_interf.h"

#include <QAction>
#include <QMenuBar>
#include <QUrl>

namespace qv {

namespace {

// An interface as the owner of message boxes: its window takes no input while
// one of its boxes shows.
class InterfOwner final : public MessageOwner {
public:
    // Holds a reference, so the owner must not outlive its interface; dropMessagesOf and
    // forgetOwners remove it.
    explicit InterfOwner(const TCustomInterf& interf)
        : m_interf(interf)
    { }
    QWidget* messageBlockedWindow() override { return m_interf.window(); }

private:
    const TCustomInterf& m_interf;
};

} // namespace

MessageOwner* AppWindows::ownerOf(const TCustomInterf* interf)
{
    // A null interface gets no owner and no map entry.
    if (!interf)
        return nullptr;
    // operator[] inserts an empty slot on first use, which the next step fills.
    auto& owner = m_owners[interf];
    if (!owner)
        owner = std::make_unique<InterfOwner>(*interf);
    return owner.get();
}

MessageOwner* AppWindows::mainMessageOwner()
{
    return ownerOf(m_app.mainInterf());
}

void AppWindows::setEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled, bool enabled)
{
    if (TMainForm* form = m_app.form())
        form->SetEnabledControls(quitEnabled, hideEnabled, cancelEnabled, enabled);
    // The root panel hears the change even when no form exists to change.
    fireMainEvent(SelfEvent::EnableChanged, enabled);
}

void AppWindows::fireMainEvent(SelfEvent event, bool flag)
{
    TCustomInterf* main = m_app.mainInterf();
    TSelf* panel = main ? main->rootPanel() : nullptr;
    if (!panel)
        return;
    // Only EnableChanged carries the flag; every other event gets empty arguments.
    panel->fireEvent(event, event == SelfEvent::EnableChanged ? EventArgs{flag} : EventArgs{});
}

std::uint32_t AppWindows::queueMessage(MessageBoxRequest box)
{
    TMainForm* form = m_app.form();
    if (!form)
        return 0;
    // 0 means nothing was queued, because there is no form.
    const std::uint32_t id = form->messages().QueueMessage(ownerOf(box.owner), box.text, std::move(box.buttons),
                                                           std::move(box.result), box.type, box.title);
    // Marked after queuing, because the queue's id is needed to mark it.
    if (box.waitsForAnswer)
        form->messages().KeepOpenUntilAnswered(id);
    return id;
}

std::uint32_t AppWindows::queueSpokenMessage(MessageBoxRequest box, const std::string& spoken)
{
    TMainForm* form = m_app.form();
    if (!form)
        return 0;
    return form->messages().QueueMessage(ownerOf(box.owner), box.text, std::move(box.buttons), std::move(box.result),
                                         box.type, box.title, spoken);
}

std::uint32_t AppWindows::showMessage(MessageBoxRequest box)
{
    TMainForm* form = m_app.form();
    if (!form)
        return 0;
    return form->messages().ShowMessage(ownerOf(box.owner), box.text, std::move(box.buttons), std::move(box.result),
                                        box.type, box.title);
}

bool AppWindows::messageShowing() const
{
    TMainForm* form = m_app.form();
    return form && form->messages().windowBusy();
}

void AppWindows::dropMessagesOf(const TCustomInterf* owner)
{
    const auto it = m_owners.find(owner);
    if (it == m_owners.end())
        return;
    // The queue drops the owner's boxes before the owner is destroyed by erase. With no form, the
    // owner is erased anyway.
    if (TMainForm* form = m_app.form())
        form->messages().DropOwner(it->second.get());
    m_owners.erase(it);
}

void AppWindows::openUrl(const QUrl& url)
{
    m_app.launch(url.toString().toStdString());
}

QWidget* AppWindows::mainWindow()
{
    return m_app.form();
}

QWidget* AppWindows::mainMenuBar()
{
    TMainForm* form = m_app.form();
    return form ? form->mainMenu() : nullptr;
}

bool AppWindows::hasMainMenuBar()
{
    // True whenever the form exists, whether or not its menu is set.
    return m_app.form() != nullptr;
}

QAction* AppWindows::findMainWindowAction(std::string_view name)
{
    TMainForm* form = m_app.form();
    // findChild matches by objectName through all descendants and gives null when none matches.
    return form ? form->findChild<QAction*>(QString::fromUtf8(name.data(), qsizetype(name.size()))) : nullptr;
}

} // namespace qv
