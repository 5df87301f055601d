/*
 * Drives the message queue's single box window through fake language, sound and speech hosts, and
 * checks what the user sees, hears and answers. Each test shows boxes with ShowMessage or
 * QueueMessage. It then acts on the box by keys, clicks, close calls or TimerTimer ticks, and
 * calls processEvents so a pending answer reaches its callback. An answer is never in the vector
 * right after the key or click, so every check of answers comes after deliver. While a box shows,
 * the owner's widget is disabled, and it gets its enabled state and focused control back when the
 * box goes.
 */
#include "app/message_queue.h"

#include "fakes/main_form_hosts.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qv;
using namespace qvtest;

namespace {

// An owner whose blocked window is a real widget, so the tests can watch its enabled state and
// focus change.
class FakeInterf : public MessageOwner {
public:
    QWidget window;
    QWidget* messageBlockedWindow() override { return &window; }
};

class MessageWindowTest : public ::testing::Test {
protected:
    FakeLang lang;
    FakeSounds sounds;
    FakeSpeech speech;
    // Declared after the three fakes because it is built from references to them; members are
    // initialised in declaration order and destroyed in reverse.
    MessageQueue queue{lang, sounds, speech};
    FakeInterf interf;
    // Every index handed to a record() callback, in arrival order.
    std::vector<int> answers;

    MessageResult record()
    {
        return [this](int i) { answers.push_back(i); };
    }
    // The window pointer is dereferenced as is, so the tests call this only after a box has been
    // shown.
    TMessForm& box() { return *queue.window(); }
    void deliver() { QCoreApplication::processEvents(); }
    // Calls the timer slot directly, once per second of countdown, so a test does not wait in real
    // time.
    void runDown(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            box().TimerTimer();
    }
};

} // namespace

TEST_F(MessageWindowTest, WithoutButtonsOneOkIsDefaultAndCancel)
{
    // Identifiers start at 1; later tests get 0 back for a message that was dropped.
    const auto id = queue.ShowMessage(&interf, "hello", {}, record(), mtInformation, "");
    EXPECT_EQ(id, 1u);
    ASSERT_EQ(box().Buttons.size(), 1u);
    EXPECT_EQ(box().Buttons[0]->text(), QStringLiteral("_app_ok"));
    EXPECT_TRUE(box().Buttons[0]->isDefault());
    EXPECT_EQ(box().windowTitle(), QStringLiteral("_app_title"));
    EXPECT_TRUE(box().Mess->isReadOnly());
    QTest::keyClick(&box(), Qt::Key_Escape);
    deliver();
    EXPECT_EQ(answers, std::vector<int>{0});
}

// Enter picks the default first button (0), while Esc, a space on the second button and the
// countdown all end in the last button (1). With only one button, as in the previous test, Esc and
// the countdown give 0.
TEST_F(MessageWindowTest, EnterEscAndTheCountdownAnswer)
{
    struct Case {
        const char* how;
        int expected;
    };
    for (const Case c : {Case{"enter", 0}, Case{"esc", 1}, Case{"space on second", 1}, Case{"countdown", 1}}) {
        SCOPED_TRACE(c.how);
        answers.clear();
        queue.ShowMessage(&interf, "sure?", {"_app_ok", "_app_cancel"}, record(), mtQuestion, "Quit");
        ASSERT_TRUE(queue.windowBusy());
        const std::string how = c.how;
        if (how == "enter")
            QTest::keyClick(&box(), Qt::Key_Return);
        else if (how == "esc")
            QTest::keyClick(&box(), Qt::Key_Escape);
        else if (how == "space on second")
            QTest::keyClick(box().Buttons[1], Qt::Key_Space);
        else
            runDown(TMessForm::CountdownSeconds);
        // The window is free as soon as the action is handled, even though the answer has not been
        // handed over yet.
        EXPECT_FALSE(queue.windowBusy());
        EXPECT_TRUE(answers.empty()) << "answers come after the click was handled";
        deliver();
        EXPECT_EQ(answers, std::vector<int>{c.expected});
    }
}

