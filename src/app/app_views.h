// The windows' small views (language, sounds, speech) over the application's
// real objects. The views live as long as the application; the objects behind
// them come and go in the main window's creation and shutdown order, so every
// view stays safe to call while its object is absent.
#pragma once

#include "app/app_ports.h"

#include <QLoggingCategory>

namespace qv {

class ScreenReader;
class TAudioManager;
class TLang;

class LangView final : public LangSource {
public:
    void attach(TLang* lang) { m_lang = lang; }
    std::string get(std::string_view key) const override;
    std::string getForm(std::string_view key, int form) const override;
    std::string getNumDecl(std::string_view key, int gender, std::int64_t n) const override;
    std::string code() const override;

private:
    TLang* m_lang = nullptr;
};

class SoundView final : public SoundPlayer {
public:
    void attach(TAudioManager* sounds) { m_sounds = sounds; }
    void play(std::string_view fileName) override;

private:
    TAudioManager* m_sounds = nullptr;
};

// Every spoken text of the windows goes to the screen reader; the texts also
// go to the "qv.speech" log category, so a session can be followed in a log.
class SpeechView final : public SpeechOutput {
public:
    void attach(ScreenReader* reader) { m_reader = reader; }
    void speak(std::string_view text, bool interrupt) override;

private:
    ScreenReader* m_reader = nullptr;
};

} // namespace qv
