// Typed characters said back in qv's own voice, as a screen reader's key echo
// would: without one, a user who cannot see the field has no other way to
// check what went in. Only what the field took is said (a field that refuses
// a letter says nothing), never a character of a password, and nothing while
// a screen reader runs, which echoes the keys itself. A typed blank is said as
// a word: an interrupting text with nothing to say silences speech, and a
// space typed in a chat message would cut off the move or line being said.
#pragma once

#include <QString>

#include <functional>
#include <string>

class QObject;
class QWidget;

namespace qv {

// A field's text before a key, and the part the key replaces: the selection,
// or nothing at the caret.
struct BeforeKey {
    QString text;
    qsizetype start = 0;
    qsizetype replaced = 0;
};

// What typing changed in a field's text, to be said back: the characters
// that went in. Empty when nothing went in or the field shows only a mask.
std::string TypedText(const QWidget& field, const BeforeKey& before);

// Says typed characters through `speak` for as long as `context` lives,
// unless `readerRuns` tells that a screen reader echoes them; a blank as
// `spaceWord` gives it (nothing when that is empty).
void EchoTypedCharacters(QObject* context, std::function<void(const std::string&)> speak,
                         std::function<bool()> readerRuns, std::function<std::string()> spaceWord);

} // namespace qv