// After tick n the caption ends in [30 - n]: tick 1 gives [29], tick 29 gives [1], and tick 30
// drops the suffix, stops the timer and answers 0.
TEST_F(MessageWindowTest, CaptionCountsDownAndTheTextIsSpokenOnce)
{
    queue.ShowMessage(&interf, "the text", {}, record(), mtInformation, "Title");
    EXPECT_TRUE(box().Timer->isActive());
    EXPECT_EQ(box().Timer->interval(), 1000);
    // Nothing is spoken when the box appears; the first tick says the text, without interrupting
    // speech that is already going on.
    EXPECT_TRUE(speech.spoken.empty());
    box().TimerTimer();
    EXPECT_EQ(box().GetTitle(), QStringLiteral("Title [29]"));
    EXPECT_EQ(speech.spoken, std::vector<std::string>{"the text"});
    EXPECT_EQ(speech.interrupts, std::vector<bool>{false});
    runDown(28);
    EXPECT_EQ(box().GetTitle(), QStringLiteral("Title [1]"));
    EXPECT_TRUE(answers.empty());
    box().TimerTimer();
    EXPECT_EQ(box().GetTitle(), QStringLiteral("Title"));
    EXPECT_FALSE(box().Timer->isActive());
    deliver();
    EXPECT_EQ(answers, std::vector<int>{0});
    // The later ticks do not repeat the text.
    EXPECT_EQ(speech.spoken.size(), 1u);
}

TEST_F(MessageWindowTest, ScreenReaderMeetsADialogDescribedByTheMessage)
{
    // The reader speaks a dialog's caption and description when it gets the
    // focus; each message must replace the last one's description.
    for (const char* text : {"Wrong user name or password", "second message"}) {
        SCOPED_TRACE(text);
        // The Esc at the end of each round frees the window, so this second show is displayed at
        // once instead of waiting in the queue.
        queue.ShowMessage(&interf, text, {}, record(), mtError, "Sign in");
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&box());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Dialog);
        EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Sign in"));
        // The second round proves the description is replaced, not kept from the first message.
        EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(text));
        QTest::keyClick(&box(), Qt::Key_Escape);
    }
}

// A box whose spoken form differs from its text (a script error's report)
// shows the text and says the spoken form, to the own voice and to the
// screen reader alike, also when it waited in the queue first.
TEST_F(MessageWindowTest, ABoxSaysItsSpokenFormAndShowsItsText)
{
    // This box takes the window, so the report below has to wait in the queue.
    queue.ShowMessage(&interf, "first", {}, record(), mtInformation, {});
    // The parts are separated by carriage returns; the edit shows them as line breaks, while
    // text() keeps the report unchanged.
    const std::string report = "InterfaceRun: Main Unit\rDivision by zero\r3:5";
    const std::string spoken = "Error: Division by zero. Where: InterfaceRun: Main Unit, 3:5.";
    ASSERT_NE(queue.QueueMessage(&interf, report, {}, record(), mtError, {}, spoken), 0u);
    // The same report with another spoken form is still the same box.
    EXPECT_EQ(queue.QueueMessage(&interf, report, {}, record(), mtError, {}, "other"), 0u);
    QTest::keyClick(&box(), Qt::Key_Escape);
    deliver();
    // Passes once Esc and deliver have freed the window.
    ASSERT_TRUE(queue.ShowNext(false));
    EXPECT_EQ(box().Mess->toPlainText().toStdString(), "InterfaceRun: Main Unit\nDivision by zero\n3:5");
    EXPECT_EQ(box().text(), report);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&box());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Description).toStdString(), spoken);
    // Clearing first isolates the speech that belongs to this box, which starts on its first tick.
    speech.spoken.clear();
    box().TimerTimer();
    EXPECT_EQ(speech.spoken, std::vector<std::string>{spoken});
}

// Each kind's sound plays when its box is shown; FormClose frees the window so the next box shows
// at once instead of queueing.
TEST_F(MessageWindowTest, EachKindPlaysItsSound)
{
    const std::pair<TMessageType, const char*> kinds[] = {
        {mtInformation, "info.ogg"}, {mtQuestion, "question.ogg"}, {mtError, "error.ogg"}};
    for (const auto& [kind, sound] : kinds) {
        queue.ShowMessage(&interf, std::string("text ") + sound, {}, nullptr, kind, "");
        EXPECT_EQ(sounds.played.back(), sound);
        box().FormClose();
    }
    // A type value outside the three kinds plays nothing, so the count stays at 3.
    queue.ShowMessage(&interf, "odd", {}, nullptr, TMessageType(7), "");
    EXPECT_EQ(sounds.played.size(), 3u);
}

