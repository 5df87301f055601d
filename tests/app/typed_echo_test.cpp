// Typed characters said back in qv's own voice: what the field took, never a
// password's characters, nothing while a screen reader echoes keys itself.
#include "app/typed_echo.h"
#include "core/clock.h"
#include "support/speech_fakes.h"

#include <QApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TypedEcho : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::EchoTypedCharacters(
            &context, [this](const std::string& text) { said.push_back(text); }, [this] { return readerRuns; },
            [] { return std::string("space"); });
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Keys one by one, as a user types, each handled before the next.
    void type(QWidget* field, const char* keys)
    {
        field->show();
        field->setFocus(Qt::OtherFocusReason);
        for (const char* k = keys; *k; ++k) {
            QTest::keyClick(field, *k);
            QCoreApplication::processEvents();
        }
    }
    QObject context;
    QWidget window;
    std::vector<std::string> said;
    bool readerRuns = false;
};

TEST_F(TypedEcho, EachCharacterTheFieldTakesIsSaid)
{
    auto* name = new QLineEdit(&window);
    type(name, "al");
    auto* memo = new QPlainTextEdit(&window);
    type(memo, "Hi");
    EXPECT_EQ(said, (std::vector<std::string>{"a", "l", "H", "i"}));

    // Typed over a selection: the new character, even when the old text
    // began with it.
    said.clear();
    name->selectAll();
    type(name, "a");
    EXPECT_EQ(name->text(), "a");
    type(name, "a");
    name->setSelection(0, 1);
    type(name, "4");
    EXPECT_EQ(name->text(), "4a");
    // A refused key, a key with Ctrl, the arrows: nothing went in.
    auto* number = new QLineEdit(&window);
    number->setValidator(new QIntValidator(0, 99, number));
    type(number, "x");
    QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(number, Qt::Key_Left);
    QCoreApplication::processEvents();
    EXPECT_EQ(said, (std::vector<std::string>{"a", "a", "4"}));
}

TEST_F(TypedEcho, APasswordAndAReadOnlyFieldSayNothing)
{
    auto* password = new QLineEdit(&window);
    password->setEchoMode(QLineEdit::Password);
    type(password, "xyz");
    password->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    type(password, "q");
    auto* shown = new QLineEdit("fixed", &window);
    shown->setReadOnly(true);
    type(shown, "a");
    EXPECT_TRUE(said.empty());
}

TEST_F(TypedEcho, AScreenReaderEchoesTheKeysItself)
{
    auto* name = new QLineEdit(&window);
    readerRuns = true;
    type(name, "ab");
    EXPECT_TRUE(said.empty());
    readerRuns = false;
    type(name, "c");
    EXPECT_EQ(said, (std::vector<std::string>{"c"}));
}

// A chat message typed while a line (a move, a turn) is said: each key
// follows the line and none cuts it off. A blank said as it is was silence.
TEST_F(TypedEcho, ASpaceIsSaidAsAWordAndCutsNothingOff)
{
    using qv::test::Event;
    qv::ManualClock clock; // never moves: the line is still being said
    qv::test::RecordingBackend voice;
    qv::ScreenReaderParts parts;
    parts.makeOwnVoice = [&voice] { return std::make_unique<qv::test::Forward>(voice); };
    parts.probe = std::make_shared<qv::test::FixedProbe>(false);
    parts.clock = &clock;
    qv::ScreenReader reader(std::move(parts));
    reader.SetSpeechMode(static_cast<int>(qv::TSpeechMode::sapi5));
    qv::EchoTypedCharacters(
        &context, [&reader](const std::string& text) { reader.Speak(text, true); }, [] { return false; },
        [] { return std::string("space"); });

    const std::string line = "Alice plays the nine of spades and wins the trick";
    reader.Speak(line, false);
    // Each key is said before the next comes: an interrupting text replaces
    // one still waiting, as a new key's echo should.
    auto* chat = new QLineEdit(&window);
    for (const char* key : {"a", " ", "b"}) {
        type(chat, key);
        ASSERT_TRUE(reader.waitIdle());
    }
    EXPECT_EQ(said, (std::vector<std::string>{"a", "space", "b"}));
    EXPECT_EQ(
        voice.events(),
        (std::vector<Event>{{Event::Speak, line}, {Event::Speak, "a"}, {Event::Speak, "space"}, {Event::Speak, "b"}}));
}

} // namespace
