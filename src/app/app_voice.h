// The user's language, the application's sounds and speech, as the main
// window and the interfaces reach them. The objects behind them come and go
// in the window's creation and shutdown order; the voice stays safe to call
// while they are absent.
#pragma once

#include "app/app_views.h"
#include "app/lmain.h"
#include "scripthost/interfaces/speech_host.h"

namespace qv {

class ScreenReader;
class TAudioManager;
class TLang;

class AppVoice final : public MainFormVoice, public ISpeechHost {
public:
    void attachLanguage(TLang* lang) { m_lang.attach(lang); }
    void attachSounds(TAudioManager* sounds) { m_sounds.attach(sounds); }
    void attachReader(ScreenReader* reader);

    const LangView& langView() const { return m_lang; }

    // The main window's view.
    const LangSource& lang() override { return m_lang; }
    SoundPlayer& sounds() override { return m_sounds; }
    SpeechOutput& speech() override { return m_speech; }
    // Both views ask it alike: one answer overrides both.
    bool readerReadsScreen() override;

    // The interfaces' view.
    std::string lang(std::string_view key) override { return m_lang.get(key); }
    std::string langNumber(std::string_view key, std::int64_t number) override;
    void speak(std::string_view text) override { m_speech.speak(text, false); }
    void delayNextSpeech() override;

private:
    LangView m_lang;
    SoundView m_sounds;
    SpeechView m_speech;
    ScreenReader* m_reader = nullptr;
};

} // namespace qv
