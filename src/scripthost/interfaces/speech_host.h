// The user's language and speech as an interface sees them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class ISpeechHost {
public:
    virtual ~ISpeechHost() = default;

    // The main window's language text of key; a key without one comes back as is.
    virtual std::string lang(std::string_view key) = 0;
    // The text of key in the number form for number.
    virtual std::string langNumber(std::string_view key, std::int64_t number) = 0;
    // Speaks a text without interrupting; the next spoken text waits briefly.
    virtual void speak(std::string_view text) = 0;
    virtual void delayNextSpeech() = 0;
    // A screen reader reads the screen: it names a window and the page tab the
    // focus enters by itself.
    virtual bool readerReadsScreen() { return false; }
};

} // namespace qv