TEST_F(MessageWindowTest, AskingWindowTakesNoInputWhileTheBoxShows)
{
    interf.window.show();
    queue.ShowMessage(&interf, "wait", {}, record(), mtInformation, "");
    EXPECT_FALSE(interf.window.isEnabled());
    EXPECT_TRUE(box().Buttons[0]->isEnabled());
    QTest::keyClick(&box(), Qt::Key_Return);
    // Re-enabled as soon as the key is handled, without a deliver.
    EXPECT_TRUE(interf.window.isEnabled());
}

// Disabling a window takes the focus from its control; the user comes back to it.
TEST_F(MessageWindowTest, TheAskingWindowGetsItsFocusedControlBack)
{
    // The first button is there to show that focus goes back to the control that had it, not to
    // the first control that could take it.
    auto* first = new QPushButton(&interf.window);
    auto* password = new QPushButton(&interf.window);
    interf.window.show();
    password->setFocus();
    ASSERT_EQ(interf.window.focusWidget(), password);
    queue.ShowMessage(&interf, "wrong", {}, record(), mtError, "");
    EXPECT_NE(interf.window.focusWidget(), password);
    QTest::keyClick(&box(), Qt::Key_Return);
    EXPECT_EQ(interf.window.focusWidget(), password);
    EXPECT_NE(interf.window.focusWidget(), first);
}

// Closing the window directly answers no button, yet it still frees the queue and re-enables the
// owner.
TEST_F(MessageWindowTest, OwnCloseButtonAnswersNothing)
{
    queue.ShowMessage(&interf, "x", {"a", "b"}, record(), mtInformation, "");
    box().close();
    deliver();
    EXPECT_FALSE(queue.windowBusy());
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(interf.window.isEnabled());
}

TEST_F(MessageWindowTest, ResultHandlerMayShowTheNextMessageAtOnce)
{
    int second = -1;
    queue.ShowMessage(
        &interf, "first", {"one", "two"},
        [&](int i) {
            answers.push_back(i);
            // Runs during deliver, when the first box has already released the window, so this box
            // is shown at once.
            queue.ShowMessage(
                &interf, "second", {"three"}, [&](int j) { second = j; }, mtInformation, "");
        },
        mtQuestion, "");
    box().Buttons[1]->click(); // the clicked button must outlive its own click
    deliver();
    EXPECT_EQ(answers, std::vector<int>{1});
    ASSERT_TRUE(queue.windowBusy());
    EXPECT_EQ(box().text(), "second");
    ASSERT_EQ(box().Buttons.size(), 1u);
    box().Buttons[0]->click();
    deliver();
    EXPECT_EQ(second, 0);
}

// The countdown has changed the caption of "busy", yet a repeat is still caught. The key is the
// text with its type and caption: a new type gives id 3 and a new caption gives id 4. Dropped
// calls use up no identifier.
TEST_F(MessageWindowTest, DuplicatesAreDroppedByMessageNotByCaption)
{
    queue.ShowMessage(&interf, "busy", {}, nullptr, mtInformation, "");
    box().TimerTimer(); // the caption now carries the countdown
    EXPECT_EQ(queue.ShowMessage(&interf, "busy", {}, nullptr, mtInformation, ""), 0u);
    const auto a = queue.ShowMessage(&interf, "same", {}, nullptr, mtInformation, "T");
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(queue.ShowMessage(&interf, "same", {}, nullptr, mtInformation, "T"), 0u);
    EXPECT_EQ(queue.ShowMessage(&interf, "same", {}, nullptr, mtError, "T"), 3u);
    EXPECT_EQ(queue.ShowMessage(&interf, "same", {}, nullptr, mtInformation, "U"), 4u);
    // Waiting: a, its error twin and its U twin.
    EXPECT_EQ(queue.waiting().size(), 3u);

    box().FormClose();
    // Passes after FormClose because the window is free again and a is first in line.
    EXPECT_TRUE(queue.ShowNext(false));
    EXPECT_EQ(box().MessageId(), a) << "a box shown from the queue keeps its identifier";
    EXPECT_EQ(queue.ShowMessage(&interf, "same", {}, nullptr, mtInformation, "T"), 0u) << "showing now";
    EXPECT_FALSE(queue.ShowNext(false)) << "the window is busy";
    // CloseMessage takes the showing box down and frees the window.
    EXPECT_TRUE(queue.CloseMessage(a));
    EXPECT_FALSE(queue.windowBusy());
    EXPECT_FALSE(queue.ShowNext(true)) << "nothing is shown while closing";
}

