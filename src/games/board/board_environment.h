// What a game board needs from the interface that made it and from the
// application: language texts, speech, sounds, the beep, the deferred click of
// the request pump and the configuration. The board's script binding
// implements it over the interface; tests give a recording fake.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv {

class TConfigSection;

class BoardEnvironment {
public:
    virtual ~BoardEnvironment() = default;

    // The language text of a key for the board's interface (its own strings first).
    virtual std::string langText(std::string_view key) = 0;
    // Speaks a text in special mode with the given speech mode.
    virtual void speak(const std::string& text, bool interrupt, int speechMode) = 0;
    // Says what a move on the board announced outside special mode: qv's own
    // voice says it; a screen reader that has just read it is not repeated.
    virtual void echo(const std::string& text, bool interrupt)
    {
        (void)text;
        (void)interrupt;
    }
    // The title of the game or window the board is in ("Four in a Row").
    virtual std::string ownerTitle() { return {}; }
    // Plays one of the interface's (or the built-in) sounds.
    virtual void playSound(std::string_view name) = 0;
    virtual void beep() = 0;
    // Runs the click on the request pump's next cycle; a later post replaces it.
    virtual void postClick(std::function<void()> click) = 0;
    // A setting of the application's section "init"; the fallback when it is not registered.
    virtual bool initBool(std::string_view name, bool fallback) = 0;
    virtual int initInt(std::string_view name, int fallback) = 0;
    virtual void setInitBool(std::string_view name, bool value) = 0;
    // The configuration section of a board object: in a table game the game's
    // configuration holds `section`; elsewhere the application's configuration
    // holds the interface's name, "_" and `section`. Null when there is none.
    virtual TConfigSection* configSection(const std::string& section) = 0;
};

} // namespace qv
