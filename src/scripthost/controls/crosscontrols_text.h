// The text script controls: single-line edit, memo, date edit and HTML view.
#pragma once

#include "scripthost/controls/crosscontrols.h"
#include "scripthost/controls/crosscontrols_basic.h"

class QDateEdit;
class QHelpEvent;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QTextBrowser;

namespace qv {

// What the single-line edit and the memo share.
class TTextControl : public TControl {
    Q_OBJECT
public:
    std::string text() const { return caption(); }
    void setText(const std::string& text) { setCaption(text); }
    virtual TAlignment alignment() const = 0;
    virtual void setAlignment(TAlignment alignment) = 0;
    // 0 (or less) means no limit.
    int maxLength() const { return m_maxLength; }
    virtual void setMaxLength(int length) = 0;
    bool password() const { return m_password; }
    virtual void setPassword(bool password) = 0;
    bool numbersOnly() const { return m_numbersOnly; }
    virtual void setNumbersOnly(bool on) = 0;
    virtual bool readOnly() const = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    // The hint is what the focus monitor and screen readers say for the field.
    std::string hint() const;
    void setHint(const std::string& hint);
    void SetFocus();

    const EventHandler& onChanged() const { return m_onChanged; }
    void setOnChanged(EventHandler h) { m_onChanged = std::move(h); }
    const EventHandler& onEnter() const { return m_onEnter; }
    void setOnEnter(EventHandler h) { m_onEnter = std::move(h); }
    const EventHandler& onExit() const { return m_onExit; }
    void setOnExit(EventHandler h) { m_onExit = std::move(h); }
    // A key pressed in the field, before the field handles it: Sender and
    // `var Key` (the script key code, scripthost/key_codes.h). Setting Key to 0
    // swallows the key; another code is handled instead of it.
    const EventHandler& onKeyDown() const { return m_onKeyDown; }
    void setOnKeyDown(EventHandler h) { m_onKeyDown = std::move(h); }

protected:
    TTextControl(ControlOwner owner, QWidget* native, std::string_view name, const ControlLayout& layout,
                 std::string_view onChanged, ControlHost* host);
    bool nativeEvent(QEvent* event) override;
    void changed() { fire(m_onChanged); }

    int m_maxLength = 0;
    bool m_password = false;
    bool m_numbersOnly = false;

private:
    bool keyDown(const QKeyEvent& event);
    bool showHint(const QHelpEvent& event);

    EventHandler m_onChanged, m_onEnter, m_onExit, m_onKeyDown;
    bool m_replacingKey = false;
};

class TEdit : public TTextControl {
    Q_OBJECT
public:
    TEdit(ControlOwner owner, std::string_view name, const ControlLayout& layout = {}, std::string_view onChanged = {},
          ControlHost* host = nullptr);
    ControlKind kind() const override { return ControlKind::Edit; }
    QLineEdit* edit() const;
    TAlignment alignment() const override;
    void setAlignment(TAlignment alignment) override;
    void setMaxLength(int length) override;
    void setPassword(bool password) override;
    void setNumbersOnly(bool on) override;
    bool readOnly() const override;
    void setReadOnly(bool readOnly) override;
    int caretPosition() const;
    int selectionLength() const;
};

class TMemo : public TTextControl {
    Q_OBJECT
public:
    TMemo(ControlOwner owner, std::string_view name, const ControlLayout& layout = {}, std::string_view onChanged = {},
          ControlHost* host = nullptr);
    ControlKind kind() const override { return ControlKind::Memo; }
    QPlainTextEdit* memo() const;
    TAlignment alignment() const override { return m_alignment; }
    void setAlignment(TAlignment alignment) override;
    void setMaxLength(int length) override;
    void setPassword(bool password) override { m_password = password; }
    void setNumbersOnly(bool on) override { m_numbersOnly = on; }
    bool readOnly() const override;
    void setReadOnly(bool readOnly) override;

private:
    void enforceLimits();
    TAlignment m_alignment = taLeft;
};

class TDateEdit : public TControl {
    Q_OBJECT
public:
    TDateEdit(ControlOwner owner, std::string_view name, const ControlLayout& layout = {},
              std::string_view onChange = {}, ControlHost* host = nullptr);
    ControlKind kind() const override { return ControlKind::DateEdit; }
    QDateEdit* dateEdit() const;
    // What the edit shows (year-month-day).
    std::string text() const;
    // Reads "YYYY-MM-DD", "DD-MM-YYYY", "DD/MM/YYYY", "YYYY/MM/DD" or "DD.MM.YYYY".
    // A text of another shape leaves the date alone; a date that cannot exist
    // (2023-02-30) leaves it alone and raises a script error.
    void setText(const std::string& text);
    bool readOnly() const;
    void setReadOnly(bool readOnly);
    void SetFocus();
    const EventHandler& onChange() const { return m_onChange; }
    void setOnChange(EventHandler h) { m_onChange = std::move(h); }

private:
    EventHandler m_onChange;
};

// An HTML view that never loads anything (no remote or local resources) and
// hands links to the program's URL opening.
class THTMLViewer : public TControl {
    Q_OBJECT
public:
    THTMLViewer(ControlOwner owner, std::string_view name, const ControlLayout& layout = {},
                ControlHost* host = nullptr);
    ControlKind kind() const override { return ControlKind::HtmlViewer; }
    QTextBrowser* browser() const;
    // The document source as last given.
    std::string text() const { return m_source; }
    void setText(const std::string& html);
    void SetFocus();

private:
    std::string m_source;
};

} // namespace qv