TEST_F(MessageWindowTest, CloseMessageAndDropOwner)
{
    FakeInterf other;
    queue.ShowMessage(&interf, "showing", {}, record(), mtInformation, "");
    const auto mine = queue.ShowMessage(&interf, "mine", {}, record(), mtInformation, "");
    const auto theirs = queue.ShowMessage(&other, "theirs", {}, nullptr, mtInformation, "");
    // 0 and an unknown identifier close nothing.
    EXPECT_FALSE(queue.CloseMessage(0));
    EXPECT_FALSE(queue.CloseMessage(999));

    // Answered but not yet delivered: freeing the owner drops the answer too.
    QTest::keyClick(&box(), Qt::Key_Return);
    // Drops the showing box's pending answer and the owner's waiting box, while the other owner's
    // box stays.
    queue.DropOwner(&interf);
    deliver();
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(queue.waiting().size(), 1u);
    EXPECT_EQ(queue.waiting().front().ID, theirs);
    EXPECT_FALSE(queue.CloseMessage(mine));
    // CloseMessage also removes a box that is still waiting.
    EXPECT_TRUE(queue.CloseMessage(theirs));
    EXPECT_TRUE(queue.waiting().empty());
}

// The pump is told when a box starts waiting and when the window becomes free,
// so it shows the next box then, without looking every so often.
TEST_F(MessageWindowTest, ThePumpHearsWhenABoxWaitsAndWhenTheWindowIsFree)
{
    int told = 0;
    queue.ShowMessage(&interf, "first", {}, nullptr, mtInformation, "");
    queue.setOnMayShowNext([&] { ++told; }); // the window exists already: it tells too
    EXPECT_EQ(told, 0) << "shown at once: nothing waits";
    queue.ShowMessage(&interf, "second", {}, nullptr, mtInformation, "");
    EXPECT_EQ(told, 1) << "a box waits";
    queue.ShowMessage(&interf, "second", {}, nullptr, mtInformation, "");
    EXPECT_EQ(told, 1) << "a dropped duplicate waits for nothing";
    QTest::keyClick(&box(), Qt::Key_Return);
    // The Return key frees the window and tells the pump, but ShowNext filling the window does
    // not.
    EXPECT_EQ(told, 2) << "the window is free";
    EXPECT_TRUE(queue.ShowNext(false));
    EXPECT_EQ(told, 2);
    queue.CloseMessage(box().MessageId());
    // Closing the showing box by identifier frees the window, so it tells as well.
    EXPECT_EQ(told, 3);
    // With an empty callback set, freeing the window tells nobody.
    queue.setOnMayShowNext({});
    queue.ShowMessage(&interf, "third", {}, nullptr, mtInformation, "");
    box().FormClose();
    EXPECT_EQ(told, 3);
}

// A question whose automatic answer would change nothing waits for the user:
// said once, no countdown in its caption (a reader reads that with the
// title), no answer by itself; the next box counts down again.
TEST_F(MessageWindowTest, ABoxKeptOpenWaitsForItsAnswer)
{
    queue.ShowMessage(&interf, "first", {}, record(), mtInformation, "");
    const auto id = queue.QueueMessage(&interf, "leave?", {"_app_ok", "_app_cancel"}, record(), mtQuestion, "Stones");
    // Applied while the box waits in the queue, and it still holds once ShowNext puts the box in
    // the window.
    queue.KeepOpenUntilAnswered(id);
    box().FormClose();
    ASSERT_TRUE(queue.ShowNext(false));
    speech.spoken.clear();
    // Five ticks past the countdown still give no answer; the first tick says the text once and
    // the timer then stays stopped.
    runDown(TMessForm::CountdownSeconds + 5);
    deliver();
    EXPECT_TRUE(queue.windowBusy());
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(box().windowTitle(), QStringLiteral("Stones"));
    EXPECT_EQ(speech.spoken, std::vector<std::string>{"leave?"});
    EXPECT_FALSE(box().Timer->isActive());
    QTest::keyClick(&box(), Qt::Key_Escape);
    deliver();
    EXPECT_EQ(answers, std::vector<int>{1});

    // The keep-open setting belonged only to the previous box, so this one counts down and answers
    // again.
    queue.ShowMessage(&interf, "later", {}, record(), mtInformation, "");
    runDown(TMessForm::CountdownSeconds);
    deliver();
    EXPECT_FALSE(queue.windowBusy()) << "the next box answers by itself again";
}
