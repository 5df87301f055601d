// The script object "Speech": texts and numbers spoken through the screen
// reader when the speech mode is not "disabled".
#pragma once

#include <string>

namespace qv {

class ScreenReader;

class TSpeech {
public:
    explicit TSpeech(ScreenReader& reader)
        : m_reader(reader)
    { }

    // mode: the caller's speech mode (the game board passes its own); the text
    // goes through the back end of the current mode whatever it holds.
    void Text(const std::string& str, bool flag = false, int mode = 0);
    void INum(long long num, bool flag = false);
    // The number with nchars decimals and "." whatever the locale.
    void FNum(double num, int nchars = 2, bool flag = false);
    // Kept for the settings' change handler; the voice volume comes with the settings.
    void SetVolume(double) { }

private:
    ScreenReader& m_reader;
};

// "%0.<nchars>f" with "." as separator; nchars is limited to 0..20.
std::string formatFixed(double num, int nchars);

} // namespace qv
