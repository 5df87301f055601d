// What the windows of the application shell need from the language, sound and
// speech objects. The main window owns the real objects; the windows only see
// these small views, so each window can be built and tested on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The language strings: a key ("_app_...") maps to its text in the current
// language; a key without a text comes back unchanged.
class LangSource {
public:
    virtual ~LangSource() = default;
    virtual std::string get(std::string_view key) const = 0;
    // The text of key with its alternatives chosen by form (0 male, 1 female, 2 neuter).
    virtual std::string getForm(std::string_view key, int /*form*/) const { return get(key); }
    // The text of key with its number forms chosen for n and "%d" filled in.
    virtual std::string getNumDecl(std::string_view key, int gender, std::int64_t n) const = 0;
    // Two-letter code of the language in use ("en", "ru" ...).
    virtual std::string code() const = 0;
};

// Plays one of the application's sounds by file name ("info.ogg").
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(std::string_view fileName) = 0;
};

// The one way to speak: through the user's screen reader or our own voice.
class SpeechOutput {
public:
    virtual ~SpeechOutput() = default;
    virtual void speak(std::string_view text, bool interrupt) = 0;
};

} // namespace qv
