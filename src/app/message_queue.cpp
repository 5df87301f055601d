/*
 * Keeps one message window, made on first need, and a deque of waiting boxes. ShowMessage shows a
 * box at once when the window is free and otherwise hands it to QueueMessage; ShowNext, called by
 * the request pump, moves the front waiting box into the window. Identifiers come from one counter
 * starting at 1, shared by shown and queued boxes, so CloseMessage and KeepOpenUntilAnswered find
 * a box in either place. m_onMayShowNext is given to the window as its hidden handler and also
 * called whenever a box is queued.
 */
#include "app/message_queue.h"

#include <algorithm>

namespace qv {

MessageQueue::MessageQueue(const LangSource& lang, SoundPlayer& sounds, SpeechOutput& speech)
    : m_lang(lang)
    , m_sounds(sounds)
    , m_speech(speech)
{ }

MessageQueue::~MessageQueue() = default;

void MessageQueue::setOnMayShowNext(std::function<void()> onMayShowNext)
{
    m_onMayShowNext = std::move(onMayShowNext);
    // A window that already exists gets the new callback as well, so its later hiding still
    // signals.
    if (m_window)
        m_window->setOnHidden(m_onMayShowNext);
}

bool MessageQueue::windowBusy() const
{
    // Busy means visible: a hidden window is reused for the next box.
    return m_window && m_window->isVisible();
}

// The same text, kind and title as the first waiting box or the box showing.
// The showing box is compared by what was asked, not by its caption, which
// carries the countdown.
bool MessageQueue::isDuplicate(const std::string& text, TMessageType type, const std::string& title) const
{
    if (!m_queue.empty()) {
        const TDataMessageForm& first = m_queue.front();
        if (first.Text == text && first.MessageType == type && first.Title == title)
            return true;
    }
    // The caption carries a countdown, so the showing box is matched by its requested title
    // instead.
    return windowBusy() && m_window->text() == text && m_window->kind() == type && m_window->requestedTitle() == title;
}

std::uint32_t MessageQueue::ShowMessage(MessageOwner* owner, const std::string& text, std::vector<std::string> buttons,
                                        MessageResult result, TMessageType type, const std::string& title,
                                        std::uint32_t id, const std::string& spoken)
{
    // The given id is not passed on: a queued box always gets a fresh identifier, or 0 when
    // dropped as a duplicate.
    if (windowBusy())
        return QueueMessage(owner, text, std::move(buttons), std::move(result), type, title, spoken);
    // 0 asks for a new identifier; ShowNext passes the one a box was queued under, so the caller's
    // id stays valid.
    if (id == 0)
        id = nextId();
    if (!m_window) {
        m_window = std::make_unique<TMessForm>(m_lang, m_sounds, m_speech);
        m_window->setOnHidden(m_onMayShowNext);
    }
    m_window->Prepare(title, text, std::move(buttons), std::move(result), type, owner, id, spoken);
    return id;
}

std::uint32_t MessageQueue::QueueMessage(MessageOwner* owner, const std::string& text, std::vector<std::string> buttons,
                                         MessageResult result, TMessageType type, const std::string& title,
                                         const std::string& spoken)
{
    if (isDuplicate(text, type, title))
        return 0;
    const std::uint32_t id = nextId();
    m_queue.push_back({owner, id, title, text, std::move(buttons), std::move(result), type, spoken});
    // The pump is woken so it can show this box if the window becomes free.
    if (m_onMayShowNext)
        m_onMayShowNext();
    return id;
}

bool MessageQueue::CloseMessage(std::uint32_t id)
{
    if (id == 0)
        return false;
    // The showing box closes through the window; otherwise the waiting box with that id is
    // removed, and false means neither was found.
    if (windowBusy() && m_window->MessageId() == id) {
        m_window->FormClose();
        return true;
    }
    const auto before = m_queue.size();
    std::erase_if(m_queue, [id](const TDataMessageForm& m) { return m.ID == id; });
    return m_queue.size() != before;
}

void MessageQueue::KeepOpenUntilAnswered(std::uint32_t id)
{
    if (id == 0)
        return;
    if (windowBusy() && m_window->MessageId() == id)
        m_window->keepOpenUntilAnswered();
    // The flag is kept on a waiting box and applied by ShowNext once it is shown.
    for (TDataMessageForm& m : m_queue)
        if (m.ID == id)
            m.Untimed = true;
}

bool MessageQueue::ShowNext(bool appClosing)
{
    if (appClosing || m_queue.empty() || windowBusy())
        return false;
    // The box leaves the queue first; the window is free here, so ShowMessage shows it rather than
    // queueing it again.
    TDataMessageForm next = std::move(m_queue.front());
    m_queue.pop_front();
    ShowMessage(next.Owner, next.Text, std::move(next.Buttons), std::move(next.ResultMethod), next.MessageType,
                next.Title, next.ID, next.Spoken);
    // A box marked while waiting loses its countdown after Prepare has set it up.
    if (next.Untimed)
        m_window->keepOpenUntilAnswered();
    return true;
}

void MessageQueue::Clear()
{
    m_queue.clear();
    // Freeing the window closes any showing box without an answer.
    m_window.reset();
}

void MessageQueue::DropOwner(MessageOwner* owner)
{
    std::erase_if(m_queue, [owner](const TDataMessageForm& m) { return m.Owner == owner; });
    if (!m_window)
        return;
    // A showing box of this owner closes; forgetOwner runs in any case, since a hidden window may
    // still hold the owner.
    if (windowBusy() && m_window->Interf() == owner)
        m_window->FormClose();
    m_window->forgetOwner(owner);
}

} // namespace qv
