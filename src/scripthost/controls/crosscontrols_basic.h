// The plain script controls: button, check box, label, panel and the root panel
// of an interface.
#pragma once

#include "scripthost/controls/crosscontrols.h"

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv {

class TMenu;

// Script text alignment; ordinals travel to and from scripts.
enum TAlignment : std::uint8_t {
    taLeft,
    taRight,
    taCenter
};

class TButton : public TControl {
    Q_OBJECT
public:
    TButton(ControlOwner owner, std::string_view name, const ControlLayout& layout = {}, std::string_view onClick = {},
            ControlHost* host = nullptr);
    ControlKind kind() const override { return ControlKind::Button; }
    QPushButton* button() const;

    // Enter anywhere in the window presses the default button, Esc the cancel button.
    bool isDefault() const { return m_default; }
    void setDefault(bool value);
    bool cancel() const { return m_cancel; }
    void setCancel(bool value);
    void SetFocus();

protected:
    bool nativeEvent(QEvent* event) override;

private:
    bool m_default = false;
    bool m_cancel = false;
};

class TCheckBox : public TControl {
    Q_OBJECT
public:
    TCheckBox(ControlOwner owner, std::string_view name, bool checked, const ControlLayout& layout = {},
              std::string_view onClick = {}, ControlHost* host = nullptr);
    ControlKind kind() const override { return ControlKind::CheckBox; }
    bool checked() const;
    void setChecked(bool checked);
    void SetFocus();
};

inline constexpr ControlLayout LabelLayout{lpMatchParent, lp16px};

class TLabel : public TControl {
    Q_OBJECT
public:
    // A label has no enabled argument: it is always enabled.
    TLabel(ControlOwner owner, std::string_view name, const ControlLayout& layout = LabelLayout,
           ControlHost* host = nullptr);
    ControlKind kind() const override { return ControlKind::Label; }
    QLabel* label() const;
    TAlignment alignment() const;
    void setAlignment(TAlignment alignment);
    bool wordWrap() const;
    void setWordWrap(bool wrap);
    // The control the label names: screen readers read the label with it.
    TControl* focusControl() const;
    void setFocusControl(TControl* control);

protected:
    bool nativeEvent(QEvent* event) override;
};

inline constexpr ControlLayout PanelLayout{lpMatchParent, lp32px};

class TPanel : public TControl {
    Q_OBJECT
public:
    TPanel(ControlOwner owner, const ControlLayout& layout = PanelLayout, ControlHost* host = nullptr);
    ControlKind kind() const override { return ControlKind::Panel; }
};

// The interface-level events that the root panel carries.
enum class SelfEvent : std::uint8_t {
    Failure,
    EnableChanged,
    Initialized,
    Pause,
    Resume,
    LanguageChanged,
    Close,
    Update,
    FriendClick,
    FriendSelect,
    Notification,
    Runits,
    Reply
};
inline constexpr int SelfEventCount = static_cast<int>(SelfEvent::Reply) + 1;

// The root panel of an interface ("self" in its script): fills the interface's
// parent panel and carries the interface-level events and state.
class TSelf : public TPanel {
    Q_OBJECT
public:
    TSelf(QWidget* parentPanel, ControlHost* host);
    ControlKind kind() const override { return ControlKind::Self; }

    const EventArg& result() const { return m_result; }
    void SetResult(EventArg value) { m_result = std::move(value); }

    const EventHandler& eventHandler(SelfEvent which) const { return m_events[static_cast<std::size_t>(which)]; }
    void setEvent(SelfEvent which, EventHandler handler);
    // Calls an event with the panel as sender (OnEnableChanged takes the flag).
    void fireEvent(SelfEvent which, EventArgs args = {});

    // Handlers are only ever added, never replaced.
    void addMainMenuHandler(EventHandler handler) { m_mainMenu.push_back(std::move(handler)); }
    void addFriendsMenuHandler(EventHandler handler) { m_friendsMenu.push_back(std::move(handler)); }
    // Empties the menu and lets every handler fill it, in the order of assignment.
    void DoMainMenu(TMenu& menu);
    void DoFriendsMenu(TMenu& menu);

private:
    std::array<EventHandler, SelfEventCount> m_events;
    std::vector<EventHandler> m_mainMenu;
    std::vector<EventHandler> m_friendsMenu;
    EventArg m_result;
};

} // namespace qv
