// The one message box of the program: a read-only text, a row of buttons and a
// caption that counts the seconds left; after 30 seconds it answers with its last
// button. Enter answers with the first button, Esc with the last, the window's
// own close button answers nothing.
//
// Answers are delivered after the click has been handled, so a result handler may
// show the next message (which frees these buttons) without pulling the clicked
// button from under Qt.
#pragma once

#include "app/app_ports.h"
#include "app/message_types.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace qv {

class TMessForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int CountdownSeconds = 30;

    TMessForm(const LangSource& lang, SoundPlayer& sounds, SpeechOutput& speech);
    ~TMessForm() override;

    // Fills the window with a new message and shows it (not modal). spoken is
    // what is said of it, when that differs from the text shown.
    void Prepare(const std::string& title, const std::string& text, std::vector<std::string> buttonTexts,
                 MessageResult result, TMessageType kind, MessageOwner* interf, std::uint32_t id,
                 const std::string& spoken = {});

    // The caption as it reads now, with the countdown.
    QString GetTitle() const { return windowTitle(); }
    // What was asked for, to recognise the same message again.
    const std::string& requestedTitle() const { return m_requestedTitle; }
    const std::string& text() const { return m_text; }
    TMessageType kind() const { return m_kind; }
    std::uint32_t MessageId() const { return m_messageId; }
    MessageOwner* Interf() const { return m_interf; }
    int countdown() const { return m_countdown; }
    // This message is said once and then waits for a button: no countdown in
    // the caption (a reader reads it with the title), no answer by itself.
    void keepOpenUntilAnswered() { m_untimed = true; }

    // One second of the countdown; driven by Timer, or by tests directly.
    void TimerTimer();
    // Hides the window without an answer.
    void FormClose();
    // Drops answers not yet delivered to owner (it is being freed).
    void forgetOwner(MessageOwner* owner);
    // Called each time the window is hidden: a waiting message may come next.
    void setOnHidden(std::function<void()> onHidden) { m_onHidden = std::move(onHidden); }

    QPlainTextEdit* Mess = nullptr;
    QWidget* Pan = nullptr;
    QTimer* Timer = nullptr;
    std::vector<QPushButton*> Buttons;

public slots:
    void reject() override; // Esc: the last button

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ButtonClick(int index);
    void ClearButtons();
    void answer(int index);
    void deliverAnswers();
    void setOwnerBlocked(bool blocked);

    struct PendingAnswer {
        MessageOwner* owner;
        MessageResult result;
        int index;
    };

    const LangSource& m_lang;
    SoundPlayer& m_sounds;
    SpeechOutput& m_speech;
    std::uint32_t m_messageId = 0;
    MessageOwner* m_interf = nullptr;
    QPointer<QWidget> m_blocked;
    QPointer<QWidget> m_blockedFocus; // the blocked window's focused control
    std::string m_title;
    std::string m_requestedTitle;
    std::string m_text;
    std::string m_spoken;
    MessageResult m_result;
    TMessageType m_kind = mtInformation;
    int m_countdown = CountdownSeconds;
    bool m_untimed = false;
    std::vector<PendingAnswer> m_pending;
    std::function<void()> m_onHidden;
};

} // namespace qv
