/*
 * Shows the program's message box, counts down its seconds and hands the chosen button to the
 * message's result callback. Prepare rebuilds the buttons, disables the owner's window and resets
 * the countdown; the timer itself starts in showEvent. A timeout, a click and Esc all go through
 * answer, which hides the box, re-enables the owner's window and queues the result. deliverAnswers
 * runs on a later event-loop turn, so forgetOwner can still drop the answers of an owner freed in
 * between.
 */
#include "app/lmess.h"

#include "core/guarded_call.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {

// Any other kind yields null, and Prepare then plays no sound.
const char* soundOf(TMessageType kind)
{
    switch (kind) {
    case mtInformation:
        return "info.ogg";
    case mtQuestion:
        return "question.ogg";
    case mtError:
        return "error.ogg";
    }
    return nullptr;
}

} // namespace

TMessForm::TMessForm(const LangSource& lang, SoundPlayer& sounds, SpeechOutput& speech)
    : m_lang(lang)
    , m_sounds(sounds)
    , m_speech(speech)
{
    setObjectName(QStringLiteral("TMessForm"));
    resize(320, 240);
    Mess = new QPlainTextEdit(this);
    Mess->setObjectName(QStringLiteral("Mess"));
    Mess->setReadOnly(true);
    Mess->setTabChangesFocus(true);
    Pan = new QWidget(this);
    Pan->setObjectName(QStringLiteral("Pan"));
    auto* row = new QHBoxLayout(Pan);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch();
    auto* box = new QVBoxLayout(this);
    box->addWidget(Mess, 1);
    box->addWidget(Pan);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    connect(Timer, &QTimer::timeout, this, &TMessForm::TimerTimer);
}

TMessForm::~TMessForm()
{
    m_onHidden = nullptr; // the hide that going away brings tells nobody
    // A box freed while showing a message gives its owner's window back.
    setOwnerBlocked(false);
}

void TMessForm::Prepare(const std::string& title, const std::string& text, std::vector<std::string> buttonTexts,
                        MessageResult result, TMessageType kind, MessageOwner* interf, std::uint32_t id,
                        const std::string& spoken)
{
    // The box is reused for each message, so the previous message's buttons go and its owner's
    // window is re-enabled before the new owner is chosen.
    ClearButtons();
    setOwnerBlocked(false);
    m_messageId = id;
    m_kind = kind;
    m_interf = interf;
    m_result = std::move(result);
    m_requestedTitle = title;
    m_title = title.empty() ? m_lang.get("_app_title") : title;
    m_text = text;
    m_spoken = spoken.empty() ? text : spoken;
    setWindowTitle(QString::fromStdString(m_title));
    Mess->setPlainText(QString::fromStdString(text));
    Mess->setAccessibleName(QString::fromStdString(m_title));
    // A screen reader announces a dialog by its caption and description when it
    // gets the focus; without the description it would read only the caption
    // and the focused button, never the message.
    setAccessibleDescription(QString::fromStdString(m_spoken));
    // With no texts a single OK button is made, so Buttons.front() and the last index are always
    // valid; with one button, Enter, Esc and the timeout all answer 0.
    if (buttonTexts.empty())
        buttonTexts.push_back(m_lang.get("_app_ok"));
    auto* row = static_cast<QHBoxLayout*>(Pan->layout());
    for (std::size_t i = 0; i < buttonTexts.size(); ++i) {
        auto* b = new QPushButton(QString::fromStdString(buttonTexts[i]), Pan);
        b->setObjectName(QStringLiteral("button%1").arg(i));
        b->setAccessibleName(b->text());
        const int index = int(i);
        connect(b, &QPushButton::clicked, this, [this, index] { ButtonClick(index); });
        row->addWidget(b);
        Buttons.push_back(b);
    }
    // This stretch and the one ClearButtons leaves at the front centre the buttons.
    row->addStretch();
    Buttons.front()->setDefault(true);
    // Without an owner m_blocked stays null, because the unblock above cleared it, so no window is
    // disabled.
    if (m_interf)
        m_blocked = m_interf->messageBlockedWindow();
    setOwnerBlocked(true);
    m_countdown = CountdownSeconds;
    m_untimed = false;
    Timer->setInterval(1000);
    show();
    raise();
    activateWindow();
    Buttons.front()->setFocus();
    if (const char* sound = soundOf(kind))
        m_sounds.play(sound);
}

void TMessForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Timer->start();
}

void TMessForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (m_onHidden)
        m_onHidden();
}

void TMessForm::TimerTimer()
{
    // The count is still 30 only on the first tick after Prepare, so the message is spoken once.
    if (m_countdown == CountdownSeconds)
        m_speech.speak(m_spoken, false);
    if (m_untimed) {
        // Setting 29 keeps a restarted timer from speaking again.
        m_countdown = CountdownSeconds - 1; // said once
        Timer->stop();
        return;
    }
    // From 30 the ticks show [29] down to [1]; the 30th tick reaches 0 and answers with the last
    // button.
    --m_countdown;
    if (m_countdown >= 1) {
        setWindowTitle(QString::fromStdString(m_title) + QStringLiteral(" [") + QString::number(m_countdown)
                       + QStringLiteral("]"));
        return;
    }
    setWindowTitle(QString::fromStdString(m_title));
    answer(int(Buttons.size()) - 1);
}

void TMessForm::ButtonClick(int index)
{
    answer(index);
}

void TMessForm::reject()
{
    // A hidden box ignores Esc.
    if (isVisible() && !Buttons.empty())
        answer(int(Buttons.size()) - 1);
}

void TMessForm::closeEvent(QCloseEvent* event)
{
    // The caption's close button hides the box without an answer.
    FormClose();
    event->accept();
}

void TMessForm::FormClose()
{
    Timer->stop();
    hide();
    setOwnerBlocked(false);
}

void TMessForm::answer(int index)
{
    FormClose();
    if (!m_result)
        return;
    m_pending.push_back({m_interf, m_result, index});
    // Deferred so the clicked button is not freed while its click is still on the stack.
    QMetaObject::invokeMethod(this, &TMessForm::deliverAnswers, Qt::QueuedConnection);
}

void TMessForm::deliverAnswers()
{
    std::vector<PendingAnswer> answers;
    // A handler that shows the next message and gets it answered appends to an empty m_pending,
    // which its own queued call delivers.
    answers.swap(m_pending);
    for (PendingAnswer& a : answers)
        guardedCall("message result", [&a] { a.result(a.index); });
}

void TMessForm::forgetOwner(MessageOwner* owner)
{
    std::erase_if(m_pending, [owner](const PendingAnswer& a) { return a.owner == owner; });
    // Clearing the result too stops a later answer to the current message from reaching the freed
    // owner.
    if (m_interf == owner) {
        m_interf = nullptr;
        m_result = nullptr;
    }
}

void TMessForm::ClearButtons()
{
    for (QPushButton* b : Buttons) {
        b->hide();
        b->deleteLater(); // it may be the button whose click is on the stack
    }
    Buttons.clear();
    auto* row = static_cast<QHBoxLayout*>(Pan->layout());
    // takeAt returns layout items; deleting them leaves the buttons, which deleteLater frees.
    while (row->count() > 0)
        delete row->takeAt(0);
    row->addStretch();
}

void TMessForm::setOwnerBlocked(bool blocked)
{
    // A disabled window forgets its focused control; the user must come back
    // to where they were (the password after a failed sign-in), not to the
    // window's first control.
    if (m_blocked && blocked)
        m_blockedFocus = m_blocked->focusWidget();
    if (m_blocked)
        m_blocked->setEnabled(!blocked);
    // On block, the window and its focus are kept until the unblock.
    if (blocked)
        return;
    // Focus is restored only when the window has none now and the control can take it.
    if (m_blocked && m_blockedFocus && !m_blocked->focusWidget() && m_blockedFocus->isEnabled())
        m_blockedFocus->setFocus();
    // Forgetting the window makes a second unblock do nothing.
    m_blocked = nullptr;
    m_blockedFocus = nullptr;
}

} // namespace qv
